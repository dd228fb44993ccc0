// The Poisson fit of the chain: what it recovers from counts without noise,
// what it says at the bounds and for data it cannot explain, and the data
// that it refuses.

#include "fit/chain_fit.h"
#include "fit/chain_shape.h"
#include "fit/linear_poisson_fit.h"
#include "fit/load_profile.h"
#include "fit/local_halflife.h"
#include "practice/synthetic_counts.h"

#include "texts/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace velkora {
namespace {

// The mean counts themselves, as if there were no counting noise.
CountSeries noiseFree(double load, double total, double peak, double background, double interval = 60.0,
                      double deadTime = 0.0)
{
    SyntheticCountsSettings s;
    s.loadMinutes = load;
    s.totalMinutes = total;
    s.peakCpm = peak;
    s.backgroundCpm = background;
    s.intervalSeconds = interval;
    s.deadTimeSeconds = deadTime;
    return expectedSyntheticCounts(s);
}

TEST(ChainFit, RecoversTheParametersOfCountsWithoutNoise)
{
    for (const auto& [load, peak, background] : {std::tuple{17.3, 300.0, 12.0}, std::tuple{4.0, 80.0, 15.0},
                                                 std::tuple{38.5, 2000.0, 0.5}}) {
        const ChainFit fit = fitChain(noiseFree(load, 150.0, peak, background), {});
        EXPECT_NEAR(fit.loadMinutes.value, load, 2e-3 * load) << load;
        EXPECT_NEAR(fit.peakCpm.value, peak, 1e-4 * peak) << load;
        EXPECT_NEAR(fit.backgroundCpm.value, background, 1e-3 * peak) << load;
        EXPECT_LT(fit.deviance, 1e-4);
        EXPECT_EQ(fit.degreesOfFreedom, 150 - 3);
        EXPECT_LT(fit.loadMinutes.low, fit.loadMinutes.value);
        EXPECT_GT(fit.loadMinutes.high, fit.loadMinutes.value);
        EXPECT_FALSE(fit.risingThroughout);
    }
}

TEST(ChainFit, HalfLivesAtThePoint)
{
    ChainFitSettings settings;
    settings.pointMinutes = 30.0;
    const ChainFit fit = fitChain(noiseFree(15.0, 120.0, 500.0, 15.0), settings);
    // The chain's: the fitted loading time's apparent half-life, as the window shows it (55.7 min).
    ASSERT_TRUE(fit.chainHalfLife.meaningful);
    EXPECT_NEAR(fit.chainHalfLife.minutes.value, 55.741368, 0.05);
    EXPECT_LE(fit.chainHalfLife.minutes.low, fit.chainHalfLife.minutes.value);
    EXPECT_GE(fit.chainHalfLife.minutes.high, fit.chainHalfLife.minutes.value);
    // The data's, over 20 minutes around the point: a little shorter than at the point itself,
    // as the decay steepens, but close.
    ASSERT_TRUE(fit.dataHalfLife && fit.dataHalfLife->meaningful);
    EXPECT_NEAR(fit.dataHalfLife->minutes.value, 55.74, 1.5);
    EXPECT_EQ(fit.dataHalfLifeIntervals, 20u);
}

// A start near a bound (the background all but 0) must not stop the fit
// short of the optimum: the answer is the same as from no start at all, for
// both fits of linear amplitudes. The counts fall from 1234 to 1010 in six
// minutes; the best background is 0.
TEST(AmplitudeFits, AStartAtABoundReachesTheSameOptimum)
{
    const CountSeries fast{{0, 1, 1234}, {1, 2, 1190}, {2, 3, 1150}, {3, 4, 1100}, {4, 5, 1050}, {5, 6, 1010}};
    std::vector<double> counts, lengths, shapes;
    for (const CountInterval& i : fast) {
        counts.push_back(i.counts);
        lengths.push_back(i.minutes());
    }
    IntervalBasis(fast).shapesFor(ChainShape(380.0 * 60.0), shapes);
    const PoissonTerms terms{&counts, &lengths, std::nullopt};
    const LinearFit cold = fitAmplitudeAndBackground(terms, shapes);
    const LinearFit nearBound{1148.33, 3e-7, 0.0};
    const LinearFit warm = fitAmplitudeAndBackground(terms, shapes, &nearBound);
    EXPECT_EQ(cold.background, 0.0);
    EXPECT_NEAR(warm.amplitude, cold.amplitude, 1e-6 * cold.amplitude);
    EXPECT_NEAR(warm.nll, cold.nll, 1e-9 * std::fabs(cold.nll));

    LinearPoissonModel model;
    model.counts = &counts;
    model.columns = {shapes, lengths};
    model.backgroundColumn = 1;
    const LinearPoissonSolution coldLinear = minimiseLinearPoisson(model);
    const Amplitudes start{1148.33, 3e-7, 0.0, 0.0};
    const LinearPoissonSolution warmLinear = minimiseLinearPoisson(model, &start);
    EXPECT_NEAR(coldLinear.x[0], cold.amplitude, 1e-6 * cold.amplitude);
    EXPECT_NEAR(warmLinear.x[0], cold.amplitude, 1e-6 * cold.amplitude);
    EXPECT_NEAR(warmLinear.nll, cold.nll, 1e-9 * std::fabs(cold.nll));
}

TEST(LocalHalfLife, RecoversAnExponentialAboveItsBackground)
{
    const double k = std::log(2.0) / 40.0;
    CountSeries data;
    for (int i = 0; i < 60; ++i) {
        const double t0 = i, t1 = i + 1.0;
        const double counts = 12.0 + 400.0 * (std::exp(-k * t0) - std::exp(-k * t1)) / k;
        data.push_back({t0, t1, counts});
    }
    const auto decay = localDecayAround(data, 30.0, 12.0);
    ASSERT_TRUE(decay);
    EXPECT_NEAR(std::log(2.0) / decay->rate, 40.0, 1e-4);
    EXPECT_LT(decay->low, decay->rate);
    EXPECT_GT(decay->high, decay->rate);
    EXPECT_FALSE(localDecayAround(data, 200.0, 12.0)); // no intervals there
}

TEST(ChainFit, GivenLoadingTimeIsKept)
{
    ChainFitSettings settings;
    settings.loadMinutes = 20.0;
    const ChainFit fit = fitChain(noiseFree(20.0, 120.0, 500.0, 15.0), settings);
    EXPECT_TRUE(fit.loadGiven);
    EXPECT_EQ(fit.loadMinutes.value, 20.0);
    EXPECT_EQ(fit.degreesOfFreedom, 120 - 2);
    EXPECT_NEAR(fit.peakCpm.value, 500.0, 1e-6 * 500.0);
}

TEST(ChainFit, MeasuredBackgroundNarrowsTheBackground)
{
    SyntheticCountsSettings s;
    s.loadMinutes = 20.0;
    s.totalMinutes = 60.0;
    s.peakCpm = 500.0;
    s.seed = 5;
    const CountSeries data = syntheticCounts(s);
    const ChainFit without = fitChain(data, {});
    ChainFitSettings settings;
    settings.background = BackgroundCount{1500.0, 100.0}; // 15 per minute for 100 minutes
    const ChainFit with = fitChain(data, settings);
    EXPECT_LT(with.backgroundCpm.high - with.backgroundCpm.low, 0.5 * (without.backgroundCpm.high - without.backgroundCpm.low));
    EXPECT_NEAR(with.backgroundCpm.value, 15.0, 1.5);
    EXPECT_EQ(with.degreesOfFreedom, 60 + 1 - 3);
}

TEST(ChainFit, DeadTimeIsCorrected)
{
    // 20000 per minute at the peak and 1 ms of dead time: a quarter of the counts lost.
    const CountSeries recorded = noiseFree(20.0, 90.0, 20000.0, 15.0, 60.0, 1e-3);
    ChainFitSettings settings;
    settings.deadTimeSeconds = 1e-3;
    const ChainFit corrected = fitChain(recorded, settings);
    EXPECT_NEAR(corrected.peakCpm.value, 20000.0, 1e-3 * 20000.0);
    EXPECT_NEAR(corrected.loadMinutes.value, 20.0, 0.05);
    const ChainFit uncorrected = fitChain(recorded, {});
    EXPECT_LT(uncorrected.peakCpm.value, 0.8 * 20000.0);
    EXPECT_GT(uncorrected.deviance, 100.0 * corrected.deviance + 1.0);
}

TEST(ChainFit, SaysWhereTheLoadingTimeReachesItsBoundsOrSaturation)
{
    // 45 minutes, the window's longest loading, lies well inside the fit's range.
    const ChainFit window = fitChain(noiseFree(45.0, 120.0, 500.0, 15.0), {});
    EXPECT_NEAR(window.loadMinutes.value, 45.0, 0.1);
    EXPECT_FALSE(window.loadMinutes.highAtBound);
    EXPECT_GT(window.loadMinutes.high, 45.0);
    EXPECT_FALSE(window.loadSaturated);
    // A collection of hours leaves the chain in equilibrium: the interval runs
    // into saturation and has no upper end, whether the best value is finite or not.
    for (double load : {400.0, unbounded}) {
        const ChainFit saturated = fitChain(noiseFree(load, 180.0, 500.0, 15.0), {});
        EXPECT_TRUE(saturated.loadSaturated) << load;
        EXPECT_TRUE(saturated.loadMinutes.highAtBound) << load;
        EXPECT_EQ(saturated.loadMinutes.high, unbounded) << load;
        EXPECT_GT(saturated.loadMinutes.low, 100.0) << load;
        EXPECT_LT(saturated.loadMinutes.low, 400.0) << load;
        EXPECT_NEAR(saturated.peakCpm.value, 500.0, 0.5) << load;
    }
    const ChainFit shortest = fitChain(noiseFree(1.0, 120.0, 500.0, 15.0), {});
    EXPECT_TRUE(shortest.loadMinutes.lowAtBound);
    EXPECT_EQ(shortest.loadMinutes.low, 1.0);
    EXPECT_FALSE(shortest.loadMinutes.highAtBound);
}

// Where the counts cannot tell, the fit says so and gives no false precision.
TEST(ChainFit, SaysWhereTheDataCannotTell)
{
    // Six minutes that fall from 1234 to 1010: faster than Bi-214 alone.
    const CountSeries fast{{0, 1, 1234}, {1, 2, 1190}, {2, 3, 1150}, {3, 4, 1100}, {4, 5, 1050}, {5, 6, 1010}};
    EXPECT_TRUE(fitChain(fast, {}).fallsFasterThanTheChain);
    EXPECT_FALSE(fitChain(noiseFree(20.0, 120.0, 500.0, 15.0), {}).fallsFasterThanTheChain);
    // Background alone: no sample, so no half-life of the chain.
    CountSeries flat;
    for (int i = 0; i < 60; ++i)
        flat.push_back({double(i), double(i + 1), 100.0 + (i * 7) % 11 - 5.0});
    const ChainFit none = fitChain(flat, {});
    EXPECT_TRUE(none.sampleCompatibleWithZero);
    EXPECT_EQ(none.peakCpm.low, 0.0);
    EXPECT_FALSE(none.chainHalfLife.meaningful);
    // Ten minutes cannot tell a delay of 3 minutes from a longer loading; three hours can.
    ChainFitSettings delayed;
    delayed.fitDelay = true;
    SyntheticCountsSettings s;
    s.loadMinutes = 20.0;
    s.delayMinutes = 3.0;
    s.totalMinutes = 10.0;
    s.seed = 5;
    const ChainFit brief = fitChain(syntheticCounts(s), delayed);
    EXPECT_TRUE(brief.delayUnresolved);
    EXPECT_GE(brief.delayMinutes.high - brief.delayMinutes.low, 10.0);
    s.totalMinutes = 180.0;
    s.peakCpm = 5000.0;
    const ChainFit whole = fitChain(syntheticCounts(s), delayed);
    EXPECT_FALSE(whole.delayUnresolved);
    EXPECT_LT(whole.delayMinutes.low, 3.0);
    EXPECT_GT(whole.delayMinutes.high, 3.0);
}

// The profile of the peak rate (which = 0) or the background (1) at theta,
// searched over a grid of loading times and delays alone: never below the
// true profile, so a value inside the level there lies inside the interval.
double gridProfile(const CountSeries& data, int which, double theta)
{
    const LikelihoodProfile profile(data, std::nullopt);
    double smallest = unbounded;
    for (int j = 0; j < gridPoints(); j += 2)
        for (double d = FitDelayRange::minMinutes; d <= FitDelayRange::maxMinutes; d += 0.5) {
            const std::vector<double> shapes = profile.shapes(gridLoad(j), d);
            smallest = std::min(smallest, which == 0 ? fitBackgroundAtAmplitude(profile.terms(), shapes, theta).nll
                                                     : fitAmplitudeAtBackground(profile.terms(), shapes, theta).nll);
        }
    return smallest;
}

struct DelayedCase {
    const char* name;
    double load, delay, total;
    std::uint64_t seed;
};

class FittedDelay : public testing::TestWithParam<DelayedCase> {};

// Collections whose loading time and delay trade off along a valley of the
// likelihood: a search from the grid point nearest each value alone stopped
// short along it, and the peak's interval ended early (by 6.6 counts a
// minute for the long collection, by 3.2 for the saturated one).
TEST_P(FittedDelay, PeakAndBackgroundEndWhereTheProfileLeavesTheLevel)
{
    const DelayedCase& c = GetParam();
    SyntheticCountsSettings s;
    s.loadMinutes = c.load;
    s.delayMinutes = c.delay;
    s.totalMinutes = c.total;
    s.seed = c.seed;
    const CountSeries data = syntheticCounts(s);
    ChainFitSettings settings;
    settings.fitDelay = true;
    const ChainFit fit = fitChain(data, settings);
    const std::array<Estimate, 2> estimates{fit.peakCpm, fit.backgroundCpm};
    for (int which = 0; which < 2; ++which) {
        const Estimate& e = estimates[static_cast<std::size_t>(which)];
        const double beyond = 1e-3 * (e.high - e.low);
        for (double end : {e.low - beyond, e.high + beyond})
            EXPECT_GT(beyondIntervalLevel(gridProfile(data, which, end), fit.nll), 0.0)
                << (which == 0 ? "peak " : "background ") << end << " in " << e.low << " to " << e.high;
    }
}

INSTANTIATE_TEST_SUITE_P(ChainFit, FittedDelay,
                         testing::Values(DelayedCase{"long_collection", 400.0, 0.0, 180.0, 3},
                                         DelayedCase{"saturated_and_carried", 600.0, 10.0, 120.0, 3}),
                         [](const testing::TestParamInfo<DelayedCase>& info) { return info.param.name; });

TEST(ChainFit, CountsThatRiseThroughoutAreNamed)
{
    // One minute of loading, counted for the first ten minutes: the activity still rises.
    const ChainFit rising = fitChain(noiseFree(1.0, 10.0, 5000.0, 15.0), {});
    EXPECT_TRUE(rising.risingThroughout);
    // Counts that fall the whole time are not.
    EXPECT_FALSE(fitChain(noiseFree(30.0, 120.0, 500.0, 15.0), {}).risingThroughout);
}

TEST(ChainFit, FewCountsGetABootstrapPValue)
{
    SyntheticCountsSettings s;
    s.loadMinutes = 20.0;
    s.totalMinutes = 60.0;
    s.peakCpm = 6.0;
    s.backgroundCpm = 2.0;
    s.seed = 9;
    ChainFitSettings settings;
    settings.bootstrapReplicas = 60;
    const ChainFit fit = fitChain(syntheticCounts(s), settings);
    EXPECT_FALSE(fit.chiSquareFair);
    EXPECT_GT(fit.smallIntervals, 12u);
    EXPECT_EQ(fit.bootstrapReplicas, 60);
    EXPECT_GT(fit.pValue, 1.0 / 61.0 - 1e-12);
    EXPECT_LE(fit.pValue, 1.0);
    // Data from the model itself are rarely rejected.
    EXPECT_GT(fit.pValue, 0.01);
}

TEST(ChainFit, ChiSquarePValueForEnoughCounts)
{
    SyntheticCountsSettings s;
    s.loadMinutes = 20.0;
    s.totalMinutes = 120.0;
    s.seed = 3;
    const ChainFit fit = fitChain(syntheticCounts(s), {});
    EXPECT_TRUE(fit.chiSquareFair);
    EXPECT_EQ(fit.bootstrapReplicas, 0);
    EXPECT_GT(fit.pValue, 0.01);
    // A data set with a step in it does not fit the chain.
    CountSeries broken = syntheticCounts(s);
    for (std::size_t i = 60; i < broken.size(); ++i)
        broken[i].counts *= 2.0;
    EXPECT_LT(fitChain(broken, {}).pValue, 1e-6);
}

struct BadInput {
    const char* name;
    CountSeries data;
    ChainFitSettings settings;
    std::string says;
};

class RefusesData : public ::testing::TestWithParam<BadInput> {};

TEST_P(RefusesData, WithItsReason)
{
    const BadInput& c = GetParam();
    const TextLanguageScope english(Language::en); // the reasons as the cases write them
    try {
        fitChain(c.data, c.settings);
        FAIL() << "fitted";
    } catch (const FitInputError& e) {
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
}

ChainFitSettings withBackground(double counts, double minutes)
{
    ChainFitSettings s;
    s.background = BackgroundCount{counts, minutes};
    return s;
}

ChainFitSettings withDeadTime(double seconds)
{
    ChainFitSettings s;
    s.deadTimeSeconds = seconds;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Data, RefusesData,
    ::testing::Values(BadInput{"SingleInterval", {{0, 1, 50}}, {}, "1 interval is too few"},
                      BadInput{"ThreeIntervals", {{0, 1, 50}, {1, 2, 45}, {2, 3, 40}}, {}, "at least 4"},
                      BadInput{"AllZero", {{0, 1, 0}, {1, 2, 0}, {2, 3, 0}, {3, 4, 0}}, {}, "all counts are zero"},
                      BadInput{"BackgroundAboveEveryCount",
                               {{0, 1, 14}, {1, 2, 12}, {2, 3, 15}, {3, 4, 9}},
                               withBackground(300, 10),
                               "at or above every count"},
                      BadInput{"Overlapping", {{0, 2, 5}, {1, 3, 5}, {3, 4, 5}, {4, 5, 5}}, {}, "overlap"},
                      BadInput{"Negative", {{0, 1, 5}, {1, 2, -5}, {2, 3, 5}, {3, 4, 5}}, {}, "not negative"},
                      BadInput{"DeadAllTheTime", {{0, 1, 70000}, {1, 2, 5}, {2, 3, 5}, {3, 4, 5}}, withDeadTime(1e-3),
                               "dead all the time"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velkora

namespace velkora {
namespace {

// Whatever a class may measure: the fit either refuses the data with a reason
// or gives finite estimates inside their intervals.
TEST(ChainFit, AnyDataGiveEstimatesInsideTheirIntervalsOrAReason)
{
    std::mt19937_64 random(11);
    int fitted = 0;
    for (int set = 0; set < 150; ++set) {
        CountSeries data;
        double t = static_cast<double>(random() % 30);
        const auto intervals = 1 + random() % 40;
        const double scale = std::pow(10.0, static_cast<double>(random() % 5) - 1.0);
        for (std::uint64_t i = 0; i < intervals; ++i) {
            const double length = 0.25 * static_cast<double>(1 + random() % 12);
            data.push_back({t, t + length, std::floor(scale * static_cast<double>(random() % 100))});
            t += length + (random() % 4 == 0 ? 1.0 : 0.0);
        }
        ChainFitSettings settings;
        settings.bootstrapReplicas = 20;
        if (random() % 3 == 0)
            settings.loadMinutes = 1.0 + static_cast<double>(random() % 45);
        if (random() % 3 == 0)
            settings.background = BackgroundCount{static_cast<double>(random() % 200), 10.0};
        try {
            const ChainFit fit = fitChain(data, settings);
            // Only a loading time may run into saturation, and then it says so.
            EXPECT_EQ(fit.loadSaturated, fit.loadMinutes.high == unbounded) << set;
            for (const Estimate* e : {&fit.loadMinutes, &fit.peakCpm, &fit.backgroundCpm}) {
                ASSERT_TRUE(std::isfinite(e->low)) << set;
                ASSERT_TRUE((std::isfinite(e->value) && std::isfinite(e->high)) || e == &fit.loadMinutes) << set;
                if (!std::isfinite(e->value)) { // saturated at its best
                    EXPECT_EQ(e->high, unbounded) << set;
                    continue;
                }
                EXPECT_LE(e->low, e->value + 1e-9 * std::max(1.0, e->value)) << set;
                EXPECT_GE(e->high, e->value - 1e-9 * std::max(1.0, e->value)) << set;
            }
            EXPECT_GE(fit.loadMinutes.low, FitLoadRange::minMinutes);
            EXPECT_TRUE(fit.loadMinutes.high <= FitLoadRange::maxMinutes || fit.loadSaturated);
            EXPECT_GE(fit.peakCpm.low, 0.0);
            EXPECT_GE(fit.backgroundCpm.low, 0.0);
            EXPECT_TRUE(std::isfinite(fit.deviance) && fit.deviance >= -1e-9);
            EXPECT_TRUE(fit.pValue >= 0.0 && fit.pValue <= 1.0);
            ++fitted;
        } catch (const FitInputError&) {
        }
    }
    EXPECT_GT(fitted, 100);
}

} // namespace
} // namespace velkora
