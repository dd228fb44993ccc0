#include "chart/fit_chart.h"

#include "chart/blank_picture.h"
#include "chart/text_extent.h"
#include "runtime/decimal_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace velkora {

namespace {

constexpr Color gridColor{0xDDDDDD};
constexpr Color errorBarColor{0x808080};
constexpr Color backgroundColor{0x008000}; // green
constexpr Color residualColor{0x800080};   // purple
constexpr Color otherModelColor{0x0060C0}; // orange (BGR)

std::string tickText(double value, double step, char separator)
{
    const int decimals = step >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(step) - 1e-9));
    const std::string text = fixedText(value, decimals, separator);
    return text == "-0" ? "0" : text;
}

// A value range on a pixel range, y growing downwards.
struct Scale {
    double low, high;
    int pixelLow, pixelHigh; // pixel of `low` and of `high`
    int operator()(double v) const
    {
        const double f = (v - low) / (high - low);
        return pixelLow + static_cast<int>(std::lround(f * (pixelHigh - pixelLow)));
    }
};

void dashedHorizontal(Canvas& canvas, int x1, int x2, int y)
{
    for (int x = x1; x < x2; x += 10)
        canvas.line(x, y, std::min(x + 6, x2), y);
}

} // namespace

double niceStep(double span, int ticks)
{
    if (!(span > 0.0))
        return 1.0;
    const double raw = span / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    return 10.0 * power;
}

