// The module of the page's map workers: each computes its share of the 45
// runs of the half-life map with the many-runs engine on its one thread, in
// the SIMD lanes that this build of the module has, and hands back its rows.

#include "model/decay_runs.h"
#include "model/halflife_map.h"
#include "runtime/floating_point.h"
#include "web/map_rows.h"

#include <emscripten/emscripten.h>

#include <memory>
#include <vector>

namespace {

// Posts the share done to the worker's script, which shows it on the page.
EM_JS(void, reportMapProgress, (double share), {
    if (Module.onMapProgress)
        Module.onMapProgress(share);
});

std::vector<double> block;

} // namespace

extern "C" {

// The rows of the loading times first, first + step, ... up to 45 minutes at
// this total time: the address of their block (see map_rows.h), whose length
// in doubles velkora_map_rows_length gives.
EMSCRIPTEN_KEEPALIVE const double* velkora_map_rows(int totalMinutes, int firstLoad, int loadStep)
{
    using namespace velkora;
    setFloatingPointEnvironment();
    std::vector<RunParameters> parameters;
    for (int load = firstLoad; load <= HalfLifeMap::lastLoadMinutes; load += loadStep > 0 ? loadStep : 1)
        parameters.push_back(HalfLifeMap::runParameters(load, totalMinutes));
    const auto runs = std::make_unique<DecayRun[]>(parameters.size());
    ManyRunsOptions options;
    options.threads = 1; // a worker of its own for each core
    options.progress = [](double share) { reportMapProgress(share); };
    simulateDecayRuns(parameters, std::span<DecayRun>(runs.get(), parameters.size()), options);
    std::vector<HalfLifeMap::Row> rows;
    for (std::size_t r = 0; r < parameters.size(); ++r)
        rows.push_back(HalfLifeMap::rowOf(parameters[r], runs[r]));
    const std::size_t columns = parameters.empty() ? 0 : static_cast<std::size_t>(parameters.front().totalMinutes) + 1;
    block = web::encodeMapRows(rows, columns);
    return block.data();
}

EMSCRIPTEN_KEEPALIVE int velkora_map_rows_length() { return static_cast<int>(block.size()); }

// A few short runs in the same kernel, with as many vectors interleaved as
// the share will have (two groups of them), while the worker waits for it:
// a browser starts a module in its baseline compiler and compiles the
// functions that turn out hot again, optimised, in the background; by the
// time the share comes, the kernel runs in its optimised code. Nothing of
// these runs is kept.
EMSCRIPTEN_KEEPALIVE void velkora_map_prepare()
{
    using namespace velkora;
    setFloatingPointEnvironment();
    const std::vector<RunParameters> parameters(8, HalfLifeMap::runParameters(2, RunParameters::minTotalMinutes));
    const auto runs = std::make_unique<DecayRun[]>(parameters.size());
    ManyRunsOptions options;
    options.threads = 1;
    simulateDecayRuns(parameters, std::span<DecayRun>(runs.get(), parameters.size()), options);
}

// Whether this build computes in WebAssembly's SIMD lanes.
EMSCRIPTEN_KEEPALIVE int velkora_map_simd()
{
#if defined(__wasm_simd128__)
    return 1;
#else
    return 0;
#endif
}

} // extern "C"
