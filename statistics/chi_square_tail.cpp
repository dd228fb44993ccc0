/*
 * Computes the tail as a common front factor times one of two expansions. Below y = a + 1 a power
 * series gives the lower part, which is taken from 1; from there on a continued fraction gives the
 * upper tail directly, so a small tail is not lost in a subtraction.
 */
#include "statistics/chi_square_tail.h"

#include "runtime/fast_math.h"
#include "runtime/portable_math.h"

#include <cmath>

namespace velkora {

namespace {

// ln Gamma(k / 2) for k >= 1: (k/2 - 1)! for even k, and for odd k = 2m + 1
// Gamma(m + 1/2) = (2m)! sqrt(pi) / (4^m m!).
double lnGammaOfHalf(int k)
{
    constexpr double lnSqrtPi = 0.57236494292470008707;
    constexpr double ln4 = 1.38629436111989061883;
    if (k % 2 == 0)
        return portableLogFactorial(k / 2 - 1);
    // For k = 3, m = 1: ln 2! - ln 4 - ln 1! + ln sqrt(pi) = ln(sqrt(pi) / 2).
    const int m = (k - 1) / 2;
    return portableLogFactorial(2 * m) - m * ln4 - portableLogFactorial(m) + lnSqrtPi;
}

// Stands in for a denominator near zero in the continued fraction, which could otherwise divide by
// zero.
constexpr double tiny = 1e-300;
constexpr double precision = 1e-16;

} // namespace

double chiSquareUpperTail(int degreesOfFreedom, double statistic)
{
    // Written as a negation so that NaN also returns 1.
    if (!(statistic > 0.0))
        return 1.0;
    const double a = 0.5 * degreesOfFreedom;
    const double y = 0.5 * statistic;
    // e^{-y} y^a / Gamma(a)
    const double front = fastExp(-y + a * fastLn(y) - lnGammaOfHalf(degreesOfFreedom));
    // Two degrees of freedom and a statistic of 2 give a = 1 and y = 1: front is 1/e, the sum
    // tends to e - 1, and the result is 1/e, about 0.368.
    if (y < a + 1.0) {
        double term = 1.0 / a, sum = term;
        for (int n = 1; n < 10000; ++n) {
            term *= y / (a + n);
            sum += term;
            if (term < sum * precision)
                break;
        }
        // Rounding can take the product slightly above 1; the tail must not turn negative.
        return std::fmax(0.0, 1.0 - front * sum);
    }
    double b = y + 1.0 - a;
    double c = 1.0 / tiny;
    double d = 1.0 / b;
    double h = d;
    for (int n = 1; n < 10000; ++n) {
        const double an = -n * (n - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        const double step = d * c;
        h *= step;
        if (std::fabs(step - 1.0) < precision)
            break;
    }
    return front * h;
}

} // namespace velkora
