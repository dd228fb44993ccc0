#pragma once
// The chain fitted to measured counts, as a picture: the count rate of every
// interval with its error bar (counts +- sqrt(counts), per minute of the
// interval), the fitted rate of the chain with its background, the background
// as a dashed line, and below, on the same time axis, the standardised
// residuals (n - mu) / sqrt(mu) with lines at 0 and +-2. Where two models are
// compared, the other one's rate is drawn dashed beside the leading one.

#include "chart/canvas.h"
#include "chart/chart_geometry.h"
#include "texts/texts.h"

#include <functional>
#include <string>
#include <vector>

namespace velkora {

struct FitPlot {
    struct Interval {
        double startMinutes = 0.0;
        double endMinutes = 0.0;
        double counts = 0.0;
        double expected = 0.0; // mu of the fit
    };
    std::vector<Interval> intervals;
    // Counts per minute of the fitted chain with background, at a time of the file.
    std::function<double(double minutes)> fittedRate;
    std::string fittedLabel = say(Text::fitFittedLabel);
    // The model it is compared with, if any.
    std::function<double(double minutes)> otherRate;
    std::string otherLabel;
    double backgroundCpm = 0.0;
    std::string title; // "Messung und angepasste Kette, L = 19,6 min"
    std::string timeAxisLabel = say(Text::fitTimeAxisAfterLoading);
    char separator = '.';
    bool residuals = true; // the strip of residuals below the plot
};

// A "nice" grid step (1, 2 or 5 times a power of ten) for at most `ticks` steps over span.
double niceStep(double span, int ticks);

void drawFitChart(Canvas& canvas, PaintBoxSize size, const FitPlot& plot);

} // namespace velkora
