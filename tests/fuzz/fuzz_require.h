#pragma once
// A fuzz target's check: a broken promise ends the run, and libFuzzer keeps the input.

#include <cstdlib>

namespace velkora::fuzz {

inline void require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace velkora::fuzz
