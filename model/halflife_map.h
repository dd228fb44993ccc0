#pragma once
// The half-life map: for every loading time from 1 to 45 minutes and every
// whole minute after loading, the apparent half-life that the window would
// show there (from the samples one second either side) and the normalised
// beta rate. The runs are those of the window with the time point at 1 minute.

#include "model/decay_runs.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkora {

class HalfLifeMap {
public:
    static constexpr std::int32_t firstLoadMinutes = RunParameters::minLoadMinutes;
    static constexpr std::int32_t lastLoadMinutes = RunParameters::maxLoadMinutes;
    static constexpr std::int32_t loadCount = lastLoadMinutes - firstLoadMinutes + 1;
    // The total where none is asked for: the longest observation the form allows.
    static constexpr std::int32_t defaultTotalMinutes = RunParameters::maxTotalMinutes;

    // The cells of one loading time, minute 0 .. totalMinutes.
    struct Row {
        std::int32_t loadMinutes = 0;
        std::vector<std::optional<double>> halfLives;
        std::vector<double> rates;
    };

    // The run behind a row: the window's run for this loading time and total,
    // both limited as the window limits them.
    static RunParameters runParameters(std::int32_t loadMinutes, std::int32_t totalMinutes);
    // A row from its run, simulated and estimated with those parameters.
    static Row rowOf(const RunParameters& parameters, const DecayRun& run);
    // The rows of the loading times first, first + step, ... up to 45 minutes,
    // their runs all at once (step at least 1).
    static std::vector<Row> rowsFor(std::int32_t firstLoad, std::int32_t step, std::int32_t totalMinutes,
                                    const ManyRunsOptions& options = {});

    // All 45 runs at once; totalMinutes is limited as the window limits it.
    explicit HalfLifeMap(std::int32_t totalMinutes, const ManyRunsOptions& options = {});
    // From rows computed elsewhere (each part of the map by a worker of its
    // own): one for every loading time, of totalMinutes + 1 cells each, in
    // any order. Anything else throws std::invalid_argument.
    HalfLifeMap(std::int32_t totalMinutes, std::vector<Row> rows);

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

// The map as CSV: load_minutes,minutes_after_loading,apparent_half_life_minutes,
// normalised_rate, a line for each cell, the half-life empty where it is not
// meaningful, every number in its shortest round-trip text.
std::string halfLifeMapCsv(const HalfLifeMap& map);

} // namespace velkora
