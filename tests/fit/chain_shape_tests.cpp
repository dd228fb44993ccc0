// The chain's counts per interval from the exact solution, against the sum of
// the 1-ms integration's beta counts over the same interval.

#include "fit/chain_shape.h"
#include "model/decay_run.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace velkora {
namespace {

// The integration's beta counts summed over intervals of each width, from the
// end of loading to `minutesAfter`: steps in the integration's order, the
// supply step / L added after the decay of every step that begins before L.
// `stepsPerMs` 1 is the program's integration; 2 halves its step.
struct IntegratedCounts {
    std::vector<std::vector<double>> sums; // per width, per interval
};

IntegratedCounts integrate(std::int64_t loadMs, std::int64_t minutesAfter, const std::vector<std::int64_t>& widthsMs,
                           std::int64_t stepsPerMs = 1)
{
    const double step = DecayChain::stepSeconds / static_cast<double>(stepsPerMs);
    auto factor = [&](double halfLife) {
        return stepsPerMs == 1 ? DecayChain::stepFactor(halfLife) : std::exp2(-step / halfLife);
    };
    const double fPo = factor(DecayChain::poHalfLifeSeconds);
    const double fPb = factor(DecayChain::pbHalfLifeSeconds);
    const double fBi = factor(DecayChain::biHalfLifeSeconds);
    const double supply = step / (static_cast<double>(loadMs) / 1000.0);
    IntegratedCounts result;
    const std::int64_t loadSteps = loadMs * stepsPerMs;
    const std::int64_t afterSteps = minutesAfter * 60'000 * stepsPerMs;
    for (std::int64_t w : widthsMs)
        result.sums.emplace_back(static_cast<std::size_t>(minutesAfter * 60'000 / w), 0.0);
    double po = 0.0, pb = 0.0, bi = 0.0;
    for (std::int64_t s = 0; s < loadSteps + afterSteps; ++s) {
        const double po0 = po, pb0 = pb, bi0 = bi;
        po = fPo * po;
        pb = fPb * pb;
        bi = fBi * bi;
        const double decayedPo = po0 - po, decayedPb = pb0 - pb, decayedBi = bi0 - bi;
        pb = pb + decayedPo;
        bi = bi + decayedPb;
        const double beta = decayedPb + decayedBi;
        if (s < loadSteps)
            po = supply + po;
        const std::int64_t endAfterLoading = s + 1 - loadSteps; // in steps, for the step's end
        if (endAfterLoading >= 1)
            for (std::size_t w = 0; w < widthsMs.size(); ++w) {
                const auto index = static_cast<std::size_t>((endAfterLoading - 1) / (widthsMs[w] * stepsPerMs));
                if (index < result.sums[w].size())
                    result.sums[w][index] += beta;
            }
    }
    return result;
}

const std::vector<std::int64_t> widthsMs{10'000, 60'000, 600'000};

// The largest relative deviation of the summed counts from the exact ones over the first hour.
double worstDeviation(std::int64_t loadMs, std::int64_t stepsPerMs = 1)
{
    const IntegratedCounts integrated = integrate(loadMs, 60, widthsMs, stepsPerMs);
    const ChainShape shape(static_cast<double>(loadMs) / 1000.0);
    double worst = 0.0;
    for (std::size_t w = 0; w < widthsMs.size(); ++w)
        for (std::size_t i = 0; i < integrated.sums[w].size(); ++i) {
            const double t0 = static_cast<double>(i) * static_cast<double>(widthsMs[w]) / 1000.0;
            const double t1 = t0 + static_cast<double>(widthsMs[w]) / 1000.0;
            const double exact = shape.betaDecaysBetweenSeconds(t0, t1);
            worst = std::max(worst, std::fabs(integrated.sums[w][i] / exact - 1.0));
        }
    return worst;
}

TEST(ChainShape, CountsAgreeWithTheIntegrationWithinATenThousandthOfAPercent)
{
    for (std::int64_t minutes = 3; minutes <= 45; ++minutes)
        EXPECT_LT(worstDeviation(minutes * 60'000), 1e-5) << minutes << " min";
    for (std::int64_t ms : {1'234'567, 2'699'999})
        EXPECT_LT(worstDeviation(ms), 1e-5) << ms << " ms";
}

TEST(ChainShape, ShortLoadingsDifferFromTheIntegrationByItsStepErrorAlone)
{
    // The integration adds the supply, and each daughter, one step late; right
    // after a short loading this first-order error reaches 2.8e-5 (10-s
    // intervals, 1 min). Halving the step halves it: the exact counts are
    // the integration's limit.
    for (std::int64_t ms : {60'000, 90'500, 120'000}) {
        const double whole = worstDeviation(ms);
        const double half = worstDeviation(ms, 2);
        EXPECT_LT(whole, 3e-5) << ms << " ms";
        EXPECT_GT(half, 0.45 * whole) << ms << " ms";
        EXPECT_LT(half, 0.55 * whole) << ms << " ms";
    }
}

TEST(ChainShape, PeakRateIsOnePerMinuteAtThePeak)
{
    for (double minutes : {1.0, 2.5, 15.0, 20.0, 45.0}) {
        const ChainShape shape(minutes * 60.0);
        const ExactChain chain(minutes * 60.0, 1.0 / (minutes * 60.0));
        EXPECT_NEAR(shape.peakMinutes() * 60.0, chain.peakSecondsAfterLoading(1e6), 1e-3) << minutes;
        EXPECT_NEAR(shape.relativeRateAt(shape.peakMinutes()), 1.0, 1e-15);
        // A minute around the peak holds a little less than one count.
        const double around = shape.countsBetween(shape.peakMinutes() - 0.5, shape.peakMinutes() + 0.5);
        EXPECT_LT(around, 1.0);
        EXPECT_GT(around, 0.999);
        EXPECT_LT(shape.relativeRateAt(shape.peakMinutes() + 1.0), 1.0);
    }
}

TEST(ChainShape, ApparentHalfLifeMatchesTheWindowsEstimate)
{
    // The window shows 55.741368 min for 15 / 45 / 30 and 30.149510 for 45 / 180 / 120.
    EXPECT_NEAR(ChainShape(900.0).apparentHalfLifeMinutesAt(30.0), 55.741368, 1e-3);
    EXPECT_NEAR(ChainShape(2700.0).apparentHalfLifeMinutesAt(120.0), 30.149510, 1e-3);
    // Still rising: not positive.
    EXPECT_LT(ChainShape(60.0).apparentHalfLifeMinutesAt(9.0), 0.0);
}

TEST(IntervalBasis, GivesEachIntervalsCounts)
{
    CountSeries intervals;
    for (double t = 0.0; t < 100.0; t += 2.5)
        intervals.push_back({t, t + (t < 50.0 ? 1.0 : 2.5), 0.0});
    const IntervalBasis basis(intervals);
    std::vector<double> shapes;
    for (double minutes : {1.0, 7.3, 44.9}) {
        const ChainShape shape(minutes * 60.0);
        basis.shapesFor(shape, shapes);
        ASSERT_EQ(shapes.size(), intervals.size());
        for (std::size_t i = 0; i < intervals.size(); ++i)
            EXPECT_NEAR(shapes[i] / shape.countsBetween(intervals[i].startMinutes, intervals[i].endMinutes), 1.0, 1e-12);
    }
}

} // namespace
} // namespace velkora
