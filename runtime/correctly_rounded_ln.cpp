#include "runtime/correctly_rounded_ln.h"

#include "runtime/double_double.h"
#include "runtime/exact_ln.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace velkora {

namespace {

constexpr int firstCentre = 362; // round(512 sqrt(1/2))
constexpr int lastCentre = 724;  // round(512 sqrt(2))
constexpr int centreCount = lastCentre - firstCentre + 1;

struct LnTable {
    // ln 2 = ln2High + ln2Low, ln2High with 42 significant bits, so that
    // e ln2High is exact for every exponent of a double.
    double ln2High = 0.0;
    double ln2Low = 0.0;
    std::array<double, centreCount> inverse{};          // r = 1/c rounded
    std::array<DoubleDouble, centreCount> minusLnInverse{}; // -ln r
};

// Made once, by the exact path.
const LnTable& lnTable()
{
    static const LnTable table = [] {
        LnTable t;
        const DoubleDouble lnHalf = exactLnNearOne(0.5);
        std::uint64_t bits = 0;
        const double ln2 = -lnHalf.high;
        std::memcpy(&bits, &ln2, sizeof bits);
        bits &= ~std::uint64_t{0x7FF}; // 42 of the 53 bits
        std::memcpy(&t.ln2High, &bits, sizeof bits);
        t.ln2Low = (ln2 - t.ln2High) + -lnHalf.low;
        for (int i = firstCentre; i <= lastCentre; ++i) {
            const double r = 512.0 / i;
            const DoubleDouble lnR = exactLnNearOne(r);
            t.inverse[i - firstCentre] = r;
            t.minusLnInverse[i - firstCentre] = {-lnR.high, -lnR.low};
        }
        return t;
    }();
    return table;
}

// 1/3 - y/4 + y^2/5 - y^3/6 + y^4/7 - y^5/8 + y^6/9
double cubicTail(double y)
{
    constexpr double c3 = 1.0 / 3.0, c4 = -1.0 / 4.0, c5 = 1.0 / 5.0, c6 = -1.0 / 6.0, c7 = 1.0 / 7.0,
                     c8 = -1.0 / 8.0, c9 = 1.0 / 9.0;
    return c3 + y * (c4 + y * (c5 + y * (c6 + y * (c7 + y * (c8 + y * c9)))));
}

} // namespace

bool fastCorrectlyRoundedLn(double x, double& result)
{
    const LnTable& t = lnTable();
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    int e = static_cast<int>(bits >> 52) - 1023;
    if ((bits >> 52) == 0) { // subnormal: scaled into the normal range
        const double scaled = x * 0x1p54;
        std::memcpy(&bits, &scaled, sizeof bits);
        e = static_cast<int>(bits >> 52) - 1023 - 54;
    }
    bits = (bits & 0x000F'FFFF'FFFF'FFFFULL) | 0x3FF0'0000'0000'0000ULL;
    double m = 0.0; // [1, 2)
    std::memcpy(&m, &bits, sizeof m);
    if (m >= 1.4142135623730951) { // no double lies between sqrt(2) and this
        m *= 0.5;
        ++e;
    }
    const int i = static_cast<int>(m * 512.0 + 0.5) - firstCentre;
    const double r = t.inverse[i];
    const DoubleDouble minusLnR = t.minusLnInverse[i];

    // z = m r - 1 exactly: m r is within 2^-9.4 of 1, so p - 1 is exact.
    const DoubleDouble product = twoProduct(m, r);
    const DoubleDouble z = twoSum(product.high - 1.0, product.low);

    // log1p(z) = h.high + l: z - z^2/2 with z^2 = zh^2 + 2 zh zl (+ zl^2, below 2^-106 z^2), then the tail.
    const DoubleDouble square = twoProduct(z.high, z.high);
    const double tail = z.high * square.high * cubicTail(z.high);
    const DoubleDouble h = twoSum(z.high, -0.5 * square.high);
    const double l = z.low + h.low - 0.5 * square.low - z.high * z.low + tail;

    DoubleDouble sum;
    if (e == 0 && i + firstCentre == 512) {
        sum = fastTwoSum(h.high, l);
    } else {
        const DoubleDouble s1 = twoSum(e * t.ln2High, minusLnR.high);
        const DoubleDouble s2 = twoSum(s1.high, h.high);
        sum = fastTwoSum(s2.high, s1.low + s2.low + e * t.ln2Low + minusLnR.low + l);
    }

    // Both ends of the error interval must round to the same double; the
    // margin over the error bound also covers the rounding of low +- bound.
    const double bound = std::fabs(sum.high) * 0x1p-62;
    const double below = sum.high + (sum.low - bound);
    const double above = sum.high + (sum.low + bound);
    if (below != above)
        return false;
    result = below;
    return true;
}

double correctlyRoundedLn(double x)
{
    if (!(x > 0.0) || x == 1.0 || x == std::numeric_limits<double>::infinity())
        return exactLn(x); // NaN, negative, 0, 1 and infinity
    double result = 0.0;
    if (fastCorrectlyRoundedLn(x, result))
        return result;
    return exactLn(x);
}

} // namespace velkora
