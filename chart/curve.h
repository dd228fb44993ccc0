#pragma once
// The second half of every chart: the normalised beta rate as a blue curve and
// the purple marker at the time point. A sample's y is
//   originY - round(axisLengthY * betaSamples[i] / betaPeak).

#include "chart/canvas.h"
#include "chart/chart_geometry.h"
#include "model/decay_run.h"

#include <string_view>

namespace velkora {

// Column x shows the sample round(((x - originX) / axisLengthX) * lastSampleIndex).
void drawCurve(Canvas& canvas, const ChartGeometry& geometry, const DecayRun& run);

// The minute comes from the text (textToInt: EConvertError for a rejected text,
// before anything is drawn). The marker stands on its tick when one matched,
// otherwise at round(axisLengthX * (seconds / lastSampleIndex)) + originX; it
// runs from y - 15 to y + 16, 3 pixels wide. A minute whose sample lies outside
// the run draws nothing.
void drawMarker(Canvas& canvas, const ChartGeometry& geometry, const DecayRun& run,
                std::string_view markerMinuteText);

} // namespace velkora
