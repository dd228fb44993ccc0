/*
 * Checks the way from three texts to a half-life on the page: RunParameters turns minutes into
 * seconds, DecayRun integrates the chain in 1 ms steps and keeps one sample a second, and the
 * samples on both sides of the time point give the half-life and its text. Samples and time points
 * count from the end of loading, the run's end from its start. A DecayRun can be used again, but
 * samples past the new end stay from earlier runs, so readers must go by sampleCount. The
 * integration is held to a plain reference loop bit for bit.
 */
#include "model/decay_run.h"
#include "model/run_parameters.h"
#include "runtime/errors.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velkora {
namespace {

RunParameters startUp()
{
    RunParameters p;
    p.setDefaults();
    return p;
}

TEST(RunParametersFromTexts, TakesTheDefaultsWithoutLimits)
{
    // The end is loading plus observation, (15 + 45) * 60 = 3600 s from the start; the point is 30
    // * 60 = 1800 s after loading.
    const RunParameters p = startUp();
    EXPECT_EQ(p.loadMinutes, 15);
    EXPECT_EQ(p.totalMinutes, 45);
    EXPECT_EQ(p.pointMinutes, 30);
    EXPECT_EQ(p.loadSeconds, 900.0);
    EXPECT_EQ(p.endSeconds, 3600);
    EXPECT_EQ(p.pointSeconds, 1800);

    // The minutes of the default texts, as the practice counts take them.
    EXPECT_EQ(RunParameters::defaultMinutes(0), p.loadMinutes);
    EXPECT_EQ(RunParameters::defaultMinutes(1), p.totalMinutes);
    EXPECT_EQ(RunParameters::defaultMinutes(2), p.pointMinutes);

    // This path limits nothing: a negative point stays negative, and an observation of 0 ends the
    // run with the loading, at 6000 s.
    RunParameters unlimited;
    unlimited.setFromTexts("100", "0", "-3");
    EXPECT_EQ(unlimited.loadMinutes, 100);
    EXPECT_EQ(unlimited.endSeconds, 6000);
    EXPECT_EQ(unlimited.pointSeconds, -180);
}

TEST(RunParametersFromTexts, StopsAtARejectedText)
{
    RunParameters p;
    // The texts are converted in order and the load's seconds are set before the total is read, so
    // the load is complete while total and point keep their initial 0.
    EXPECT_THROW(p.setFromTexts("15", "", "30"), EConvertError);
    EXPECT_EQ(p.loadMinutes, 15);
    EXPECT_EQ(p.loadSeconds, 900.0);
    EXPECT_EQ(p.totalMinutes, 0);
    EXPECT_EQ(p.pointMinutes, 0);
}

// Three texts typed over the defaults, then the minutes after limiting and the seconds derived
// from them. The load is held to 1..45, the total to 10..180 and the point to 1..total - 1.
struct LimitCase {
    const char* name;
    const char* load;
    const char* total;
    const char* point;
    std::int32_t loadMinutes, totalMinutes, pointMinutes;
    double loadSeconds;
    std::int32_t endSeconds, pointSeconds;
};

class RunParametersLimited : public ::testing::TestWithParam<LimitCase> {};

TEST_P(RunParametersLimited, LimitsAndDerivesAfterTheDefaults)
{
    const LimitCase& c = GetParam();
    // Starts from the defaults because an empty text keeps the value before it.
    RunParameters p = startUp();
    const LimitedMinutes limited = p.setLimitedFromTexts(c.load, c.total, c.point);
    EXPECT_EQ(limited.loadMinutes, c.loadMinutes);
    EXPECT_EQ(limited.totalMinutes, c.totalMinutes);
    EXPECT_EQ(limited.pointMinutes, c.pointMinutes);
    EXPECT_EQ(p.loadMinutes, c.loadMinutes);
    EXPECT_EQ(p.totalMinutes, c.totalMinutes);
    EXPECT_EQ(p.pointMinutes, c.pointMinutes);
    EXPECT_EQ(p.loadSeconds, c.loadSeconds);
    EXPECT_EQ(p.endSeconds, c.endSeconds);
    EXPECT_EQ(p.pointSeconds, c.pointSeconds);
}

// The point is limited against the total already limited in the same call: with 20 typed for the
// total, a point of 30 becomes 19, or 1140 s. An empty total counts with its kept 45, so a point
// of 50 becomes 44.
INSTANTIATE_TEST_SUITE_P(Cases, RunParametersLimited,
    ::testing::Values(
        LimitCase{"lowerBounds", "0", "5", "0", 1, 10, 1, 60.0, 660, 60},
        LimitCase{"upperBounds", "46", "181", "200", 45, 180, 179, 2700.0, 13500, 10740},
        LimitCase{"pointBelowTotal", "15", "45", "45", 15, 45, 44, 900.0, 3600, 2640},
        LimitCase{"pointAgainstNewTotal", "15", "20", "30", 15, 20, 19, 900.0, 2100, 1140},
        LimitCase{"emptyKeepsPrevious", "", "", "", 15, 45, 30, 900.0, 3600, 1800},
        LimitCase{"emptyTotal", "20", "", "50", 20, 45, 44, 1200.0, 3900, 2640},
        LimitCase{"nineDigits", "999999999", "", "", 45, 45, 30, 2700.0, 5400, 1800},
        LimitCase{"negativePasted", "-5", "-5", "-5", 1, 10, 1, 60.0, 660, 60},
        LimitCase{"leadingZeros", "0015", "045", "030", 15, 45, 30, 900.0, 3600, 1800}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RunParametersLimitedFailure, KeepsTheEarlierConversionUnlimited)
{
    RunParameters p = startUp();
    // Unlike setFromTexts, this call limits and derives only after all three conversions. A
    // failure in the second leaves the load at 100 while its seconds still belong to the earlier
    // 15 minutes.
    EXPECT_THROW(p.setLimitedFromTexts("100", "abc", "5"), EConvertError);
    EXPECT_EQ(p.loadMinutes, 100); // converted, not yet limited
    EXPECT_EQ(p.totalMinutes, 45);
    EXPECT_EQ(p.pointMinutes, 30);
    EXPECT_EQ(p.loadSeconds, 900.0); // nothing derived
    EXPECT_EQ(p.endSeconds, 3600);

    // Empty texts keep the stored minutes, yet these are limited again: the leftover 100 becomes
    // 45, and the end (45 + 45) * 60 = 5400 s.
    const LimitedMinutes limited = p.setLimitedFromTexts("", "", "");
    EXPECT_EQ(limited.loadMinutes, 45);
    EXPECT_EQ(p.loadSeconds, 2700.0);
    EXPECT_EQ(p.endSeconds, 5400);
}

// Compared as bits, since a factor is applied in each 1 ms step, 3.6 million times in a default
// run, and a change in its last place would carry into the samples.
TEST(DecayChain, StepFactorsHaveTheTabledBitPatterns)
{
    EXPECT_EQ(std::bit_cast<std::uint64_t>(DecayChain::stepFactor(DecayChain::poHalfLifeSeconds)),
              0x3FEFFFF82E029C13u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(DecayChain::stepFactor(DecayChain::pbHalfLifeSeconds)),
              0x3FEFFFFF189358BFu);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(DecayChain::stepFactor(DecayChain::biHalfLifeSeconds)),
              0x3FEFFFFEC8553C95u);
}

class DecayRunTest : public ::testing::Test {
protected:
    // Heap-allocated: the samples are 160 kB.
    std::unique_ptr<DecayRun> run = std::make_unique<DecayRun>();

