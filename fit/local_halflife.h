#pragma once
// The half-life that the data themselves give around a time point, with the
// background taken off: over the intervals whose middles lie within
// `windowMinutes` of the point, the counts are fitted by
//   mu_i = B d_i + C int_{t0_i}^{t1_i} e^{-k (t - point)} dt
// with B held at the background of the chain fit, C and k free. k comes with
// its profile-likelihood interval (2 Delta NLL = 1, C profiled), and the
// half-life is ln 2 / k. A k at or below 0 means the activity still rises.

#include "measurement/count_interval.h"

#include <optional>

namespace velkora {

struct LocalDecay {
    double rate = 0.0; // k per minute
    double low = 0.0;
    double high = 0.0;
    std::size_t intervals = 0;
    bool lowReachedSearchLimit = false;
    bool highReachedSearchLimit = false;
};

inline constexpr double localHalfLifeWindowMinutes = 10.0;

// None where fewer than three intervals lie in the window.
std::optional<LocalDecay> localDecayAround(const CountSeries& data, double pointMinutes, double backgroundCpm,
                                           double windowMinutes = localHalfLifeWindowMinutes);

} // namespace velkora