namespace {

// The residuals' panel below the plot: lines at 0 and +-2, their scale, their caption.
void drawResidualPanel(Canvas& canvas, const FitPlot& plot, int left, int right, int bottom, const Scale& r,
                       double residualEnd)
{
    canvas.setPenColor(gridColor);
    for (double v : {-2.0, 2.0})
        canvas.line(left, r(v), right + 1, r(v));
    canvas.setPenColor(colors::black);
    canvas.line(left, r(0.0), right + 1, r(0.0));
    canvas.line(left, r.pixelHigh, left, bottom + 1);
    for (double v : {-residualEnd, 0.0, residualEnd}) {
        const std::string label = tickText(v, 1.0, plot.separator);
        canvas.textOut(left - 8 - textWidthEstimate(label), r(v) - 7, label);
    }
    canvas.textOut(left + 6, r.pixelHigh - 20, say(Text::fitResiduals));
}

struct LegendEntry {
    Color color;
    std::string text;
    bool dashed;
};

// Where everything of the picture goes: the plot's edges, the title's lines,
// the legend's place and the three scales.
struct FitChartLayout {
    int left = 0, right = 0, top = 0, bottom = 0, upperBottom = 0, residualHeight = 0;
    std::vector<std::string_view> titleLines;
    int titleX = 0;
    std::vector<LegendEntry> entries;
    int legendWidth = 0, legendX = 0, legendTop = 0;
    bool legendAbove = false;
    double lastMinute = 0.0, timeStep = 0.0, timeEnd = 0.0, rateStep = 0.0, rateEnd = 0.0, residualEnd = 0.0;
    Scale x{}, y{}, r{};
};

constexpr int titleLineHeight = textHeightEstimate + 1;
constexpr int legendRowHeight = 20;

// An interval's mark in the plot: its column, and the top and bottom of its error bar.
struct CountMark {
    int x, top, bottom;
};
CountMark countMark(const FitChartLayout& l, const FitPlot::Interval& i)
{
    const double width = i.endMinutes - i.startMinutes;
    const double rate = i.counts / width;
    const double error = std::sqrt(i.counts) / width;
    return {l.x(0.5 * (i.startMinutes + i.endMinutes)), l.y(rate + error) - 1, l.y(std::max(rate - error, 0.0))};
}

// The legend's white box inside the plot, as drawFitLegend fills it.
struct LegendBox {
    int left, top, right, bottom;
};
LegendBox legendBox(const FitChartLayout& l)
{
    return {l.legendX - 4, l.legendTop - 4, std::min(l.right, l.legendX + l.legendWidth + 4),
            l.legendTop + legendRowHeight * static_cast<int>(l.entries.size())};
}

// The layout with the legend in the plot's upper right corner, or above the
// plot where it is wider than half the plot or `legendAbove` asks for it.
std::optional<FitChartLayout> layoutWithLegend(PaintBoxSize size, const FitPlot& plot, bool legendAbove)
{
    FitChartLayout l;
    l.left = std::max(60, size.width / 12);
    l.right = size.width - std::max(20, size.width / 40);
    // The title after the plot's left edge where it fits, else from the edge, in lines where it must.
    l.titleLines = linesOf(plot.title, size.width - 8);
    l.titleX = l.titleLines.size() == 1 && l.left + textWidthEstimate(plot.title) <= size.width - 4 ? l.left : 4;
    l.entries = {{colors::black, say(Text::fitMeasured), false}, {colors::blue, plot.fittedLabel, false}};
    if (plot.otherRate)
        l.entries.push_back({otherModelColor, plot.otherLabel, true});
    l.entries.push_back({backgroundColor, say(Text::fitBackgroundLegend), true});
    for (const LegendEntry& e : l.entries)
        l.legendWidth = std::max(l.legendWidth, 34 + textWidthEstimate(e.text));
    // Over more than half the plot's width it would hide the counts: then above the plot.
    l.legendAbove = legendAbove || l.legendWidth > (l.right - l.left) / 2;
    const int titleBottom = 8 + titleLineHeight * static_cast<int>(l.titleLines.size());
    const int legendRows = l.legendAbove ? static_cast<int>(l.entries.size()) * legendRowHeight + 4 : 0;
    l.top = titleBottom + legendRows + 32;
    l.legendX = l.legendAbove ? l.titleX : std::max(l.left + 10, std::min(l.right - 300, l.right - 8 - l.legendWidth));
    l.legendTop = l.legendAbove ? titleBottom + 2 : l.top + 8;
    l.bottom = size.height - 44;
    const int plotHeight = l.bottom - l.top;
    l.residualHeight = plot.residuals ? plotHeight / 4 : 0;
    l.upperBottom = plot.residuals ? l.bottom - l.residualHeight - 28 : l.bottom;
    if (l.right - l.left < 20 || l.upperBottom - l.top < 20 || (plot.residuals && l.residualHeight < 10) ||
        plot.intervals.empty())
        return std::nullopt;

    // Scales: time from 0 to the last interval's end, rates from 0 to above every error bar.
    double highestRate = plot.backgroundCpm, widestResidual = 2.5;
    for (const auto& i : plot.intervals) {
        const double width = i.endMinutes - i.startMinutes;
        l.lastMinute = std::max(l.lastMinute, i.endMinutes);
        highestRate = std::max(highestRate, (i.counts + std::sqrt(i.counts)) / width);
        highestRate = std::max(highestRate, i.expected / width);
        if (i.expected > 0.0)
            widestResidual = std::max(widestResidual, std::fabs(i.counts - i.expected) / std::sqrt(i.expected));
    }
    l.timeStep = niceStep(l.lastMinute, std::max(2, (l.right - l.left) / 70));
    l.timeEnd = std::ceil(l.lastMinute / l.timeStep - 1e-9) * l.timeStep;
    l.rateStep = niceStep(highestRate * 1.05, std::max(2, (l.upperBottom - l.top) / 40));
    l.rateEnd = std::ceil(highestRate * 1.05 / l.rateStep) * l.rateStep;
    l.residualEnd = std::ceil(std::min(widestResidual, 10.0));
    l.x = Scale{0.0, l.timeEnd, l.left, l.right};
    l.y = Scale{0.0, l.rateEnd, l.upperBottom, l.top};
    l.r = Scale{-l.residualEnd, l.residualEnd, l.bottom, l.bottom - l.residualHeight};
    return l;
}

// The layout, or none where the paint box is too small or there is nothing to
// draw. A legend in the plot that would hide a count (its point or its error
// bar: the latest counts of a rising recording) goes above the plot.
std::optional<FitChartLayout> layoutFitChart(PaintBoxSize size, const FitPlot& plot)
{
    auto l = layoutWithLegend(size, plot, false);
    if (!l || l->legendAbove)
        return l;
    const LegendBox box = legendBox(*l);
    for (const auto& i : plot.intervals) {
        const CountMark m = countMark(*l, i);
        if (m.x + 1 >= box.left && m.x - 1 <= box.right && m.top <= box.bottom && m.bottom + 1 >= box.top)
            return layoutWithLegend(size, plot, true);
    }
    return l;
}

// The title, the axes' texts, the grids and the axes, with the time ticks below the residuals.
void drawFitAxes(Canvas& canvas, const FitPlot& plot, const FitChartLayout& l)
{
    for (std::size_t i = 0; i < l.titleLines.size(); ++i)
        canvas.textOut(l.titleX, 8 + titleLineHeight * static_cast<int>(i), std::string(l.titleLines[i]));
    canvas.textOut(l.left, l.top - 24, say(Text::fitRateAxis));
    canvas.setPenColor(gridColor);
    for (double t = 0.0; t <= l.timeEnd + 1e-9; t += l.timeStep) {
        canvas.line(l.x(t), l.top, l.x(t), l.upperBottom + 1);
        if (plot.residuals)
            canvas.line(l.x(t), l.r.pixelHigh, l.x(t), l.bottom + 1);
    }
    for (double v = 0.0; v <= l.rateEnd + 1e-9; v += l.rateStep)
        canvas.line(l.left, l.y(v), l.right + 1, l.y(v));
    canvas.setPenColor(colors::black);
    for (double t = 0.0; t <= l.timeEnd + 1e-9; t += l.timeStep) {
        const std::string label = tickText(t, l.timeStep, plot.separator);
        canvas.textOut(l.x(t) - textWidthEstimate(label) / 2, l.bottom + 6, label);
    }
    canvas.textOut(std::max(l.left, l.right - textWidthEstimate(plot.timeAxisLabel)), l.bottom + 24,
                   plot.timeAxisLabel);
    for (double v = 0.0; v <= l.rateEnd + 1e-9; v += l.rateStep) {
        const std::string label = tickText(v, l.rateStep, plot.separator);
        canvas.textOut(l.left - 8 - textWidthEstimate(label), l.y(v) - 7, label);
    }
    canvas.line(l.left, l.top, l.left, l.upperBottom + 1);
    canvas.line(l.left, l.upperBottom, l.right + 1, l.upperBottom);
}

// The background, then the fitted rates, one segment per pixel column.
void drawFitCurves(Canvas& canvas, const FitPlot& plot, const FitChartLayout& l)
{
    canvas.setPenColor(backgroundColor);
    canvas.setPenWidth(2);
    dashedHorizontal(canvas, l.left, l.right, l.y(plot.backgroundCpm));
    const double firstMinute = plot.intervals.front().startMinutes;
    auto curve = [&](const std::function<double(double)>& rate, bool dashed) {
        int previousX = -1, previousY = 0;
        for (int px = std::max(l.left, l.x(firstMinute)); px <= std::min(l.right, l.x(l.lastMinute)); ++px) {
            const double t = (px - l.left) * l.timeEnd / (l.right - l.left);
            const int py = std::clamp(l.y(rate(t)), l.top, l.upperBottom);
            if (previousX >= 0 && (!dashed || (px / 6) % 2 == 0))
                canvas.line(previousX, previousY, px, py);
            previousX = px;
            previousY = py;
        }
    };
    canvas.setPenColor(colors::blue);
    if (plot.fittedRate)
        curve(plot.fittedRate, false);
    if (plot.otherRate) { // dashed over the leading one, so that both show where they agree
        canvas.setPenColor(otherModelColor);
        curve(plot.otherRate, true);
    }
    canvas.setPenWidth(1);
}

// The measurements with their error bars, and their residuals.
void drawFitPoints(Canvas& canvas, const FitPlot& plot, const FitChartLayout& l)
{
    canvas.setBrushColor(colors::black);
    for (const auto& i : plot.intervals) {
        const CountMark m = countMark(l, i);
        const int py = l.y(i.counts / (i.endMinutes - i.startMinutes));
        canvas.setPenColor(errorBarColor);
        canvas.line(m.x, m.bottom, m.x, m.top);
        canvas.fillRect(m.x - 1, py - 1, m.x + 2, py + 2);
    }
    canvas.setBrushColor(residualColor);
    if (!plot.residuals)
        return; // the strip is hidden
    for (const auto& i : plot.intervals) {
        if (!(i.expected > 0.0))
            continue;
        const double residual =
            std::clamp((i.counts - i.expected) / std::sqrt(i.expected), -l.residualEnd, l.residualEnd);
        const int px = l.x(0.5 * (i.startMinutes + i.endMinutes));
        canvas.fillRect(px - 1, l.r(residual) - 1, px + 2, l.r(residual) + 2);
    }
}

// The legend: in the plot's upper right corner, on white, or in rows above the plot.
void drawFitLegend(Canvas& canvas, const FitChartLayout& l)
{
    canvas.setBrushColor(colors::white);
    if (!l.legendAbove) {
        const LegendBox box = legendBox(l);
        canvas.fillRect(box.left, box.top, box.right, box.bottom);
    }
    int legendY = l.legendTop;
    for (const LegendEntry& e : l.entries) {
        canvas.setPenColor(e.color);
        canvas.setPenWidth(2);
        if (e.dashed)
            dashedHorizontal(canvas, l.legendX, l.legendX + 26, legendY + 7);
        else
            canvas.line(l.legendX, legendY + 7, l.legendX + 26, legendY + 7);
        canvas.setPenWidth(1);
        canvas.setPenColor(colors::black);
        canvas.textOut(l.legendX + 34, legendY, e.text);
        legendY += legendRowHeight;
    }
}

} // namespace

void drawFitChart(Canvas& canvas, PaintBoxSize size, const FitPlot& plot)
{
    if (!beginBlankPicture(canvas, size))
        return;
    const auto layout = layoutFitChart(size, plot);
    if (!layout)
        return;
    drawFitAxes(canvas, plot, *layout);
    if (plot.residuals)
        drawResidualPanel(canvas, plot, layout->left, layout->right, layout->bottom, layout->r, layout->residualEnd);
    drawFitCurves(canvas, plot, *layout);
    drawFitPoints(canvas, plot, *layout);
    drawFitLegend(canvas, *layout);
}

} // namespace velkora
