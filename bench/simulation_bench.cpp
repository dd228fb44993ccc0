// The integration against the latency floor of its arithmetic: the same three
// dependent multiply-and-subtract chains per step without any bookkeeping.

#include "model/decay_run.h"
#include "model/run_parameters.h"

#include "bench/statistics.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace velkora;

// Measures the cost per step of simulateDecay and, for the same parameters, of a bare loop that
// does only the chain's arithmetic. Both report seconds per step under one counter name, so the
// two can be compared directly whatever the length of the run. The bare loop takes its factors
// from DecayChain and its step count from the parameters' endSeconds.
RunParameters limited(const char* load, const char* total, const char* point)
{
    RunParameters p;
    p.setDefaults();
    p.setLimitedFromTexts(load, total, point);
    return p;
}

void simulate(benchmark::State& state, const RunParameters& p)
{
    auto run = std::make_unique<DecayRun>();
    for (auto _ : state) {
        run->simulateDecay(p);
        benchmark::DoNotOptimize(run->betaPeak);
    }
    // A rate divides the total of steps by the elapsed time, and the inversion turns that into
    // seconds per step: 3,600,000 steps in 3.6 ms give 1e-9, printed as 1n.
    state.counters["ns/step"] = benchmark::Counter(
        static_cast<double>(p.endSeconds) * 1000.0 * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void latencyFloor(benchmark::State& state, const RunParameters& p)
{
    const double factorPo = DecayChain::stepFactor(DecayChain::poHalfLifeSeconds);
    const double factorPb = DecayChain::stepFactor(DecayChain::pbHalfLifeSeconds);
    const double factorBi = DecayChain::stepFactor(DecayChain::biHalfLifeSeconds);
    const long steps = static_cast<long>(p.endSeconds) * 1000;
    for (auto _ : state) {
        // Set anew in each iteration, so that all iterations do the same arithmetic.
        double nPo = 1.0, nPb = 0.5, nBi = 0.25;
        for (long s = 0; s < steps; ++s) {
            // Kept because the products below overwrite them, while the gains need the
            // differences. Each step starts from the previous one's results, so steps cannot
            // overlap freely and latency sets the pace.
            const double oldPo = nPo, oldPb = nPb;
            nPo = factorPo * nPo;
            nPb = factorPb * nPb;
            nBi = factorBi * nBi;
            nPb = nPb + (oldPo - nPo);
            nBi = nBi + (oldPb - nPb);
        }
        // The sum uses all three values; without a use the compiler could drop the loop.
        benchmark::DoNotOptimize(nPo + nPb + nBi);
    }
    state.counters["ns/step"] = benchmark::Counter(
        static_cast<double>(steps) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// At namespace scope because the lambda that BENCHMARK_CAPTURE makes captures nothing and can name
// only such objects.
const RunParameters defaults = limited("15", "45", "30");
const RunParameters longest = limited("45", "180", "120");

BENCHMARK_CAPTURE(simulate, defaults_15_45_30, defaults)->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", velkora::bench::fastest);
BENCHMARK_CAPTURE(latencyFloor, defaults_15_45_30, defaults)->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", velkora::bench::fastest);
BENCHMARK_CAPTURE(simulate, longest_45_180_120, longest)->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", velkora::bench::fastest);
BENCHMARK_CAPTURE(latencyFloor, longest_45_180_120, longest)->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", velkora::bench::fastest);

} // namespace
