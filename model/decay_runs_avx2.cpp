// The many-runs kernel for the avx2 instruction set: 4 lanes per vector.
// Only an x86-64 processor runs it: elsewhere (WebAssembly, ARM) it is not built in.
#if defined(__x86_64__)

#define VELKORA_KERNEL_NAMESPACE avx2_kernel
#include "model/decay_runs_kernel.h"

namespace velkora {

void integrateGroup_avx2(const LaneGroup& group, int vectors)
{
    switch (vectors) {
    case 1: avx2_kernel::integrateGroup<4, 1>(group); break;
    case 2: avx2_kernel::integrateGroup<4, 2>(group); break;
    default: avx2_kernel::integrateGroup<4, 3>(group); break;
    }
}

} // namespace velkora

#endif
