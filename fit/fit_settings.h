#pragma once
// What a fit of the chain is asked to do, and the ranges it searches: the
// settings of a fit, and the fit's own loading times and delays.

#include "fit/fit_estimates.h"

#include <cstdint>
#include <optional>

namespace velkora {

// A background measurement: counts over minutes.
struct BackgroundCount {
    double counts = 0.0;
    double minutes = 0.0;
};

struct ChainFitSettings {
    std::optional<double> loadMinutes; // given: not fitted; +infinity: saturated
    double delayMinutes = 0.0;         // from the end of loading to the start of counting, where given
    bool fitDelay = false;             // fitted over FitDelayRange instead
    std::optional<BackgroundCount> background;
    double deadTimeSeconds = 0.0;
    double pointMinutes = 30.0;
    std::uint64_t bootstrapSeed = 1;
    int bootstrapReplicas = 200;
    // Profile intervals and the half-lives; off for the bootstrap's refits.
    bool intervals = true;
};

// The loading times in minutes that the fit considers, for a given one too:
// the fit's own range, which need not be the window's. Beyond its end the
// chain is saturated (in equilibrium with its supply to 2^-22), and +infinity,
// the saturated chain itself, is a loading time of its own.
struct FitLoadRange {
    static constexpr double minMinutes = 1.0;
    static constexpr double maxMinutes = 600.0;

    static constexpr bool holds(double minutes)
    {
        return (minutes >= minMinutes && minutes <= maxMinutes) || minutes == unbounded;
    }
};

// The delays before counting, in minutes, over which a delay is fitted.
struct FitDelayRange {
    static constexpr double minMinutes = 0.0;
    static constexpr double maxMinutes = 30.0;
    // A delay that is given, not fitted, may be longer: the longest before counting.
    static constexpr double maxGivenMinutes = 60.0;
};

} // namespace velkora
