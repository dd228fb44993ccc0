#pragma once
// Runs cost milliseconds, the tests that read them far less: each set of
// inputs is simulated once for the whole test program.

#include "model/decay_run.h"
#include "model/run_parameters.h"

#include <map>
#include <memory>
#include <tuple>

namespace velkora::testing {

inline const DecayRun& cachedRun(const RunParameters& p)
{
    static std::map<std::tuple<int, int, int>, std::unique_ptr<DecayRun>> runs;
    auto& run = runs[{p.loadMinutes, p.totalMinutes, p.pointMinutes}];
    if (!run) {
        run = std::make_unique<DecayRun>();
        run->simulateDecay(p);
        run->estimateHalfLife();
    }
    return *run;
}

} // namespace velkora::testing
