#pragma once
// The half-life map: for every loading time from 1 to 45 minutes and every
// whole minute after loading, the apparent half-life that the window would
// show there (from the samples one second either side) and the normalised
// beta rate. The runs are those of the window with the time point at 1 minute.

#include "model/decay_runs.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace velkora {

class HalfLifeMap {
public:
    static constexpr std::int32_t firstLoadMinutes = RunParameters::minLoadMinutes;
    static constexpr std::int32_t lastLoadMinutes = RunParameters::maxLoadMinutes;

    // All 45 runs at once; totalMinutes is limited as the window limits it.
    explicit HalfLifeMap(std::int32_t totalMinutes, const ManyRunsOptions& options = {});

    std::int32_t totalMinutes() const { return totalMinutes_; }

    // At `minutes` (0 .. totalMinutes) after a loading of `loadMinutes`; none
    // where the window shows "nicht sinnvoll".
    std::optional<double> halfLifeAt(std::int32_t loadMinutes, std::int32_t minutes) const;
    // The sample there over the run's betaPeak.
    double rateAt(std::int32_t loadMinutes, std::int32_t minutes) const;

private:
    std::size_t cell(std::int32_t loadMinutes, std::int32_t minutes) const;

    std::int32_t totalMinutes_;
    std::vector<std::optional<double>> halfLives_;
    std::vector<double> rates_;
};

} // namespace velkora
