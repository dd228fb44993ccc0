// The program's own ln against MPFR's correctly rounded logarithm: over the
// whole range of doubles, over the ratios of two beta counts that the
// half-life takes the logarithm of, around 1, and at the ends of the range.

#include "runtime/correctly_rounded_ln.h"

#include <mpfr.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>

namespace velkora {
namespace {

double mpfrLn(double x)
{
    mpfr_t a, r;
    // 53 bits are the precision of a double, so x is taken over exactly and only the logarithm
    // rounds. A higher precision would round a second time on the way back.
    mpfr_init2(a, 53);
    mpfr_init2(r, 53);
    mpfr_set_d(a, x, MPFR_RNDN);
    mpfr_log(r, a, MPFR_RNDN);
    const double result = mpfr_get_d(r, MPFR_RNDN);
    mpfr_clear(a);
    mpfr_clear(r);
    return result;
}

double fromBits(std::uint64_t bits)
{
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

struct Tally {
    long checked = 0;
    long wrong = 0;
    long libraryWrong = 0;
};

void check(double x, Tally& tally)
{
    const double expected = mpfrLn(x);
    const double ours = correctlyRoundedLn(x);
    ++tally.checked;
    if (ours != expected) {
        // Prints only the first ten misses but counts them all; the hexadecimal form shows a
        // difference in the last bit.
        if (++tally.wrong <= 10)
            ADD_FAILURE() << std::hexfloat << "ln " << x << ": " << ours << ", correctly rounded " << expected;
    }
    // Only counted for the printed report; a misrounding by the C library fails no test.
    if (std::log(x) != expected)
        ++tally.libraryWrong;
}

void report(const char* what, const Tally& t)
{
    std::printf("%s: %ld arguments, %ld wrong; the C library's log misrounds %ld\n", what, t.checked, t.wrong,
                t.libraryWrong);
    EXPECT_EQ(t.wrong, 0);
}

TEST(CorrectlyRoundedLn, OverTheWholeRangeOfDoubles)
{
    // The fixed seed gives the same arguments in each run.
    std::mt19937_64 random(1);
    Tally tally;
    while (tally.checked < 1'000'000) {
        // Clearing the sign bit leaves patterns that cover all exponents alike. Infinities, NaNs
        // and zero are passed over and do not count towards the million.
        const double x = fromBits(random() & 0x7FFF'FFFF'FFFF'FFFFULL);
        if (std::isfinite(x) && x > 0.0)
            check(x, tally);
    }
    report("whole range", tally);
}

TEST(CorrectlyRoundedLn, OverTheRatiosOfTheHalfLife)
{
    // before / after lies between 1 and 1.0137 inside the limits.
    std::mt19937_64 random(2);
    Tally tally;
    // The upper 53 random bits, scaled by 2^-53, give a fraction from 0 to below 1.
    for (int i = 0; i < 1'000'000; ++i)
        check(1.0 + 0.0137 * std::ldexp(static_cast<double>(random() >> 11), -53), tally);
    report("ratios 1 to 1.0137", tally);
}

TEST(CorrectlyRoundedLn, AroundOneAndAtTheEndsOfTheRange)
{
    Tally tally;
    double below = 1.0, above = 1.0;
    for (int i = 0; i < 100'000; ++i) {
        // Walks through adjacent doubles on both sides of 1, where the logarithm is close to 0 and
        // small absolute errors weigh most.
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 2.0);
        check(below, tally);
        check(above, tally);
    }
    // From the smallest subnormal, 2^-1074, to the largest power of two, 2^1023. The neighbour
    // below the smallest is 0, for which both sides must give minus infinity.
    for (int k = -1074; k <= 1023; ++k) {
        const double power = std::ldexp(1.0, k);
        check(power, tally);
        check(std::nextafter(power, 0.0), tally);
        check(std::nextafter(power, INFINITY), tally);
    }
    check(std::numeric_limits<double>::max(), tally);
    check(std::numeric_limits<double>::denorm_min(), tally);
    check(2.718281828459045, tally);
    report("around 1 and the ends", tally);
    EXPECT_EQ(correctlyRoundedLn(1.0), 0.0);
    EXPECT_EQ(correctlyRoundedLn(0.0), -INFINITY);
    EXPECT_EQ(correctlyRoundedLn(INFINITY), INFINITY);
    // NaN equals nothing, itself included, so check would count even a right answer as wrong.
    EXPECT_TRUE(std::isnan(correctlyRoundedLn(-1.0)));
    EXPECT_TRUE(std::isnan(correctlyRoundedLn(std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
} // namespace velkora
