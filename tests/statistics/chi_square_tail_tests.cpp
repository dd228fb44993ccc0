// The chi-square tail of the fits' p-values against Boost's regularized
// incomplete gamma function, over the degrees of freedom of a class's
// measurement and far into both tails.

#include "statistics/chi_square_tail.h"

#include <boost/math/special_functions/gamma.hpp>

#include <gtest/gtest.h>

#include <cmath>

namespace velkora {
namespace {

TEST(ChiSquareTail, AgreesWithBoostToTwelveDigits)
{
    double worst = 0.0;
    for (int k : {1, 2, 3, 4, 5, 7, 10, 17, 30, 57, 100, 117, 176, 177, 178, 300, 599, 1000}) {
        for (double f : {0.0001, 0.01, 0.1, 0.3, 0.5, 0.8, 0.95, 1.0, 1.05, 1.2, 1.5, 2.0, 3.0, 5.0, 10.0}) {
            const double x = f * k;
            const double expected = boost::math::gamma_q(k / 2.0, x / 2.0);
            if (expected < 1e-300)
                continue;
            const double error = std::fabs(chiSquareUpperTail(k, x) - expected) / expected;
            worst = std::max(worst, error);
            EXPECT_LT(error, 1e-12) << "k " << k << ", x " << x;
        }
    }
    std::printf("largest relative difference: %.2e\n", worst);
    EXPECT_EQ(chiSquareUpperTail(3, 0.0), 1.0);
    EXPECT_NEAR(chiSquareUpperTail(1, 3.841458820694124), 0.05, 1e-15);
    EXPECT_NEAR(chiSquareUpperTail(2, 2.0 * std::log(20.0)), 0.05, 1e-15);
}

} // namespace
} // namespace velkora
