#pragma once
// This machine shares its cores: a run is slowed now and then by others, never
// sped up. Beside the mean and the median, each benchmark reports the fastest
// repetition, the least disturbed one.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace velkora::bench {

inline double fastest(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

} // namespace velkora::bench
