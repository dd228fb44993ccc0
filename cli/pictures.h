#pragma once
// velkora-sim's pictures: the window's chart as SVG or PNG, and the apparent
// half-life over the time after loading as PNG. Each is drawn through the
// chart's canvas, so that every form shows the same drawing.

#include "chart/canvas.h"
#include "chart/chart_geometry.h"
#include "chart/fit_chart.h"
#include "model/decay_run.h"
#include "model/halflife_map.h"
#include "model/run_parameters.h"

#include <functional>
#include <string>

namespace velkora::sim {

using Drawing = std::function<void(Canvas&)>;

// The chart that the window draws for these parameters, the marker at the time point.
Drawing chartDrawing(PaintBoxSize size, const RunParameters& parameters, const DecayRun& run);

// The apparent half-life over the time after loading.
Drawing halfLifeDrawing(PaintBoxSize size, const RunParameters& parameters, const DecayRun& run);

// The half-life map of all loading times.
Drawing mapDrawing(PaintBoxSize size, const HalfLifeMap& map);

// The counts of a measurement with the fitted chain and the residuals.
Drawing fitDrawing(PaintBoxSize size, const FitPlot& plot);

std::string svgPicture(PaintBoxSize size, const Drawing& draw);

// Needs the raster module; throws Failure where it cannot be loaded or encode.
std::string pngPicture(PaintBoxSize size, const Drawing& draw);

} // namespace velkora::sim
