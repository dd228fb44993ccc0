// The program's own ln against MPFR's correctly rounded logarithm: ten
// million random arguments over the whole range of doubles, over the ratios
// of two beta counts that the half-life takes the logarithm of and over the
// half-lives of the map's colour scale; around 1 and at the ends of the
// range; and arguments whose logarithm lies close to the midpoint between
// two doubles, where the fast path must leave the rounding to the exact one.

#include "runtime/correctly_rounded_ln.h"
#include "runtime/exact_ln.h"

#include <mpfr.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace velkora {
namespace {

double mpfrLn(double x)
{
    struct Numbers {
        mpfr_t a, r;
        Numbers()
        {
            mpfr_init2(a, 53);
            mpfr_init2(r, 53);
        }
        ~Numbers()
        {
            mpfr_clear(a);
            mpfr_clear(r);
        }
    };
    static Numbers n;
    mpfr_set_d(n.a, x, MPFR_RNDN);
    mpfr_log(n.r, n.a, MPFR_RNDN);
    return mpfr_get_d(n.r, MPFR_RNDN);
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
    long exactPath = 0; // where the fast path left the rounding to the exact one
};

void check(double x, Tally& tally)
{
    const double expected = mpfrLn(x);
    const double ours = correctlyRoundedLn(x);
    ++tally.checked;
    // The exact path alone too: wherever the fast one leaves the rounding to
    // it, and on every 16th argument besides (it takes 60 times as long).
    double fast = 0.0;
    const bool left = std::isfinite(x) && x > 0.0 && x != 1.0 && !fastCorrectlyRoundedLn(x, fast);
    if (left)
        ++tally.exactPath;
    if ((left || tally.checked % 16 == 0) && exactLn(x) != expected && ++tally.wrong <= 10)
        ADD_FAILURE() << std::hexfloat << "exact ln " << x << ": " << exactLn(x) << ", correctly rounded " << expected;
    if (ours != expected) {
        if (++tally.wrong <= 10)
            ADD_FAILURE() << std::hexfloat << "ln " << x << ": " << ours << ", correctly rounded " << expected;
    }
    if (std::log(x) != expected)
        ++tally.libraryWrong;
}

void report(const char* what, const Tally& t)
{
    std::printf("%s: %ld arguments, %ld wrong, %ld left to the exact path; the C library's log misrounds %ld\n",
                what, t.checked, t.wrong, t.exactPath, t.libraryWrong);
    EXPECT_EQ(t.wrong, 0);
}

TEST(CorrectlyRoundedLn, OverTheWholeRangeOfDoubles)
{
    std::mt19937_64 random(1);
    Tally tally;
    while (tally.checked < 4'000'000) {
        const double x = fromBits(random() & 0x7FFF'FFFF'FFFF'FFFFULL);
        if (std::isfinite(x) && x > 0.0)
            check(x, tally);
    }
    report("whole range", tally);
}

// Uniform random arguments from `low` to `low + width`.
struct UniformCase {
    const char* name;
    std::uint64_t seed;
    int count;
    double low;
    double width;
};

class CorrectlyRoundedLnOver : public ::testing::TestWithParam<UniformCase> {};

TEST_P(CorrectlyRoundedLnOver, RandomArguments)
{
    const UniformCase& c = GetParam();
    std::mt19937_64 random(c.seed);
    Tally tally;
    for (int i = 0; i < c.count; ++i)
        check(c.low + c.width * std::ldexp(static_cast<double>(random() >> 11), -53), tally);
    report(c.name, tally);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, CorrectlyRoundedLnOver,
    ::testing::Values(
        // before / after of the half-life lies between 1 and 1.0137 inside the limits.
        UniformCase{"ratiosOfTheHalfLife", 2, 4'000'000, 1.0, 0.0137},
        // The half-lives of the map's colour scale.
        UniformCase{"minutesOfTheMapsScale", 3, 2'000'000, 10.0, 9990.0}),
    [](const auto& info) { return std::string(info.param.name); });

// Found with MPFR among four million arguments each of the whole range, the
// ratios, the scale's half-lives and 1 + k 2^-52 (k from 2^22 on), as the ten
// of each whose logarithm lies closest to a midpoint between two doubles
// (from 5.6e-8 to 2.4e-6 of an ulp): the fast path cannot decide them, the
// exact path must.
TEST(CorrectlyRoundedLn, CloseToTheMidpointBetweenTwoDoubles)
{
    static constexpr double hard[] = {
        0x1.aa0fd4fcca07dp+651, 0x1.c259b0e3f166p+309, 0x1.7b9fae0ab7226p+1012,
        0x1.efc4bc6d603dp-474, 0x1.eb6760ffbfacfp-680, 0x1.b45d397c83e3bp-611,
        0x1.cf1d60f357d6ap+52, 0x1.32e3d018c6767p+647, 0x1.726909443b39ep-82,
        0x1.e0f8c8f4524e7p-310, 0x1.0292e004b14d6p+0, 0x1.0228325e016ep+0,
        0x1.02686a540653ap+0, 0x1.0316701169595p+0, 0x1.000632ecf53c7p+0,
        0x1.0123eecb39bffp+0, 0x1.017b28ac49528p+0, 0x1.0358f9b4fc5a7p+0,
        0x1.026ae8355e85dp+0, 0x1.00de21300700cp+0, 0x1.cfbf4d749b973p+12,
        0x1.a63364c55b962p+9, 0x1.db9597123d327p+12, 0x1.aa2de0c777275p+3,
        0x1.ccfac6f1fd4eep+12, 0x1.2afb5e1526e1ap+7, 0x1.c2e6c95cb8242p+12,
        0x1.100911d692661p+12, 0x1.8e33399b49ae6p+12, 0x1.7d8020b73a8ecp+12,
        0x1.00000004618fcp+0, 0x1.000000063252fp+0, 0x1.00000006b8321p+0,
        0x1.00000004bde69p+0, 0x1.0000000464d0cp+0, 0x1.00000005f56dcp+0,
        0x1.00000007c6fafp+0, 0x1.000000049408p+0, 0x1.000000044d624p+0,
        0x1.0000000483db6p+0,
    };
    Tally tally;
    for (const double x : hard) {
        check(x, tally);
        double fast = 0.0;
        EXPECT_FALSE(fastCorrectlyRoundedLn(x, fast)) << std::hexfloat << x << " decided by the fast path";
    }
    report("close to a midpoint", tally);
}

TEST(CorrectlyRoundedLn, AroundOneAndAtTheEndsOfTheRange)
{
    Tally tally;
    double below = 1.0, above = 1.0;
    for (int i = 0; i < 100'000; ++i) {
        below = std::nextafter(below, 0.0);
        above = std::nextafter(above, 2.0);
        check(below, tally);
        check(above, tally);
    }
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
    EXPECT_TRUE(std::isnan(correctlyRoundedLn(-1.0)));
    EXPECT_TRUE(std::isnan(correctlyRoundedLn(std::numeric_limits<double>::quiet_NaN())));
}

} // namespace
} // namespace velkora
