/*
 * Lists the vector instruction sets this processor can run, from narrow to wide, and takes the
 * last one as the best.
 */
#include "model/instruction_set.h"

namespace velkora {

std::string_view nameOf(InstructionSet set)
{
    switch (set) {
    case InstructionSet::portable: return "portable";
    case InstructionSet::avx2: return "avx2";
    case InstructionSet::avx512: return "avx512";
    }
    return "?";
}

std::vector<InstructionSet> availableInstructionSets()
{
    std::vector<InstructionSet> sets{InstructionSet::portable};
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2"))
        sets.push_back(InstructionSet::avx2);
    if (__builtin_cpu_supports("avx512f"))
        sets.push_back(InstructionSet::avx512);
#endif
    return sets;
}

InstructionSet bestInstructionSet()
{
    // The list holds at least the portable set, so back() has an element, and the order of the
    // pushes makes it the widest.
    static const InstructionSet best = availableInstructionSets().back();
    return best;
}

void clearUpperVectorState()
{
#if defined(__x86_64__)
    // vzeroupper is itself an AVX instruction and would fault on a processor without AVX.
    static const bool hasAvx = __builtin_cpu_supports("avx");
    if (hasAvx)
        asm volatile("vzeroupper" ::: "memory");
#endif
}

} // namespace velkora
