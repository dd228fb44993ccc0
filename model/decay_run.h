#pragma once
// One simulation run of the chain Po-218 -> Pb-214 -> Bi-214 in steps of 1 ms,
// with Po-218 supplied at the rate 1 / loadSeconds while t < loadSeconds.
//
// Per step, with f = 2^(-0.001 / half-life) of each member:
//   Po' = fPo Po,  Pb' = fPb Pb + (Po - Po'),  Bi' = fBi Bi + (Pb - fPb Pb)
//   beta = (Pb - fPb Pb) + (Bi - fBi Bi)
//   Po' += 0.001 / loadSeconds while loading (after the decay of the step)
// The beta count of the last step of every whole second after loading is kept.
//
// Half-life at the time point from the samples 1 s before and 1 s after it:
//   T = (ln 4 / ln(before / after)) / 60   minutes

#include "model/run_parameters.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace velkora {

struct DecayChain {
    static constexpr double poHalfLifeSeconds = 185.88;
    static constexpr double pbHalfLifeSeconds = 1608.0;
    static constexpr double biHalfLifeSeconds = 1194.0;
    static constexpr double stepSeconds = 0.001;

    // 2^(-stepSeconds / halfLife), evaluated as e^(exponent * ln 2).
    static double stepFactor(double halfLifeSeconds);

    // k / 1000.0 for the thousand steps of a second, exactly as the division gives it.
    static constexpr std::array<double, 1000> stepFractions = [] {
        std::array<double, 1000> fractions{};
        for (int k = 0; k < 1000; ++k)
            fractions[static_cast<std::size_t>(k)] = static_cast<double>(k) / 1000.0;
        return fractions;
    }();
};

struct DecayRun {
    static constexpr std::size_t sampleCapacity = 20001;

    std::array<double, sampleCapacity> betaSamples{};
    double betaPeak = 0.0;
    double betaBefore = 0.0;
    double betaAfter = 0.0;
    double lastSampleIndex = 0.0;
    double halfLifeMinutes = 0.0;

    // Integrates from 0 to endSeconds and writes betaSamples[0 .. lastSampleIndex],
    // betaPeak, betaBefore, betaAfter and lastSampleIndex. Samples beyond the
    // capacity are not kept. Allocates nothing.
    void simulateDecay(const RunParameters& parameters);

    // A second's last beta count, at sampleIndex seconds after loading: kept
    // as its sample within the capacity, and as the count before or after the
    // time point where it is one of those. The bookkeeping of every integration.
    void keepSecond(std::int32_t sampleIndex, std::int32_t pointSeconds, double betaStep)
    {
        if (sampleIndex >= 0 && static_cast<std::size_t>(sampleIndex) < sampleCapacity)
            betaSamples[static_cast<std::size_t>(sampleIndex)] = betaStep;
        if (sampleIndex == pointSeconds - 1)
            betaBefore = betaStep;
        if (sampleIndex == pointSeconds + 1)
            betaAfter = betaStep;
    }

    // How many samples the last run left: 0 .. lastSampleIndex within the
    // capacity. A run that ended before its loading did (lastSampleIndex < 0)
    // left none; what an earlier run wrote does not count.
    std::size_t sampleCount() const;

    // The sampleCount() that simulateDecay(parameters) will leave, known
    // before the run: the index of its last second's last step, as the
    // integration forms it, within the capacity.
    static std::size_t sampleCountFor(const RunParameters& parameters);

    // Index of the largest of the samples 0 .. lastSampleIndex, the first on
    // ties; none where the run left no samples.
    std::optional<std::size_t> peakSampleIndex() const;

    // The half-life rule at sample j, from the samples j - 1 and j + 1, where it
    // gives a meaningful value; none at the first and last sample, nor outside
    // the run's samples.
    std::optional<double> apparentHalfLifeAt(std::size_t j) const;

    // Writes halfLifeMinutes: 0 where no meaningful value can be formed (equal
    // samples, betaAfter 0, a ratio that is not positive or rounds to exactly 1).
    void estimateHalfLife();

    // "<value> min" for 0 < halfLifeMinutes < 10000, otherwise "nicht sinnvoll".
    std::string halfLifeText(char separator) const;
    std::string halfLifeText() const;
};

// The half-life rule on its own: minutes from two beta counts two seconds apart.
double halfLifeMinutesFrom(double betaBefore, double betaAfter);

// Whether a half-life is shown as a value: 0 < minutes < 10000.
bool isMeaningfulHalfLife(double halfLifeMinutes);

// The display rule on its own.
std::string halfLifeTextFor(double halfLifeMinutes, char separator);

} // namespace velkora
