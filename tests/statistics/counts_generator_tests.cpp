// The counts generator: one sequence per seed, and Poisson counts whose mean,
// variance and whole distribution (chi-square against the Poisson law) are
// right at means from 0.1 to 10^5.

#include "statistics/counts_generator.h"

#include <boost/math/distributions/poisson.hpp>
#include <boost/math/special_functions/gamma.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

namespace velkora {
namespace {

TEST(CountsGenerator, OneSequencePerSeed)
{
    CountsGenerator a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        const auto x = a.next();
        EXPECT_EQ(x, b.next());
        // Once a value has differed, the short-circuit leaves c where it is; a single difference
        // is enough to tell the seeds apart.
        differs = differs || x != c.next();
    }
    EXPECT_TRUE(differs);
}

TEST(CountsGenerator, UniformStaysInsideTheOpenInterval)
{
    CountsGenerator g(1);
    double sum = 0.0;
    for (int i = 0; i < 1'000'000; ++i) {
        const double u = g.uniform();
        // ASSERT ends the test at the first value out of range instead of reporting up to a
        // million of them.
        ASSERT_GT(u, 0.0);
        ASSERT_LT(u, 1.0);
        sum += u;
    }
    // The mean of a million uniform values has a standard deviation of about 0.00029, so five of
    // them allow about 0.0014.
    EXPECT_NEAR(sum / 1e6, 0.5, 5 * std::sqrt(1.0 / 12.0 / 1e6));
}

class PoissonCounts : public ::testing::TestWithParam<double> {};

TEST_P(PoissonCounts, MeanVarianceAndChiSquare)
{
    const double mean = GetParam();
    constexpr int draws = 200'000;
    // Each mean has a fixed seed of its own, 25 giving 25017, so a result can be repeated.
    CountsGenerator g(static_cast<std::uint64_t>(mean * 1000.0) + 17);
    std::map<std::int64_t, int> histogram;
    double sum = 0.0, squares = 0.0;
    for (int i = 0; i < draws; ++i) {
        const std::int64_t k = g.poisson(mean);
        ASSERT_GE(k, 0);
        ++histogram[k];
        sum += static_cast<double>(k);
        squares += static_cast<double>(k) * static_cast<double>(k);
    }
    const double sampleMean = sum / draws;
    // Even at mean 1e5 the squares add up to about 2e15, below 2^53, so that sum of whole numbers
    // is still exact in a double.
    const double sampleVariance = (squares - draws * sampleMean * sampleMean) / (draws - 1);
    EXPECT_NEAR(sampleMean, mean, 5.0 * std::sqrt(mean / draws));
    // A Poisson count has variance mean and fourth central moment mean + 3 mean², which gives the
    // sample variance a variance of about (mean + 2 mean²) / draws. At mean 100 the tolerance is
    // about 1.6.
    EXPECT_NEAR(sampleVariance, mean, 5.0 * std::sqrt((mean + 2.0 * mean * mean) / draws));

    // Cells of single counts, with the tails beyond the 1e-7 quantiles as
    // cells of their own; neighbours merged until each expects at least 5.
    const boost::math::poisson_distribution<double> law(mean);
    const auto low = static_cast<std::int64_t>(std::floor(boost::math::quantile(law, 1e-7)));
    const auto high = static_cast<std::int64_t>(std::ceil(boost::math::quantile(law, 1.0 - 1e-7)));
    std::vector<std::pair<double, double>> raw; // expected, observed
    raw.emplace_back(low > 0 ? draws * boost::math::cdf(law, static_cast<double>(low - 1)) : 0.0, 0.0);
    for (std::int64_t k = low; k <= high; ++k)
        raw.emplace_back(draws * boost::math::pdf(law, static_cast<double>(k)), 0.0);
    raw.emplace_back(draws * boost::math::cdf(boost::math::complement(law, static_cast<double>(high))), 0.0);
    for (const auto& [k, n] : histogram) {
        // Cell 0 holds the counts below low, the last cell those above high, and k between them
        // goes to k - low + 1, the order in which raw was filled.
        const std::size_t cell = k < low ? 0 : k > high ? raw.size() - 1 : static_cast<std::size_t>(k - low + 1);
        raw[cell].second += n;
    }
    std::vector<std::pair<double, double>> merged;
    std::pair<double, double> pending{0.0, 0.0};
    for (const auto& cell : raw) {
        pending.first += cell.first;
        pending.second += cell.second;
        // Only the expected number decides where a cell closes, so the draws cannot shape the
        // cells they are tested with.
        if (pending.first >= 5.0) {
            merged.push_back(pending);
            pending = {0.0, 0.0};
        }
    }
    // What is left below 5 joins the last cell. One exists, since the expected numbers add up to
    // about 200,000. At mean 0.1, counts 0 to 3 make four cells and the remaining 0.8 or so goes
    // to the fourth.
    merged.back().first += pending.first;
    merged.back().second += pending.second;
    double chiSquare = 0.0;
    for (const auto& [expected, observed] : merged)
        chiSquare += (observed - expected) * (observed - expected) / expected;
    const int cells = static_cast<int>(merged.size());
    ASSERT_GE(cells, 3);
    // One degree of freedom is lost to the fixed total and none to the mean, which is given rather
    // than estimated.
    const double p = boost::math::gamma_q((cells - 1) / 2.0, chiSquare / 2.0);
    EXPECT_GT(p, 1e-3) << "chi-square " << chiSquare << " over " << cells << " cells";
}

INSTANTIATE_TEST_SUITE_P(FromATenthToAHundredThousand, PoissonCounts,
                         ::testing::Values(0.1, 0.5, 1.0, 3.7, 9.99, 10.0, 25.0, 100.0, 1000.0, 1e4, 1e5));

// Kept out of PoissonCounts, where draws that are all 0 could not fill the three cells it demands.
TEST(CountsGenerator, ZeroMeanGivesZero)
{
    CountsGenerator g(3);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(g.poisson(0.0), 0);
}

} // namespace
} // namespace velkora
