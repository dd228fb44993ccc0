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

#include <cstdint>
#include <optional>

namespace velkora {

void drawHalfLifeMap(Canvas& canvas, PaintBoxSize size, const HalfLifeMap& map);

struct HalfLifeMapCell {
    std::int32_t loadMinutes = 0;
    std::int32_t minutes = 0;
    friend bool operator==(HalfLifeMapCell, HalfLifeMapCell) = default;
};

// The cell whose pixels in a map of this size hold (x, y); none outside the cells.
std::optional<HalfLifeMapCell> halfLifeMapCellAt(PaintBoxSize size, std::int32_t totalMinutes, int x, int y);

// A frame around one cell, white within and black without, to show a chosen
// cell over the map.
void drawHalfLifeMapSelection(Canvas& canvas, PaintBoxSize size, std::int32_t totalMinutes, HalfLifeMapCell cell);

} // namespace velkora
