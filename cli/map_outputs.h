#pragma once
// velkora-sim's half-life map: every loading time from 1 to 45 minutes at
// one total time (its CSV and picture come from the model and the chart).

#include "model/halflife_map.h"

namespace velkora::sim {

// All 45 runs at once; on a terminal, the progress on standard error once
// it takes longer than a second.
HalfLifeMap computeMap(std::int32_t totalMinutes);

} // namespace velkora::sim
