// The fit of the chain to a class's measurement: 180 one-minute intervals,
// the loading time unknown (profiled over 1 to 600 minutes and saturation) or
// given, at the counts of a strong and of a weak sample. Each fit computes
// every estimate with its profile interval and both half-lives. The default
// fit of velkora-sim --fit fits both models and compares them; the model of
// all three members alone is measured too.
//
// Each runs once as it is and once after an instruction that leaves the upper
// halves of the vector registers dirty (what the benchmarks' QApplication may
// leave): on processors with a transition penalty the two differ unless the
// fit clears that state on entry.
//
// The fit's exponentials and logarithms are the project's own (fast_math.h);
// the same arguments through the C library's are measured beside them.

#include "fit/chain_fit.h"
#include "fit/members_fit.h"
#include "fit/model_comparison.h"
#include "practice/synthetic_counts.h"

#include "bench/statistics.h"
#include "bench/vector_state.h"
#include "runtime/fast_math.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <optional>
#include <random>
#include <vector>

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

enum class Work { poAlone, allMembers, both };

void fit(benchmark::State& state, double peakCpm, std::optional<double> load, Work work, bool dirty)
{
    const CountSeries data = classMeasurement(peakCpm);
    ChainFitSettings settings;
    settings.pointMinutes = 30.0;
    settings.loadMinutes = load;
    for (auto _ : state) {
        if (dirty)
            velkora::bench::dirtyUpperVectorState();
        switch (work) {
        case Work::poAlone: benchmark::DoNotOptimize(fitChain(data, settings).loadMinutes.high); break;
        case Work::allMembers: benchmark::DoNotOptimize(fitMembers(data, settings).activitiesCpm[0].high); break;
        case Work::both: {
            const ChainFit po = fitChain(data, settings);
            const MembersFit all = fitMembers(data, settings);
            benchmark::DoNotOptimize(compareModels(po, all, settings).pValue);
            break;
        }
        }
    }
}

#define VELKORA_FIT_BENCHMARK(label, name, ...)                                                                    \
    BENCHMARK_CAPTURE(fit, label, __VA_ARGS__, false)                                                              \
        ->Name(name)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", velkora::bench::fastest); \
    BENCHMARK_CAPTURE(fit, label##Dirty, __VA_ARGS__, true)                                                        \
        ->Name(name "/dirty_upper_state")->Unit(benchmark::kMillisecond)->UseRealTime()                           \
        ->ComputeStatistics("min", velkora::bench::fastest)

VELKORA_FIT_BENCHMARK(peak500, "fit/180_intervals_load_unknown/peak_500_cpm", 500.0, std::nullopt, Work::poAlone);
VELKORA_FIT_BENCHMARK(peak80, "fit/180_intervals_load_unknown/peak_80_cpm", 80.0, std::nullopt, Work::poAlone);
VELKORA_FIT_BENCHMARK(peak500LoadGiven, "fit/180_intervals_load_given/peak_500_cpm", 500.0, 20.0, Work::poAlone);
VELKORA_FIT_BENCHMARK(allMembers, "fit/all_members/180_intervals/peak_500_cpm", 500.0, std::nullopt,
                      Work::allMembers);
VELKORA_FIT_BENCHMARK(both, "fit/both_models_compared/180_intervals/peak_500_cpm", 500.0, std::nullopt, Work::both);

// The arguments that the fit gives its functions: ln of expected counts of
// 10 to 1000, e^x and e^x - 1 of -lambda t over three hours.
std::vector<double> arguments(double low, double high)
{
    std::mt19937_64 random(5);
    std::uniform_real_distribution<double> draw(low, high);
    std::vector<double> x(4096);
    for (double& v : x)
        v = draw(random);
    return x;
}

void function(benchmark::State& state, double (*f)(double), double low, double high)
{
    const std::vector<double> x = arguments(low, high);
    for (auto _ : state) {
        double sum = 0.0;
        for (double v : x)
            sum += f(v);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(x.size()));
}

double cLog(double x) { return std::log(x); }
double cExp(double x) { return std::exp(x); }
double cExpm1(double x) { return std::expm1(x); }

// e^x: -lambda_Po t over 3 hours reaches -127.
BENCHMARK_CAPTURE(function, lnProject, fastLn, 10.0, 1000.0)->Name("fit_math/ln/project");
BENCHMARK_CAPTURE(function, lnCLibrary, cLog, 10.0, 1000.0)->Name("fit_math/ln/c_library");
BENCHMARK_CAPTURE(function, expProject, fastExp, -127.0, 0.0)->Name("fit_math/exp/project");
BENCHMARK_CAPTURE(function, expCLibrary, cExp, -127.0, 0.0)->Name("fit_math/exp/c_library");
BENCHMARK_CAPTURE(function, expm1Project, fastExpm1, -0.4, 0.0)->Name("fit_math/expm1/project");
BENCHMARK_CAPTURE(function, expm1CLibrary, cExpm1, -0.4, 0.0)->Name("fit_math/expm1/c_library");
} // namespace
