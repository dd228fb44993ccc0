#pragma once
// The half-life map as a picture: x the time after loading in minutes (with
// the ticks of the window's chart), y the loading time from 1 to 45 minutes,
// each cell coloured by its apparent half-life on a logarithmic viridis scale
// from 25 to 150 minutes (longer ones in the top colour), the cells where the
// window shows "nicht sinnvoll" in grey, labelled isolines at 30, 35, 40, 50,
// 60 and 80 minutes, and a colour bar in minutes.

#include "chart/canvas.h"
#include "chart/chart_geometry.h"
#include "model/halflife_map.h"

namespace velkora {

void drawHalfLifeMap(Canvas& canvas, PaintBoxSize size, const HalfLifeMap& map);

} // namespace velkora