    // Each call begins with fresh default parameters but the same run object, so samples of an
    // earlier call in the test can remain. The half-life is estimated last, from the values around
    // the point that the simulation stored.
    void simulate(const char* load, const char* total, const char* point)
    {
        RunParameters p = startUp();
        p.setLimitedFromTexts(load, total, point);
        run->simulateDecay(p);
        run->estimateHalfLife();
    }
};

TEST_F(DecayRunTest, Defaults)
{
    run->simulateDecay(startUp());
    run->estimateHalfLife();
    EXPECT_EQ(run->lastSampleIndex, 2700.0);
    EXPECT_NEAR(run->betaSamples[0], 3.1425219009e-07, 1e-17);
    EXPECT_NEAR(run->betaPeak, 4.2200316408e-07, 1e-17);
    // The maximum lies 697.76 s after loading, and 698 is the nearest whole second.
    EXPECT_EQ(run->peakSampleIndex(), std::optional<std::size_t>(698));
    EXPECT_NEAR(run->betaSamples[698], 4.2200315842e-07, 1e-17);
    // The peak is taken over every 1 ms step, the samples only once a second, so the highest
    // sample stays just below it.
    EXPECT_LT(run->betaSamples[698], run->betaPeak);
    EXPECT_NEAR(run->betaBefore, 3.6489558985e-07, 1e-17);
    EXPECT_NEAR(run->betaAfter, 3.6474437126e-07, 1e-17);
    EXPECT_EQ(run->betaBefore, run->betaSamples[1799]);
    EXPECT_EQ(run->betaAfter, run->betaSamples[1801]);
    // The two values are 2 s apart: 2 s * ln 2 / ln(before / after), with a ratio of 1.0004146, is
    // 3344.5 s or 55.74 min.
    EXPECT_NEAR(run->halfLifeMinutes, 55.741368, 1e-6);
    EXPECT_EQ(run->halfLifeText('.'), "55.7 min");
    EXPECT_EQ(run->halfLifeText(','), "55,7 min");
}

struct RunCase {
    const char* name;
    const char* load;
    const char* total;
    const char* point;
    double lastSampleIndex;
    // 0 means that the case does not check the peak.
    std::size_t peakSampleIndex;
    double halfLifeMinutes;
    const char* text;
};

class DecayRunCases : public DecayRunTest, public ::testing::WithParamInterface<RunCase> {};

TEST_P(DecayRunCases, GiveTheHalfLifeAndItsText)
{
    const RunCase& c = GetParam();
    simulate(c.load, c.total, c.point);
    EXPECT_EQ(run->lastSampleIndex, c.lastSampleIndex);
    RunParameters p = startUp();
    p.setLimitedFromTexts(c.load, c.total, c.point);
    // The count follows from the parameters alone, so it can be known before a run and must agree
    // with what the run reports.
    EXPECT_EQ(DecayRun::sampleCountFor(p), run->sampleCount());
    if (c.peakSampleIndex != 0) {
        EXPECT_EQ(run->peakSampleIndex(), std::optional<std::size_t>(c.peakSampleIndex));
    }
    EXPECT_NEAR(run->halfLifeMinutes, c.halfLifeMinutes, 1e-6);
    EXPECT_EQ(run->halfLifeText('.'), c.text);
}

// While the activity rises, the logarithm of before / after is negative and so is the half-life,
// which the text refuses. With the maximum at 698 s, a point at 11 minutes (660 s) gives -633, one
// at 12 minutes (720 s) 1166, large because the curve is still almost flat.
INSTANTIATE_TEST_SUITE_P(Cases, DecayRunCases,
    ::testing::Values(
        RunCase{"longest", "45", "180", "120", 10800.0, 316, 30.149510, "30.1 min"},
        RunCase{"longestLatePoint", "45", "180", "179", 10800.0, 316, 28.445178, "28.4 min"},
        RunCase{"stillRising", "1", "10", "9", 600.0, 600, -22.349963, "nicht sinnvoll"},
        RunCase{"stillRisingAtTen", "10", "30", "10", 1800.0, 0, -94.899863, "nicht sinnvoll"},
        RunCase{"justAfterTheMaximum", "15", "45", "12", 2700.0, 698, 1166.387158, "1166.4 min"},
        RunCase{"justBeforeTheMaximum", "15", "45", "11", 2700.0, 698, -632.970865, "nicht sinnvoll"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DecayRunTest, StillRisingEndsOnThePeak)
{
    simulate("1", "10", "9");
    // Exactly equal: in a rising run the highest step is the last one, and that step is also the
    // one sample 600 is taken from.
    EXPECT_EQ(run->betaSamples[600], run->betaPeak);
    EXPECT_GT(run->betaAfter, run->betaBefore);
}

TEST_F(DecayRunTest, RepeatedRunIsBitForBitTheSame)
{
    simulate("20", "100", "50");
    // A copy, because the second run writes into the same object. Equality then also shows that no
    // amounts are carried over from the first.
    const auto first = std::make_unique<DecayRun>(*run);
    simulate("20", "100", "50");
    EXPECT_EQ(run->betaSamples, first->betaSamples);
    EXPECT_EQ(run->halfLifeMinutes, first->halfLifeMinutes);
    EXPECT_EQ(run->betaPeak, first->betaPeak);
}

// The integration step by step as written: the factors evaluated in every
// step, t and the supply formed anew; the library's run must match it bit for bit.
void referenceRun(const RunParameters& p, std::vector<double>& samples, double& peak)
{
    double nPo = 0, nPb = 0, nBi = 0;
    const double stepSeconds = 0.001;
    peak = 0;
    samples.assign(DecayRun::sampleCapacity, 0.0);
    for (std::int32_t i = 0; i < p.endSeconds; ++i) {
        double t = 0, betaStep = 0;
        for (int k = 0; k < 1000; ++k) {
            t = k / 1000.0 + i;
            // The amounts before the step; what decays in it is the difference to the amounts
            // after.
            const double rPo = nPo, rPb = nPb, rBi = nBi;
            nPo = std::pow(2.0, -stepSeconds / 185.88) * nPo;
            nPb = std::pow(2.0, -stepSeconds / 1608.0) * nPb;
            nBi = std::pow(2.0, -stepSeconds / 1194.0) * nBi;
            const double dPo = rPo - nPo, dPb = rPb - nPb, dBi = rBi - nBi;
            // Added after the daughter's own decay, so atoms formed in a step first decay in the
            // next. Another order would change the bits.
            nPb = nPb + dPo;
            nBi = nBi + dPb;
            // Only the decays of Pb-214 and Bi-214 count as beta; Po-218 decays by alpha.
            betaStep = dPb + dBi;
            // The supply comes last and stops at the end of loading. For 90.5 s that is 90,500
            // steps of 0.001 / 90.5, one unit in all.
            if (t < p.loadSeconds)
                nPo = stepSeconds / p.loadSeconds + nPo;
            if (betaStep > peak)
                peak = betaStep;
        }
        // t is now the second's last step, i + 0.999. With a loading of 120 s, second 119 gives
        // -0.001, sample 0, and second 120 gives sample 1. With 90.5 s, second 90 gives 0.499,
        // again sample 0. Seconds further back in the loading give negative indices and are
        // dropped.
        const auto index = static_cast<std::int64_t>(std::nearbyint(t - p.loadSeconds));
        if (index >= 0 && index < static_cast<std::int64_t>(samples.size()))
            samples[static_cast<std::size_t>(index)] = betaStep;
    }
}

TEST_F(DecayRunTest, MatchesTheStepByStepIntegrationBitForBit)
{
    RunParameters whole = startUp();
    whole.setLimitedFromTexts("2", "10", "5");
    RunParameters fractional = whole; // a loading that ends inside a second
    fractional.loadSeconds = 90.5;
    fractional.endSeconds = 700;
    for (const RunParameters& p : {whole, fractional}) {
        std::vector<double> samples;
        double peak = 0;
        referenceRun(p, samples, peak);
        run->simulateDecay(p);
        EXPECT_EQ(run->betaPeak, peak);
        // Compared only up to the run's last sample: beyond it the reference holds zeros, while
        // the run leaves its array as it was.
        const auto last = static_cast<std::size_t>(run->lastSampleIndex);
        for (std::size_t j = 0; j <= last; ++j)
            ASSERT_EQ(run->betaSamples[j], samples[j]) << "sample " << j << " of loading " << p.loadSeconds;
    }
}

TEST_F(DecayRunTest, AShorterRunLeavesTheLaterSamples)
{
    simulate("15", "180", "30");
    const double kept = run->betaSamples[5000];
    // Without a value above 0 here, the comparison at the end could pass on samples that were
    // never written.
    ASSERT_GT(kept, 0.0);
    simulate("15", "45", "30");
    EXPECT_EQ(run->lastSampleIndex, 2700.0);
    EXPECT_EQ(run->betaSamples[5000], kept);
}

TEST_F(DecayRunTest, SamplesBeyondTheCapacityAreNotWritten)
{
    RunParameters p;
    p.setFromTexts("1", "400", "30"); // unlimited: 24000 s after loading
    run->simulateDecay(p);
    // Where the run ends in time, not limited by the array; sampleCount is what bounds an index.
    EXPECT_EQ(run->lastSampleIndex, 24000.0);
    EXPECT_GT(run->betaSamples[20000], 0.0);
    // Whoever reads the samples stops at the capacity.
    EXPECT_EQ(run->sampleCount(), DecayRun::sampleCapacity);
    EXPECT_EQ(DecayRun::sampleCountFor(p), run->sampleCount()); // known before the run
    // A half-life at j needs samples j - 1 and j + 1. For 19999 that reaches sample 20000, the
    // last one kept; 20000 would need one more.
    EXPECT_TRUE(run->apparentHalfLifeAt(19999).has_value());
    EXPECT_FALSE(run->apparentHalfLifeAt(20000).has_value());
    EXPECT_FALSE(run->apparentHalfLifeAt(23000).has_value());
    EXPECT_LT(*run->peakSampleIndex(), DecayRun::sampleCapacity);
}

TEST_F(DecayRunTest, ARunThatEndsDuringTheLoadingHasNoSamples)
{
    // Fills the array first, so that the empty answers below come from the sample count and not
    // from an empty array.
    simulate("15", "45", "30");
    ASSERT_EQ(run->peakSampleIndex(), std::optional<std::size_t>(698));
    RunParameters p;
    p.setFromTexts("20", "-5", "1"); // unlimited: the run ends 300 s before the loading does
    run->simulateDecay(p);
    // The run ends at (20 - 5) * 60 = 900 s, the loading at 1200 s; the negative difference stands
    // for no samples.
    EXPECT_EQ(run->lastSampleIndex, -300.0);
    EXPECT_EQ(run->sampleCount(), 0u);
    EXPECT_EQ(DecayRun::sampleCountFor(p), 0u);
    // Nothing of the earlier run's samples is taken for this one.
    EXPECT_EQ(run->peakSampleIndex(), std::nullopt);
    EXPECT_FALSE(run->apparentHalfLifeAt(1).has_value());
    EXPECT_FALSE(run->apparentHalfLifeAt(1800).has_value());
}

struct HalfLifeRuleCase {
    const char* name;
    double before, after;
    double expected;
};

class HalfLifeRule : public ::testing::TestWithParam<HalfLifeRuleCase> {};

// Zero stands for no value, and halfLifeTextFor turns it into words. Equal values would divide by
// ln 1 = 0, an after of 0 has no ratio, and a negative ratio has no logarithm.
TEST_P(HalfLifeRule, GivesZeroWhereNoValueIsMeaningful)
{
    EXPECT_EQ(halfLifeMinutesFrom(GetParam().before, GetParam().after), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, HalfLifeRule,
    ::testing::Values(
        HalfLifeRuleCase{"equal", 3e-7, 3e-7, 0.0}, HalfLifeRuleCase{"afterZero", 3e-7, 0.0, 0.0},
        HalfLifeRuleCase{"negativeRatio", -3e-7, 3e-7, 0.0},
        HalfLifeRuleCase{"halvedInTwoSeconds", 2.0, 1.0, 2.0 / 60.0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HalfLifeText, BoundsTestTheUnroundedValue)
{
    EXPECT_EQ(halfLifeTextFor(9999.96, '.'), "10000.0 min");
    EXPECT_EQ(halfLifeTextFor(10000.0, '.'), "nicht sinnvoll");
    EXPECT_EQ(halfLifeTextFor(0.0, '.'), "nicht sinnvoll");
    EXPECT_EQ(halfLifeTextFor(-1.0, '.'), "nicht sinnvoll");
    EXPECT_EQ(halfLifeTextFor(0.04, ','), "0,0 min");
}

} // namespace
} // namespace velkora
