// The fit of a sample that holds all three members: what it recovers from
// counts without noise, for a filter-like supply and for Po-218 alone, with
// the loading time unknown or given, and what it says where the counts cannot
// tell.

#include "fit/members_fit.h"
#include "practice/synthetic_counts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace velkora {
namespace {

// Builds noise-free practice counts from known supplies, fits them and compares the fitted
// activities, ratios and half-life with values worked out separately from the exact decay chain.
// filterLike gives the base settings, which tests alter before use, and trueActivities turns the
// same settings into the expected answer. Later tests leave the known truth behind: they feed
// pseudo-random series and check only that estimates and intervals are consistent, or that the fit
// refuses with FitInputError.
SyntheticCountsSettings filterLike()
{
    SyntheticCountsSettings s;
    s.loadMinutes = 60.0;
    s.delayMinutes = 2.0;
    s.totalMinutes = 180.0;
    s.peakCpm = 500.0;
    s.backgroundCpm = 15.0;
    s.supply = {1.0, 0.6, 0.45};
    return s;
}

// The activities at the start of counting, in counts per minute, of practice data.
std::array<double, 3> trueActivities(const SyntheticCountsSettings& s)
{
    const ChainShape shape(s.loadMinutes * 60.0, s.supply);
    const auto& l = ExactChain::decayConstants();
    const double total = s.supply.po + s.supply.pb + s.supply.bi;
    ExactChain::Amounts sum{0, 0, 0};
    for (const auto& [member, rate] : {std::pair{ExactChain::Member::po, s.supply.po},
                                       std::pair{ExactChain::Member::pb, s.supply.pb},
                                       std::pair{ExactChain::Member::bi, s.supply.bi}}) {
        // Dividing by the loading seconds and the sum of the rates makes the three supplies add up
        // to 1 over the loading. With 60 minutes and 1.0, 0.6 and 0.45, the first rate is 1 /
        // (3600 * 2.05) per second. The chain is linear, so each member can be loaded alone and
        // the amounts added.
        const auto a = ExactChain::loadedAmounts(member, s.loadMinutes * 60.0, rate / (s.loadMinutes * 60.0 * total));
        sum = {sum.po + a.po, sum.pb + a.pb, sum.bi + a.bi};
    }
    // The delay comes after loading, so the summed amounts only decay here, with no further
    // supply.
    const auto atStart = ExactChain::decayedAmounts(sum, s.delayMinutes * 60.0);
    // Per minute of the counter: the peak rate is peakCpm where the shape's peak activity is.
    const double perMinute = s.peakCpm / shape.peakActivityPerSecond();
    // Activity is the decay constant times the amount. The order po, pb, bi must match the indices
    // of activitiesCpm, which the tests compare element by element.
    return {perMinute * l[0] * atStart.po, perMinute * l[1] * atStart.pb, perMinute * l[2] * atStart.bi};
}

TEST(MembersFit, RecoversTheActivitiesOfAFilterWithTheLoadingUnknownOrGiven)
{
    const SyntheticCountsSettings s = filterLike();
    const CountSeries data = expectedSyntheticCounts(s);
    const auto truth = trueActivities(s);
    ChainFitSettings unknown;
    ChainFitSettings given;
    given.loadMinutes = s.loadMinutes;
    given.delayMinutes = s.delayMinutes;
    // The same truth must come out whether the loading and delay are left at their defaults or
    // given.
    for (const ChainFitSettings& settings : {unknown, given}) {
        const MembersFit fit = fitMembers(data, settings);
        for (std::size_t m = 0; m < 3; ++m) {
            EXPECT_NEAR(fit.activitiesCpm[m].value, truth[m], 1e-3 * truth[m]) << m;
            EXPECT_LT(fit.activitiesCpm[m].low, fit.activitiesCpm[m].value) << m;
            EXPECT_GT(fit.activitiesCpm[m].high, fit.activitiesCpm[m].value) << m;
        }
        EXPECT_NEAR(fit.backgroundCpm.value, 15.0, 1e-2);
        EXPECT_LT(fit.deviance, 1e-4);
        // The 180 intervals less four fitted values, the three activities and the background;
        // giving the loading time does not change this number.
        EXPECT_EQ(fit.degreesOfFreedom, 180 - 4);
        ASSERT_TRUE(fit.pbToPo && fit.biToPo);
        EXPECT_NEAR(fit.pbToPo->value, truth[1] / truth[0], 1e-3);
        EXPECT_NEAR(fit.biToPo->value, truth[2] / truth[0], 1e-3);
        EXPECT_LT(fit.pbToPo->low, fit.pbToPo->value);
        EXPECT_GT(fit.pbToPo->high, fit.pbToPo->value);
        ASSERT_TRUE(fit.chainHalfLife.meaningful);
        // The half-life of the fitted activity at 30 min after the start of counting.
        const ChainShape shape(s.loadMinutes * 60.0, s.supply);
        // The shape counts time from the end of loading, so 30 minutes of counting plus the 2
        // minutes of delay make 32.
        EXPECT_NEAR(fit.chainHalfLife.minutes.value, shape.apparentHalfLifeMinutesAt(32.0), 1e-3);
        EXPECT_LT(fit.chainHalfLife.minutes.low, fit.chainHalfLife.minutes.value);
        EXPECT_GT(fit.chainHalfLife.minutes.high, fit.chainHalfLife.minutes.value);
    }
}

TEST(MembersFit, PoOnlyLoadingGivesTheChainsOwnRatios)
{
    SyntheticCountsSettings s = filterLike();
    s.supply = {};
    s.delayMinutes = 0.0;
    s.loadMinutes = 20.0;
    const auto truth = trueActivities(s);
    const MembersFit fit = fitMembers(expectedSyntheticCounts(s), {});
    ASSERT_TRUE(fit.pbToPo);
    EXPECT_NEAR(fit.pbToPo->value, truth[1] / truth[0], 1e-3);
    EXPECT_NEAR(fit.biToPo->value, truth[2] / truth[0], 1e-3);
    EXPECT_FALSE(fit.poCompatibleWithZero);
}

TEST(MembersFit, SaysWherePoIsUnconstrained)
{
    // Counting starts an hour after loading: Po-218 (3 min) is long gone, and
    // the counts cannot tell how much there is.
    SyntheticCountsSettings s = filterLike();
    s.delayMinutes = 0.0;
    // No Po-218 is supplied and the later members do not produce it, so its true activity is zero
    // from the first interval on.
    s.supply = {0.0, 1.0, 0.8};
    const MembersFit fit = fitMembers(expectedSyntheticCounts(s), {});
    EXPECT_TRUE(fit.poCompatibleWithZero);
    EXPECT_TRUE(fit.activitiesCpm[0].lowAtBound);
    EXPECT_EQ(fit.activitiesCpm[0].low, 0.0);
    // The tolerance is absolute, 1 count per minute against a peak of 500, because a relative one
    // means nothing at a true value of zero.
    EXPECT_NEAR(fit.activitiesCpm[0].value, 0.0, 1.0);
}

// Whatever a class may measure: finite estimates inside their intervals, or a reason.
TEST(MembersFit, AnyDataGiveEstimatesInsideTheirIntervalsOrAReason)
{
    // The fixed seed and plain remainders, instead of library distributions, give the same series
    // on every platform. Adding or removing a draw changes all the draws after it.
    std::mt19937_64 random(12);
    int fitted = 0;
    for (int set = 0; set < 120; ++set) {
        CountSeries data;
        double t = static_cast<double>(random() % 10);
        const auto intervals = 1 + random() % 40;
        // The exponent runs from -1 to 3, so the rate at time zero lies between 10 and 100000
        // counts per minute before scatter.
        const double scale = std::pow(10.0, static_cast<double>(random() % 5) - 1.0);
        const double fall = 0.01 * static_cast<double>(random() % 10);
        for (std::uint64_t i = 0; i < intervals; ++i) {
            const double length = 0.25 * static_cast<double>(1 + random() % 12);
            const double mean = scale * 100.0 * std::exp(-fall * t) * length;
            // The factor scatters the mean between 0.5 and 1.49 times its value, far beyond
            // counting noise at high rates; floor keeps the counts whole and lets small means
            // become zero.
            data.push_back({t, t + length, std::floor(mean * (0.5 + 0.01 * static_cast<double>(random() % 100)))});
            // About one interval in four is followed by a gap of a minute, so the series need not
            // be contiguous.
            t += length + (random() % 4 == 0 ? 1.0 : 0.0);
        }
        ChainFitSettings settings;
        settings.bootstrapReplicas = 10;
        if (random() % 3 == 0) {
            settings.loadMinutes = 1.0 + static_cast<double>(random() % 200);
            settings.delayMinutes = static_cast<double>(random() % 5);
        }
        if (random() % 3 == 0)
            settings.background = BackgroundCount{static_cast<double>(random() % 200), 10.0};
        try {
            const MembersFit fit = fitMembers(data, settings);
            std::vector<const Estimate*> estimates{&fit.activitiesCpm[0], &fit.activitiesCpm[1], &fit.activitiesCpm[2],
                                                   &fit.backgroundCpm};
            for (const auto* ratio : {&fit.pbToPo, &fit.biToPo})
                if (*ratio)
                    estimates.push_back(&**ratio);
            for (const Estimate* e : estimates) {
                // The upper end is left out because it may be open: an infinite one still passes
                // the comparison below.
                ASSERT_TRUE(std::isfinite(e->value) && std::isfinite(e->low)) << set;
                EXPECT_GE(e->low, 0.0) << set;
                // The relative part of the slack serves large values, about 0.1 at 100000, and the
                // absolute part takes over near zero.
                EXPECT_LE(e->low, e->value * (1.0 + 1e-6) + 1e-6) << set;
                EXPECT_GE(e->high, e->value * (1.0 - 1e-6) - 1e-6) << set;
            }
            EXPECT_TRUE(std::isfinite(fit.deviance) && fit.deviance >= 0.0) << set;
            EXPECT_TRUE(fit.pValue >= 0.0 && fit.pValue <= 1.0) << set;
            ++fitted;
        } catch (const FitInputError&) {
        }
    }
    // Refusals are swallowed above, so without this floor of more than half the 120 sets the test
    // could pass with nothing fitted.
    EXPECT_GT(fitted, 60);
}

TEST(MembersFit, RefusesWhatTheOtherFitRefuses)
{
    // Four intervals against four fitted values would leave no degrees of freedom.
    CountSeries few{{0, 1, 10}, {1, 2, 9}, {2, 3, 8}, {3, 4, 8}};
    EXPECT_THROW(fitMembers(few, {}), FitInputError);
}

} // namespace
} // namespace velkora
