/*
 * Draws random numbers from four words of state that the seed fills. Every uniform and Poisson
 * draw advances that same state, so results depend on the order of calls as well as on the seed. A
 * Poisson count uses no uniform for mean 0, one for a mean below 10, and two per trial from 10 on.
 */
#include "statistics/counts_generator.h"

#include "runtime/portable_math.h"

#include <cassert>
#include <cmath>

namespace velkora {

namespace {

// Needs 0 < k < 64: a shift by 64 would be undefined.
std::uint64_t rotateLeft(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }

std::uint64_t splitMix64(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

} // namespace

CountsGenerator::CountsGenerator(std::uint64_t seed)
{
    // Each call advances the local seed, so the four words differ and cannot all be zero, a state
    // the generator would never leave.
    for (auto& word : state_)
        word = splitMix64(seed);
}

std::uint64_t CountsGenerator::next()
{
    const std::uint64_t result = rotateLeft(state_[1] * 5, 7) * 9;
    const std::uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = rotateLeft(state_[3], 45);
    return result;
}

double CountsGenerator::uniform()
{
    return (static_cast<double>(next() >> 11) + 0.5) * 0x1.0p-53;
}

std::int64_t CountsGenerator::poisson(double mean)
{
    assert(mean >= 0.0 && std::isfinite(mean));
    if (mean == 0.0)
        return 0;
    return mean < 10.0 ? poissonByInversion(mean) : poissonByRejection(mean);
}

std::int64_t CountsGenerator::poissonByInversion(double mean)
{
    const double u = uniform();
    double probability = portableExp(-mean);
    double cumulative = probability;
    std::int64_t k = 0;
    // The tail beyond 200 has a probability far below 2^-53 for means under 10.
    while (u > cumulative && k < 200) {
        ++k;
        // P(k) = P(k - 1) * mean / k. For mean 2 and u = 0.5 the sums run 0.135, 0.406, 0.677, so
        // the count is 2.
        probability = probability * mean / static_cast<double>(k);
        cumulative += probability;
    }
    return k;
}

std::int64_t CountsGenerator::poissonByRejection(double mean)
{
    const double lnMean = portableLn(mean);
    // IEEE 754 fixes the rounding of a square root, so std::sqrt does not break the portability.
    // For means from 10 on b is above 8.9, which keeps both denominators below positive.
    const double b = 0.931 + 2.53 * std::sqrt(mean);
    const double a = -0.059 + 0.02483 * b;
    const double inverseAlpha = 1.1239 + 1.1328 / (b - 3.4);
    const double vr = 0.9277 - 3.6224 / (b - 2.0);
    for (;;) {
        const double u = uniform() - 0.5;
        const double v = uniform();
        const double us = 0.5 - std::fabs(u);
        const double k = std::floor((2.0 * a / us + b) * u + mean + 0.43);
        // The quick acceptance: most of the work of a trial lies in the logarithms further down,
        // which this spares.
        if (us >= 0.07 && v <= vr)
            return static_cast<std::int64_t>(k);
        // A negative k must go before the log factorial, which is defined from 0 on.
        if (k < 0.0 || (us < 0.013 && v > us))
            continue;
        const double lhs = portableLn(v) + portableLn(inverseAlpha) - portableLn(a / (us * us) + b);
        // The logarithm of the Poisson probability of k, e^-mean mean^k / k!.
        const double rhs = -mean + k * lnMean - portableLogFactorial(static_cast<long long>(k));
        if (lhs <= rhs)
            return static_cast<std::int64_t>(k);
    }
}

} // namespace velkora
