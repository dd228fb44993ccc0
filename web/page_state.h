#pragma once
// What the page's module keeps between calls: the form's run parameters and
// the last run, as the window keeps them, the case last computed, the half-
// life map once its workers have delivered it and the cell chosen on it.

#include "chart/halflife_map_chart.h"
#include "model/decay_run.h"
#include "model/halflife_map.h"
#include "model/run_parameters.h"
#include "runtime/floating_point.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace velkora::web {

struct PageState {
    RunParameters parameters;
    DecayRun run; // 160 kB of samples
    bool hasRun = false; // a run since loading or the last reset
    // The values of the last compute command that ended well.
    std::optional<LimitedMinutes> shownCase;

    // The map's rows as they come in, and the map once all are there.
    std::vector<HalfLifeMap::Row> mapRows;
    std::optional<HalfLifeMap> map;
    // The cell framed on the map: the form's case where it lies on the map,
    // or the one the keys moved to.
    std::optional<HalfLifeMapCell> chosenCell;

    // As after loading: the fields' defaults taken without limits, nothing computed.
    // The map stays: it does not depend on the form.
    void reset()
    {
        parameters.setDefaults();
        run = DecayRun{};
        hasRun = false;
        shownCase.reset();
        chosenCell.reset();
    }

    // The form's case becomes the chosen cell, where the map shows it.
    void markCase()
    {
        chosenCell.reset();
        if (map && shownCase && shownCase->totalMinutes == map->totalMinutes() &&
            shownCase->pointMinutes <= map->totalMinutes())
            chosenCell = HalfLifeMapCell{shownCase->loadMinutes, shownCase->pointMinutes};
    }

    // Where the keys move from: the chosen cell, or else the form's case (its
    // defaults before the first run), each brought into the map's range.
    HalfLifeMapCell keyCell() const
    {
        HalfLifeMapCell cell = chosenCell ? *chosenCell
                               : shownCase ? HalfLifeMapCell{shownCase->loadMinutes, shownCase->pointMinutes}
                                           : HalfLifeMapCell{parameters.loadMinutes, parameters.pointMinutes};
        return clampedCell(cell.loadMinutes, cell.minutes);
    }

    HalfLifeMapCell clampedCell(long long load, long long minute) const
    {
        const std::int32_t total = map ? map->totalMinutes() : 0;
        return {static_cast<std::int32_t>(std::clamp<long long>(load, HalfLifeMap::firstLoadMinutes,
                                                                 HalfLifeMap::lastLoadMinutes)),
                static_cast<std::int32_t>(std::clamp<long long>(minute, 0, total))};
    }
};

inline PageState& pageState()
{
    static PageState& state = *[] {
        setFloatingPointEnvironment();
        auto* s = new PageState; // lives as long as the page
        s->reset();
        return s;
    }();
    return state;
}

} // namespace velkora::web
