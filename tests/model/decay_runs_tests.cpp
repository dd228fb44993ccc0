// Many runs at once against each run alone: every instruction set, every
// thread count, the same bits.

#include "model/decay_runs.h"
#include "runtime/errors.h"

#include "tests/model/run_cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velkora {
namespace {

RunParameters limited(int load, int total, int point)
{
    RunParameters p;
    p.setFromTexts("15", "45", "30");
    p.setLimitedFromTexts(std::to_string(load), std::to_string(total), std::to_string(point));
    return p;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each run alone, made once for all the tests.
const DecayRun& aloneRun(const RunParameters& p) { return testing::cachedRun(p); }

void expectSameRun(const DecayRun& together, const DecayRun& alone, const std::string& what)
{
    ASSERT_TRUE(sameBits(together.lastSampleIndex, alone.lastSampleIndex)) << what;
    EXPECT_TRUE(sameBits(together.betaPeak, alone.betaPeak)) << what;
    EXPECT_TRUE(sameBits(together.betaBefore, alone.betaBefore)) << what;
    EXPECT_TRUE(sameBits(together.betaAfter, alone.betaAfter)) << what;
    EXPECT_TRUE(sameBits(together.halfLifeMinutes, alone.halfLifeMinutes)) << what;
    // Every entry: those the run wrote and those it left alone.
    EXPECT_EQ(std::memcmp(together.betaSamples.data(), alone.betaSamples.data(), sizeof alone.betaSamples), 0)
        << what;
}

struct SetCase {
    const char* name;
    std::vector<int> loads;
    int total;
};

class ManyRuns : public ::testing::TestWithParam<SetCase> {};

TEST_P(ManyRuns, EqualEachRunAloneOnEveryInstructionSet)
{
    const SetCase& c = GetParam();
    std::vector<RunParameters> parameters;
    for (const int load : c.loads)
        parameters.push_back(limited(load, c.total, load % 7 + 1));
    for (const InstructionSet set : availableInstructionSets()) {
        for (const unsigned threads : {1u, 3u}) {
            std::vector<DecayRun> runs(parameters.size());
            simulateDecayRuns(parameters, runs, {set, threads, {}});
            for (std::size_t r = 0; r < runs.size(); ++r)
                expectSameRun(runs[r], aloneRun(parameters[r]),
                              std::string(nameOf(set)) + ", " + std::to_string(threads) + " threads, load " +
                                  std::to_string(c.loads[r]));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sets, ManyRuns,
    ::testing::Values(
        // Loadings ending at different steps of one vector, an odd count that leaves lanes empty.
        SetCase{"shortTotal", {1, 2, 3, 15, 30, 44, 45}, 10},
        SetCase{"longestTotal", {45, 1, 20}, 180},
        SetCase{"oneRun", {15}, 45},
        SetCase{"manyOfOneLength", {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 12}),
    [](const auto& info) { return std::string(info.param.name); });

// As simulateDecay does, a run leaves the samples above its end and, where
// the time point lies outside it, the samples around the point as they were.
TEST(ManyRunsState, LeaveWhatARunLeavesAlone)
{
    RunParameters longer = limited(15, 180, 30);
    RunParameters unlimited;
    unlimited.setFromTexts("20", "-5", "1"); // ends before its loading does: no samples
    for (const InstructionSet set : availableInstructionSets()) {
        std::vector<DecayRun> runs(2);
        simulateDecayRuns(std::vector<RunParameters>{longer, longer}, runs, {set, 1, {}});
        const DecayRun earlier = runs[0];
        simulateDecayRuns(std::vector<RunParameters>{limited(15, 45, 30), unlimited}, runs, {set, 1, {}});
        DecayRun expected = earlier;
        expected.simulateDecay(limited(15, 45, 30));
        expected.estimateHalfLife();
        expectSameRun(runs[0], expected, std::string(nameOf(set)));
        DecayRun none = earlier;
        none.simulateDecay(unlimited);
        none.estimateHalfLife();
        expectSameRun(runs[1], none, std::string(nameOf(set)) + ", no samples");
        EXPECT_EQ(runs[1].lastSampleIndex, -300.0);
    }
}

TEST(ManyRunsFailures, RefuseWhatTheyCannotDo)
{
    std::vector<DecayRun> runs(1);
    const std::vector<RunParameters> two{limited(1, 10, 1), limited(2, 10, 1)};
    EXPECT_THROW(simulateDecayRuns(two, runs), std::invalid_argument);
    RunParameters unloaded; // loadSeconds 0: the supply divides by it
    EXPECT_THROW(simulateDecayRuns(std::vector<RunParameters>{unloaded}, runs), EZeroDivide);
}

} // namespace
} // namespace velkora
