// The fit's picture keeps every count in sight: its legend stands in the
// plot's upper right corner, unless it would hide a count there (the latest
// counts of a recording that still rises), and then above the plot.

#include "chart/fit_chart.h"
#include "tests/chart/recording_canvas.h"
#include "texts/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velkora {
namespace {

using testing::RecordingCanvas;

FitPlot plotOf(const std::vector<double>& counts)
{
    FitPlot plot;
    for (std::size_t k = 0; k < counts.size(); ++k)
        plot.intervals.push_back({double(k), double(k + 1), counts[k], counts[k]});
    const std::vector<double> rates = counts;
    plot.fittedRate = [rates](double minutes) {
        const auto k = std::min(rates.size() - 1, static_cast<std::size_t>(std::max(minutes, 0.0)));
        return rates[k];
    };
    plot.title = "Messung";
    return plot;
}

// Where the legend's first row and the rate axis's caption stand.
struct Heights {
    int legend, rateAxis;
};
Heights heightsIn(const FitPlot& plot)
{
    RecordingCanvas canvas;
    drawFitChart(canvas, {1400, 700}, plot);
    const auto* legend = canvas.textNamed(say(Text::fitMeasured));
    const auto* axis = canvas.textNamed(say(Text::fitRateAxis));
    EXPECT_NE(legend, nullptr);
    EXPECT_NE(axis, nullptr);
    return {legend ? legend->y1 : 0, axis ? axis->y1 : 0};
}

TEST(FitChart, TheLegendGoesAboveThePlotRatherThanHideACount)
{
    // Rising to the last count: the upper right corner holds the latest counts.
    const Heights rising = heightsIn(plotOf({120, 210, 260, 290, 305, 312, 318, 330}));
    EXPECT_LT(rising.legend, rising.rateAxis) << "the legend stands above the plot";
    // Falling: the corner is free, and the legend stays in it.
    const Heights falling = heightsIn(plotOf({330, 318, 312, 300, 260, 210, 150, 120}));
    EXPECT_GT(falling.legend, falling.rateAxis) << "the legend stands in the plot";
}

} // namespace
} // namespace velkora
