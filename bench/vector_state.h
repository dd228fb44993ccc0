#pragma once
// Leaves the upper halves of the vector registers dirty, as a toolkit's wide
// vector code before may (one 256-bit instruction, where the processor has
// AVX): on processors with a transition penalty, scalar SSE code after it is
// slowed unless it clears them first.

namespace velkora::bench {

inline void dirtyUpperVectorState()
{
#if defined(__x86_64__)
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx2)
        asm volatile("vpcmpeqd %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");
    else if (hasAvx)
        asm volatile("vcmpps $0, %%ymm1, %%ymm1, %%ymm1" ::: "xmm1");
#endif
}

} // namespace velkora::bench
