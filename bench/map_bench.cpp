// The half-life map's runs: every loading time from 1 to 45 minutes at a
// total of 180 minutes, one run after another with simulateDecay, beside the
// many-runs engine on each instruction set, in the same binary.

#include "model/decay_runs.h"
#include "model/halflife_map.h"

#include "bench/statistics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace velkora;

// Times the same set of decay runs in two ways: simulated singly, each followed by its half-life
// estimate, or handed as a whole to simulateDecayRuns with one chosen instruction set. Both ways
// get their parameters from the same builder, so they work on equal input. Parameters and result
// objects are made before the timed loop, and each iteration writes into the same results again.
std::vector<RunParameters> mapRuns()
{
    std::vector<RunParameters> runs;
    // Both ends count: from 1 to 45 this makes 45 runs, the first of them loaded for 1 minute.
    for (int load = HalfLifeMap::firstLoadMinutes; load <= HalfLifeMap::lastLoadMinutes; ++load) {
        RunParameters p;
        p.setDefaults();
        p.setLimitedFromTexts(std::to_string(load), "180", "1");
        runs.push_back(p);
    }
    return runs;
}

void oneAfterAnother(benchmark::State& state)
{
    const std::vector<RunParameters> parameters = mapRuns();
    std::vector<DecayRun> runs(parameters.size());
    for (auto _ : state) {
        for (std::size_t r = 0; r < runs.size(); ++r) {
            runs[r].simulateDecay(parameters[r]);
            runs[r].estimateHalfLife();
        }
        benchmark::DoNotOptimize(runs.back().betaPeak);
    }
}

void manyAtOnce(benchmark::State& state, InstructionSet set)
{
    const auto available = availableInstructionSets();
    // Asked before the engine is called, because an instruction that the processor lacks would end
    // the whole program. The error marks this benchmark alone, and the others still run.
    if (std::find(available.begin(), available.end(), set) == available.end()) {
        state.SkipWithError("not available on this processor");
        return;
    }
    const std::vector<RunParameters> parameters = mapRuns();
    std::vector<DecayRun> runs(parameters.size());
    for (auto _ : state) {
        simulateDecayRuns(parameters, runs, {set, 0, {}});
        benchmark::DoNotOptimize(runs.back().betaPeak);
    }
}

// Wall-clock time, since the library by default goes by the main thread's CPU time, which leaves
// out work done on other threads.
BENCHMARK(oneAfterAnother)->Name("map/45_runs_one_after_another_total_180")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->ComputeStatistics("min", velkora::bench::fastest);
BENCHMARK_CAPTURE(manyAtOnce, portable, InstructionSet::portable)
    ->Name("map/45_runs_at_once_total_180/portable")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->ComputeStatistics("min", velkora::bench::fastest);
BENCHMARK_CAPTURE(manyAtOnce, avx2, InstructionSet::avx2)
    ->Name("map/45_runs_at_once_total_180/avx2")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->ComputeStatistics("min", velkora::bench::fastest);
BENCHMARK_CAPTURE(manyAtOnce, avx512, InstructionSet::avx512)
    ->Name("map/45_runs_at_once_total_180/avx512")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->ComputeStatistics("min", velkora::bench::fastest);

} // namespace
