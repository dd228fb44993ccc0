// The module of the page's map workers: each computes its share of the 45
// runs of the half-life map with the many-runs engine on its one thread, in
// the SIMD lanes that this build of the module has, and hands back its rows.

#include "model/decay_runs.h"
#include "model/halflife_map.h"
#include "runtime/floating_point.h"
#include "web/entry_points.h"
#include "web/map_rows.h"

#include <emscripten/emscripten.h>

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
    ManyRunsOptions options;
    options.threads = 1; // a worker of its own for each core: the engine runs its groups in place
    options.progress = reportMapProgress;
    const auto rows = HalfLifeMap::rowsFor(firstLoad, loadStep, totalMinutes, options);
    block = web::encodeMapRows(rows, rows.empty() ? 0 : rows.front().rates.size());
    return block.data();
}

EMSCRIPTEN_KEEPALIVE int velkora_map_rows_length() { return static_cast<int>(block.size()); }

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
