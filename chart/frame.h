#pragma once
// The first half of every chart: the white area, the title, the time grid with
// its minute labels and title, and the rate grid from 0.0 to 1.0.

#include "chart/canvas.h"
#include "chart/chart_geometry.h"
#include "model/run_parameters.h"

namespace velkora {

// Computes the geometry for the paint box and the parameters into `geometry`
// (markerX only where a tick falls on pointMinutes) and draws the frame.
// Ends with a white brush and a black 1-pixel pen. The time grid's x and the
// rate grid's y are accumulated from line to line, never recomputed:
//   tick step: span <= 1200 s: 1 min, pixelsPer10Min / 10
//              span <= 6000 s: 5 min, pixelsPer10Min * 0.5
//              otherwise:     10 min, pixelsPer10Min
// A paint box narrower than 2 pixels leaves no room for axes: only the
// background is drawn. One without width or height draws nothing.
// The rate labels use the given decimal separator.
void drawFrame(Canvas& canvas, PaintBoxSize size, const RunParameters& parameters,
               ChartGeometry& geometry, char separator);

// Minutes between time ticks for a span in seconds: 1 up to 1200, 5 up to 6000, else 10.
std::int32_t timeTickMinutes(double spanSeconds);
void drawFrame(Canvas& canvas, PaintBoxSize size, const RunParameters& parameters,
               ChartGeometry& geometry);

} // namespace velkora
