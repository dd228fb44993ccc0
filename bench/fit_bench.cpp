// The fit of the chain to a class's measurement: 180 one-minute intervals,
// the loading time unknown (profiled over 1 to 45 minutes) or given, at the
// counts of a strong and of a weak sample. Each fit computes every estimate
// with its profile interval and both half-lives.

#include "analysis/chain_fit.h"
#include "analysis/synthetic_counts.h"

#include "bench/statistics.h"

#include <benchmark/benchmark.h>

#include <optional>

namespace {

using namespace velkora;

CountSeries classMeasurement(double peakCpm)
{
    SyntheticCountsSettings s;
    s.loadMinutes = 20.0;
    s.totalMinutes = 180.0;
    s.peakCpm = peakCpm;
    s.backgroundCpm = 15.0;
    s.seed = 2;
    return syntheticCounts(s);
}

void fit(benchmark::State& state, double peakCpm, std::optional<double> load)
{
    const CountSeries data = classMeasurement(peakCpm);
    ChainFitSettings settings;
    settings.pointMinutes = 30.0;
    settings.loadMinutes = load;
    for (auto _ : state) {
        const ChainFit result = fitChain(data, settings);
        benchmark::DoNotOptimize(result.loadMinutes.high);
    }
}

BENCHMARK_CAPTURE(fit, peak500, 500.0, std::nullopt)
    ->Name("fit/180_intervals_load_unknown/peak_500_cpm")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->ComputeStatistics("min", velkora::bench::fastest);
BENCHMARK_CAPTURE(fit, peak80, 80.0, std::nullopt)
    ->Name("fit/180_intervals_load_unknown/peak_80_cpm")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->ComputeStatistics("min", velkora::bench::fastest);
BENCHMARK_CAPTURE(fit, peak500LoadGiven, 500.0, 20.0)
    ->Name("fit/180_intervals_load_given/peak_500_cpm")->Unit(benchmark::kMillisecond)->UseRealTime()
    ->ComputeStatistics("min", velkora::bench::fastest);

} // namespace
