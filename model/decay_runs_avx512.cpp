// The many-runs kernel for the avx512 instruction set: 8 lanes per vector.
// Only an x86-64 processor runs it: elsewhere (WebAssembly, ARM) it is not built in.
#if defined(__x86_64__)

#define VELKORA_KERNEL_NAMESPACE avx512_kernel
#include "model/decay_runs_kernel.h"

namespace velkora {

void integrateGroup_avx512(const LaneGroup& group, int vectors)
{
    switch (vectors) {
    case 1: avx512_kernel::integrateGroup<8, 1>(group); break;
    case 2: avx512_kernel::integrateGroup<8, 2>(group); break;
    default: avx512_kernel::integrateGroup<8, 3>(group); break;
    }
}

} // namespace velkora

#endif
