#pragma once
// The vector instruction sets the many-runs engine has kernels for, chosen at
// run time. Every one computes the same bits: each lane does the scalar
// operations in the scalar order, and nothing is fused.

#include <string_view>
#include <vector>

namespace velkora {

enum class InstructionSet {
    portable, // two lanes, in the base instruction set of the machine (SSE2 on x86-64)
    avx2,     // four lanes
    avx512,   // eight lanes
};

std::string_view nameOf(InstructionSet set);

// Those this processor can run, the portable one first, the widest last.
std::vector<InstructionSet> availableInstructionSets();

// The widest available one.
InstructionSet bestInstructionSet();

// Before scalar SSE code: a processor with AVX leaves the upper halves of its
// vector registers in whatever state the code before left them (a library's
// wide vector code, the toolkit's raster code), and then makes every scalar
// SSE operation pay for them. Clearing them costs one instruction.
void clearUpperVectorState();

} // namespace velkora
