// The mixture's tail against the likelihood ratio of simulated estimates:
// theta-hat ~ N(0, V) with correlation rho, tested for theta = 0 against
// theta >= 0 in both components.

#include "statistics/chi_bar_square.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace velkora {
namespace {

// 2 (l(best theta >= 0) - l(0)) for an estimate z with unit variances and correlation rho.
double likelihoodRatio(double z1, double z2, double rho)
{
    const double det = 1.0 - rho * rho;
    auto distance = [&](double a, double b) { return (a * a - 2.0 * rho * a * b + b * b) / det; };
    const double atZero = distance(z1, z2);
    double nearest = atZero; // theta = 0
    if (z1 >= 0.0 && z2 >= 0.0)
        nearest = 0.0;
    // On each axis: the best theta1 with theta2 = 0, and the other way round.
    const double t1 = std::max(0.0, z1 - rho * z2), t2 = std::max(0.0, z2 - rho * z1);
    nearest = std::min({nearest, distance(z1 - t1, z2), distance(z1, z2 - t2)});
    return atZero - nearest;
}

TEST(ChiBarSquare, TailMatchesSimulatedEstimatesAtTheirBound)
{
    for (double rho : {-0.8, -0.3, 0.0, 0.6}) {
        const ChiBarSquareWeights w = chiBarSquareWeights(rho);
        EXPECT_DOUBLE_EQ(w.none + w.one + w.two, 1.0);
        std::mt19937_64 random(11);
        std::normal_distribution<double> normal;
        constexpr int draws = 400'000;
        int zero = 0, beyond27 = 0, beyond6 = 0;
        for (int i = 0; i < draws; ++i) {
            const double a = normal(random), b = normal(random);
            const double z1 = a, z2 = rho * a + std::sqrt(1.0 - rho * rho) * b;
            const double lr = likelihoodRatio(z1, z2, rho);
            zero += lr <= 1e-12;
            beyond27 += lr >= 2.7;
            beyond6 += lr >= 6.0;
        }
        const auto share = [](int n) { return static_cast<double>(n) / draws; };
        EXPECT_NEAR(share(zero), w.none, 0.004) << rho;
        EXPECT_NEAR(share(beyond27), chiBarSquareUpperTail(rho, 2.7), 0.003) << rho;
        EXPECT_NEAR(share(beyond6), chiBarSquareUpperTail(rho, 6.0), 0.0015) << rho;
    }
    EXPECT_EQ(chiBarSquareUpperTail(-0.5, 0.0), 1.0);
}

} // namespace
} // namespace velkora
