// The fit's table-driven e^x, e^x - 1 and ln x against MPFR's correctly
// rounded values: within two units in the last place everywhere, the range
// ends and the special values as the C library has them.

#include "runtime/fast_math.h"

#include "tests/runtime/ulps.h"

#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace velkora {
namespace {

using MpfrFunction = int (*)(mpfr_ptr, mpfr_srcptr, mpfr_rnd_t);

// Computes f with 200 bits, far more than the 53 of a double, so the final conversion is in effect
// the only rounding. The null pointers end MPFR's variable argument lists and need the cast to
// arrive as pointers of the right type.
double correctlyRounded(MpfrFunction f, double x)
{
    mpfr_t in, out;
    mpfr_inits2(200, in, out, static_cast<mpfr_ptr>(nullptr));
    mpfr_set_d(in, x, MPFR_RNDN);
    f(out, in, MPFR_RNDN);
    const double result = mpfr_get_d(out, MPFR_RNDN);
    mpfr_clears(in, out, static_cast<mpfr_ptr>(nullptr));
    return result;
}

// One stretch of arguments for one function, paired with the MPFR function that gives its
// reference values.
struct Range {
    const char* name;
    double (*ours)(double);
    MpfrFunction exact;
    double low, high; // of x, or of log2 |x| where `logarithmic`
    bool logarithmic;
    bool bothSigns;
};

class FastMath : public ::testing::TestWithParam<Range> {};

TEST_P(FastMath, WithinTwoUnitsInTheLastPlace)
{
    const Range r = GetParam();
    // The fixed seed repeats the same arguments in each run, so a reported worst case can be found
    // again.
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> draw(r.low, r.high);
    std::int64_t worst = 0;
    double worstAt = 0.0;
    for (int i = 0; i < 300'000; ++i) {
        // Drawing the exponent spreads the arguments evenly over the magnitudes. In
        // expm1_near_zero they run from 2^-60 to 2^-1, where a plain uniform draw would almost
        // never reach the tiny ones.
        double x = r.logarithmic ? std::exp2(draw(random)) : draw(random);
        if (r.bothSigns && i % 2)
            x = -x;
        const std::int64_t apart = ulpsApart(r.ours(x), correctlyRounded(r.exact, x));
        if (apart > worst) {
            worst = apart;
            worstAt = x;
        }
    }
    // Only the worst case is reported, with its argument. A result of the wrong sign also fails
    // here, because ulpsApart then returns the largest count.
    EXPECT_LE(worst, 2) << r.name << " at " << worstAt;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, FastMath,
    ::testing::Values(Range{"exp_wide", fastExp, mpfr_exp, -745.0, 709.7, false, false},
                      Range{"exp_small", fastExp, mpfr_exp, -1.0, 1.0, false, false},
                      Range{"exp_subnormal", fastExp, mpfr_exp, -745.0, -708.4, false, false},
                      Range{"expm1_near_zero", fastExpm1, mpfr_expm1, -60.0, -1.0, true, true},
                      Range{"expm1_wide", fastExpm1, mpfr_expm1, -50.0, 50.0, false, false},
                      Range{"ln_wide", fastLn, mpfr_log, -1074.0, 1023.9, true, false},
                      Range{"ln_near_one", fastLn, mpfr_log, 0.97, 1.03, false, false},
                      Range{"ln_counts", fastLn, mpfr_log, 0.5, 100000.0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FastMath, SpecialValuesAndRangeEnds)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(fastExp(0.0), 1.0);
    // e^-800 is far below the smallest subnormal and must become zero, while e^710 is just above
    // the largest double and must become infinity.
    EXPECT_EQ(fastExp(-800.0), 0.0);
    EXPECT_EQ(fastExp(710.0), inf);
    EXPECT_EQ(fastExp(-inf), 0.0);
    EXPECT_TRUE(std::isnan(fastExp(std::nan(""))));
    EXPECT_EQ(fastExpm1(0.0), 0.0);
    EXPECT_EQ(fastExpm1(-1000.0), -1.0);
    EXPECT_EQ(fastLn(1.0), 0.0);
    EXPECT_EQ(fastLn(0.0), -inf);
    EXPECT_EQ(fastLn(inf), inf);
    EXPECT_TRUE(std::isnan(fastLn(-1.0)));
    // Exact powers of two and the switch points of the tables.
    for (double x : {std::numeric_limits<double>::denorm_min(), 2.0, 0.5, 0x1p-1022, 0x1p1023, 1.0 + 0x1p-6, 1.0 - 0x1p-6, 1.4140625, 1.4150390625, 1.9999999})
        EXPECT_LE(ulpsApart(fastLn(x), correctlyRounded(mpfr_log, x)), 2) << x;
    // For 1e-300 the result is practically x itself; computing e^x first and subtracting 1 would
    // give 0 and fail.
    for (double x : {1.0, -1.0, std::nextafter(1.0, 2.0), 709.78, -708.39, -745.1, 1e-300, -1e-300})
        EXPECT_LE(ulpsApart(fastExpm1(x), correctlyRounded(mpfr_expm1, x)), 2) << x;
}

} // namespace
} // namespace velkora
