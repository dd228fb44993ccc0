#pragma once
// Random counts that come out the same on every platform: a xoshiro256**
// generator seeded through SplitMix64, and a Poisson sampler built on it that
// uses only the portable e^x and ln x. The same seed gives the same counts in
// every build, which no standard library's distributions promise.
//
// The sampler draws by inversion (sequential search from e^-mean) for
// means below 10, and by Hoermann's transformed rejection with squeeze (PTRS,
// 1993) from 10 on.

#include <array>
#include <cstdint>

namespace velkora {

class CountsGenerator {
public:
    explicit CountsGenerator(std::uint64_t seed);

    std::uint64_t next();

    // Uniform in the open interval (0, 1), on the grid of 2^-53.
    double uniform();

    // A Poisson count of the given mean (finite, >= 0).
    std::int64_t poisson(double mean);

private:
    std::int64_t poissonByInversion(double mean);
    std::int64_t poissonByRejection(double mean);

    std::array<std::uint64_t, 4> state_{};
};

} // namespace velkora
