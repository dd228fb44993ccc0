#pragma once
// A plain chart of the apparent half-life over the time after loading: for each
// pixel column, the program's own estimate from the samples one second before
// and one second after that column's time, where it is meaningful, with a
// reference line at the half-life of Pb-214.

#include "chart/canvas.h"
#include "chart/chart_geometry.h"
#include "model/decay_run.h"
#include "model/run_parameters.h"

namespace velkora {

// The largest minute value shown: the smallest multiple of 25 that holds the
// meaningful estimates, at least 50 and at most 150; larger ones are left out.
double halfLifeChartTopMinutes(const DecayRun& run);

void drawHalfLifeChart(Canvas& canvas, PaintBoxSize size, const RunParameters& parameters,
                       const DecayRun& run);

} // namespace velkora
