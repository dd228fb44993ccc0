#include "runtime/portable_math.h"

#include <array>
#include <cassert>
#include <cmath>
#include <limits>

namespace velkora {

namespace {

// ln 2 split so that k * ln2High is exact for |k| < 2^11.
constexpr double ln2High = 6.93147180369123816490e-01;
constexpr double ln2Low = 1.90821492927058770002e-10;
constexpr double invLn2 = 1.44269504088896338700e+00;

} // namespace

double portableExp(double x)
{
    if (x > 709.782712893384)
        return std::numeric_limits<double>::infinity();
    if (x < -745.2)
        return 0.0;
    // x = k ln 2 + r with |r| <= ln 2 / 2; e^r by its Taylor series (Horner),
    // whose first left-out term is below 2^-60 of the sum.
    const double k = std::nearbyint(x * invLn2);
    const double r = (x - k * ln2High) - k * ln2Low;
    double sum = 1.0;
    for (int n = 13; n >= 1; --n)
        sum = sum * r / n + 1.0;
    // In two halves, so that neither scale factor overflows or loses the subnormal range alone.
    const int kk = static_cast<int>(k);
    return std::ldexp(std::ldexp(sum, kk / 2), kk - kk / 2);
}

double portableLn(double x)
{
    assert(x > 0.0 && std::isfinite(x));
    // x = m 2^e with sqrt(1/2) <= m < sqrt(2); ln m = 2 atanh(f), f = (m - 1) / (m + 1),
    // |f| <= 0.1716, so f^2 <= 0.0295 and 12 terms of the series suffice.
    int e = 0;
    double m = std::frexp(x, &e); // 0.5 <= m < 1
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        --e;
    }
    const double f2 = 2.0 * (m - 1.0) / (m + 1.0);
    const double s = 0.25 * f2 * f2;
    // ln m = f2 + f2 (s/3 + s^2/5 + ...): the small correction added last.
    double series = 1.0 / 25.0;
    for (int n = 11; n >= 1; --n)
        series = series * s + 1.0 / (2 * n + 1);
    const double lnM = f2 + f2 * (s * series);
    return e * ln2High + (lnM + e * ln2Low);
}

double portableLogFactorial(long long k)
{
    assert(k >= 0);
    static const std::array<double, 16> small = [] {
        std::array<double, 16> table{};
        double factorial = 1.0; // exact up to 15! < 2^53
        for (int n = 1; n < 16; ++n) {
            factorial *= n;
            table[static_cast<std::size_t>(n)] = portableLn(factorial);
        }
        return table;
    }();
    if (k < 16)
        return small[static_cast<std::size_t>(k)];
    // ln k! = (k + 1/2) ln k - k + ln(2 pi)/2 + 1/(12k) - 1/(360k^3) + 1/(1260k^5) - 1/(1680k^7);
    // the next term is below 1e-14 at k = 16.
    const double n = static_cast<double>(k);
    const double inverse = 1.0 / n;
    const double inverse2 = inverse * inverse;
    const double correction =
        inverse * (1.0 / 12.0 - inverse2 * (1.0 / 360.0 - inverse2 * (1.0 / 1260.0 - inverse2 / 1680.0)));
    return (n + 0.5) * portableLn(n) - n + 0.91893853320467274178 + correction;
}

namespace {

constexpr double halfPi = 1.5707963267948966;

double portableAtan(double x)
{
    if (x < 0.0)
        return -portableAtan(-x);
    if (x > 1.0)
        return halfPi - portableAtan(1.0 / x);
    // tan(a / 2) = tan a / (1 + sqrt(1 + tan^2 a)), twice: |x| <= tan(pi / 16) < 0.2.
    for (int k = 0; k < 2; ++k)
        x = x / (1.0 + std::sqrt(1.0 + x * x));
    const double x2 = x * x;
    double sum = 0.0;
    for (int n = 24; n >= 0; --n)
        sum = 1.0 / (2 * n + 1) - x2 * sum;
    return 4.0 * x * sum;
}

} // namespace

double portableAsin(double x)
{
    assert(x >= -1.0 && x <= 1.0);
    if (x == 1.0 || x == -1.0)
        return x * halfPi;
    return portableAtan(x / std::sqrt((1.0 - x) * (1.0 + x)));
}

} // namespace velkora
