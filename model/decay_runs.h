#pragma once
// Many runs at once, each exactly as it would be alone.
//
// The runs are independent, so they are spread over what the machine offers:
// SIMD lanes (a run per lane, in vectors of 2, 4 or 8 doubles after the
// instruction set found at run time), several vectors interleaved in one loop
// so that their dependent chains overlap, and one thread per core. A lane does
// each multiply, add and subtract of the scalar integration in its order;
// nothing is fused, so every lane rounds exactly as the scalar code does.

#include "model/decay_run.h"
#include "model/instruction_set.h"
#include "model/run_parameters.h"

#include <functional>
#include <optional>
#include <span>

namespace velkora {

struct ManyRunsOptions {
    // The kernel to use; the widest available one when not given.
    std::optional<InstructionSet> instructionSet;
    // Worker threads; one per core when 0.
    unsigned threads = 0;
    // Called now and then from the calling thread with the share done, 0 to 1.
    std::function<void(double)> progress;
};

// runs[i] becomes what runs[i].simulateDecay(parameters[i]) followed by
// estimateHalfLife() makes of it, bit for bit: the samples 0 .. lastSampleIndex,
// betaPeak, betaBefore, betaAfter, lastSampleIndex and halfLifeMinutes; what
// simulateDecay leaves alone stays alone. The spans have the same length.
// An instruction set that the processor lacks throws std::invalid_argument.
void simulateDecayRuns(std::span<const RunParameters> parameters, std::span<DecayRun> runs,
                       const ManyRunsOptions& options = {});

} // namespace velkora
