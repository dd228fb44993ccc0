#pragma once
// velkora-sim's half-life map: every loading time from 1 to 45 minutes at
// one total time, as CSV rows and as a picture.

#include "model/halflife_map.h"

#include <string>

namespace velkora::sim {

// All 45 runs at once; on a terminal, the progress on standard error once
// it takes longer than a second.
HalfLifeMap computeMap(std::int32_t totalMinutes);

// load_minutes,minutes_after_loading,apparent_half_life_minutes,normalised_rate;
// the half-life empty where the window shows "nicht sinnvoll".
std::string mapCsvText(const HalfLifeMap& map);

} // namespace velkora::sim
