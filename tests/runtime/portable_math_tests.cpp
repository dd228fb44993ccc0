// The portable e^x and ln x against the C library's (which are within one
// unit in the last place): the two may differ by a unit or two, never more.

#include "runtime/portable_math.h"

#include "tests/runtime/ulps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace velkora {
namespace {

TEST(PortableMath, LnWithinTwoUnitsOfTheLastPlace)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> exponent(-700.0, 700.0);
    std::int64_t worst = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        const double x = std::exp2(exponent(random));
        worst = std::max(worst, ulpsApart(portableLn(x), std::log(x)));
    }
    // Near 1, where ln x is small and a relative error shows most.
    std::uniform_real_distribution<double> nearOne(0.99, 1.0137);
    for (int i = 0; i < 1'000'000; ++i) {
        const double x = nearOne(random);
        worst = std::max(worst, ulpsApart(portableLn(x), std::log(x)));
    }
    EXPECT_LE(worst, 2);
    EXPECT_EQ(portableLn(1.0), 0.0);
    EXPECT_EQ(ulpsApart(portableLn(std::numeric_limits<double>::denorm_min()), std::log(std::numeric_limits<double>::denorm_min())), 0);
}

TEST(PortableMath, ExpWithinTwoUnitsOfTheLastPlaceAndItsRangeEnds)
{
    std::mt19937_64 random(8);
    std::uniform_real_distribution<double> argument(-708.0, 709.0);
    std::uniform_real_distribution<double> small(-1.0, 1.0);
    std::int64_t worst = 0;
    for (int i = 0; i < 1'000'000; ++i) {
        const double x = argument(random);
        worst = std::max(worst, ulpsApart(portableExp(x), std::exp(x)));
        const double y = small(random);
        worst = std::max(worst, ulpsApart(portableExp(y), std::exp(y)));
    }
    EXPECT_LE(worst, 2);
    EXPECT_EQ(portableExp(0.0), 1.0);
    EXPECT_EQ(portableExp(-800.0), 0.0);
    EXPECT_EQ(portableExp(710.0), std::numeric_limits<double>::infinity());
    // The subnormal range: a few units of the smallest subnormal at most.
    EXPECT_NEAR(portableExp(-740.0), std::exp(-740.0), 4 * std::numeric_limits<double>::denorm_min());
}

TEST(PortableMath, AsinWithinEightUnitsOfTheLastPlace)
{
    std::mt19937_64 random(9);
    std::uniform_real_distribution<double> argument(-1.0, 1.0);
    std::int64_t worst = 0;
    for (int i = 0; i < 200'000; ++i) {
        const double x = argument(random);
        worst = std::max(worst, ulpsApart(portableAsin(x), std::asin(x)));
    }
    EXPECT_LE(worst, 8);
    EXPECT_EQ(portableAsin(0.0), 0.0);
    EXPECT_EQ(portableAsin(1.0), std::asin(1.0));
    EXPECT_EQ(portableAsin(-1.0), std::asin(-1.0));
    EXPECT_LE(ulpsApart(portableAsin(0.5), std::asin(0.5)), 1);
}

TEST(PortableMath, LogFactorialAgainstLgamma)
{
    for (long long k : {0LL, 1LL, 2LL, 5LL, 15LL, 16LL, 17LL, 30LL, 100LL, 1000LL, 123456LL, 10000000LL}) {
        const double expected = std::lgamma(static_cast<double>(k) + 1.0);
        EXPECT_NEAR(portableLogFactorial(k), expected, 1e-13 * std::max(1.0, expected)) << k;
    }
}

} // namespace
} // namespace velkora
