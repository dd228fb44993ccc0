#pragma once
// The picture of a measurement's fit: the counts, the model the report leads
// with and the other one dashed, with the title that names the estimates.

#include "report/fit_report.h"
#include "chart/fit_chart.h"

namespace velkora {

FitPlot fitPlot(const FitReport& report, char separator);

} // namespace velkora
