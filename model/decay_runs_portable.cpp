// The many-runs kernel for the portable instruction set: 2 lanes per vector.
#define VELKORA_KERNEL_NAMESPACE portable_kernel
#include "model/decay_runs_kernel.h"

namespace velkora {

void integrateGroup_portable(const LaneGroup& group, int vectors)
{
    switch (vectors) {
    case 1: portable_kernel::integrateGroup<2, 1>(group); break;
    case 2: portable_kernel::integrateGroup<2, 2>(group); break;
    case 3: portable_kernel::integrateGroup<2, 3>(group); break;
    default: portable_kernel::integrateGroup<2, 4>(group); break;
    }
}

} // namespace velkora
