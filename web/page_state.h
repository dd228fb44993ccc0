#pragma once
// What the page's module keeps between calls: the form's run parameters and
// the last run, as the window keeps them, and the half-life map once its
// workers have delivered it.

#include "form_texts.h"
#include "model/decay_run.h"
#include "model/halflife_map.h"
#include "model/run_parameters.h"
#include "runtime/floating_point.h"

#include <optional>
#include <vector>

namespace velkora::web {

struct PageState {
    RunParameters parameters;
    DecayRun run; // 160 kB of samples
    bool hasRun = false; // a run since loading or the last reset

    // The map's rows as they come in, and the map once all are there.
    std::vector<HalfLifeMap::Row> mapRows;
    std::optional<HalfLifeMap> map;

    // As after loading: the fields' defaults taken without limits, nothing computed.
    // The map stays: it does not depend on the form.
    void reset()
    {
        parameters.setFromTexts(form_texts::loadDefault, form_texts::totalDefault, form_texts::pointDefault);
        run = DecayRun{};
        hasRun = false;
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
