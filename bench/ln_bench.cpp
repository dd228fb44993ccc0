// The program's correctly rounded ln over the ratios that the half-life
// takes the logarithm of, beside its exact path alone and the C library's
// log (which is not correctly rounded), on the same arguments in one run.

#include "runtime/correctly_rounded_ln.h"
#include "runtime/exact_ln.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace velkora;

// Ratios of two beta counts a second apart, 1 to 1.0137, and the map's half-lives, 10 to 10000 minutes.
const std::vector<double>& arguments()
{
    static const std::vector<double> xs = [] {
        std::mt19937_64 random(7);
        std::vector<double> v;
        for (int i = 0; i < 4096; ++i) {
            const double u = std::ldexp(static_cast<double>(random() >> 11), -53);
            v.push_back(i % 2 ? 1.0 + 0.0137 * u : 10.0 + 9990.0 * u);
        }
        return v;
    }();
    return xs;
}

template <double (*ln)(double)>
void lnOverArguments(benchmark::State& state)
{
    const std::vector<double>& xs = arguments();
    for (auto _ : state) {
        double sum = 0.0;
        for (const double x : xs)
            sum += ln(x);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * xs.size()));
}

double libraryLog(double x) { return std::log(x); }

BENCHMARK(lnOverArguments<correctlyRoundedLn>)->Name("ln/correctly_rounded");
BENCHMARK(lnOverArguments<exactLn>)->Name("ln/exact_path_alone");
BENCHMARK(lnOverArguments<libraryLog>)->Name("ln/c_library_log");

} // namespace
