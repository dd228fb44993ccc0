#include "chart/fit_chart.h"

#include "chart/blank_picture.h"
#include "chart/text_extent.h"
#include "runtime/decimal_text.h"

#include <algorithm>
#include <cmath>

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
    canvas.textOut(left + 6, r.pixelHigh - 20, "Residuen (n - μ) / √μ");
}

} // namespace

void drawFitChart(Canvas& canvas, PaintBoxSize size, const FitPlot& plot)
{
    if (!beginBlankPicture(canvas, size))
        return;

    const int left = std::max(60, size.width / 12);
    const int right = size.width - std::max(20, size.width / 40);
    // The title after the plot's left edge where it fits, else from the edge, in lines where it must.
    const std::vector<std::string_view> titleLines = linesOf(plot.title, size.width - 8);
    const int titleX = titleLines.size() == 1 && left + textWidthEstimate(plot.title) <= size.width - 4 ? left : 4;
    constexpr int titleLineHeight = textHeightEstimate + 1;
    struct Entry {
        Color color;
        const char* text;
        bool dashed;
    };
    std::vector<Entry> entries{{colors::black, "Messwerte (± √n)", false},
                               {colors::blue, plot.fittedLabel.c_str(), false}};
    if (plot.otherRate)
        entries.push_back({otherModelColor, plot.otherLabel.c_str(), true});
    entries.push_back({backgroundColor, "Nullrate", true});
    constexpr int legendRowHeight = 20;
    int legendWidth = 0;
    for (const Entry& e : entries)
        legendWidth = std::max(legendWidth, 34 + textWidthEstimate(e.text));
    // Over more than half the plot's width it would hide the counts: then above the plot.
    const bool legendAbove = legendWidth > (right - left) / 2;
    const int titleBottom = 8 + titleLineHeight * static_cast<int>(titleLines.size());
    const int legendRows = legendAbove ? static_cast<int>(entries.size()) * legendRowHeight + 4 : 0;
    const int top = titleBottom + legendRows + 32;
    const int legendX = legendAbove ? titleX : std::max(left + 10, std::min(right - 300, right - 8 - legendWidth));
    const int legendTop = legendAbove ? titleBottom + 2 : top + 8;
    const int bottom = size.height - 44;
    const int plotHeight = bottom - top;
    const int residualHeight = plot.residuals ? plotHeight / 4 : 0;
    const int upperBottom = plot.residuals ? bottom - residualHeight - 28 : bottom;
    if (right - left < 20 || upperBottom - top < 20 || (plot.residuals && residualHeight < 10) ||
        plot.intervals.empty())
        return;

    // Scales: time from 0 to the last interval's end, rates from 0 to above every error bar.
    double lastMinute = 0.0, highestRate = plot.backgroundCpm, widestResidual = 2.5;
    for (const auto& i : plot.intervals) {
        const double width = i.endMinutes - i.startMinutes;
        lastMinute = std::max(lastMinute, i.endMinutes);
        highestRate = std::max(highestRate, (i.counts + std::sqrt(i.counts)) / width);
        highestRate = std::max(highestRate, i.expected / width);
        if (i.expected > 0.0)
            widestResidual = std::max(widestResidual, std::fabs(i.counts - i.expected) / std::sqrt(i.expected));
    }
    const double timeStep = niceStep(lastMinute, std::max(2, (right - left) / 70));
    const double timeEnd = std::ceil(lastMinute / timeStep - 1e-9) * timeStep;
    const double rateStep = niceStep(highestRate * 1.05, std::max(2, (upperBottom - top) / 40));
    const double rateEnd = std::ceil(highestRate * 1.05 / rateStep) * rateStep;
    const double residualEnd = std::ceil(std::min(widestResidual, 10.0));
    const Scale x{0.0, timeEnd, left, right};
    const Scale y{0.0, rateEnd, upperBottom, top};
    const Scale r{-residualEnd, residualEnd, bottom, bottom - residualHeight};

    for (std::size_t i = 0; i < titleLines.size(); ++i)
        canvas.textOut(titleX, 8 + titleLineHeight * static_cast<int>(i), std::string(titleLines[i]));
    canvas.textOut(left, top - 24, "Zählrate in Impulsen pro Minute");

    // Grids, with the time ticks below the residuals.
    canvas.setPenColor(gridColor);
    for (double t = 0.0; t <= timeEnd + 1e-9; t += timeStep) {
        canvas.line(x(t), top, x(t), upperBottom + 1);
        if (plot.residuals)
            canvas.line(x(t), r.pixelHigh, x(t), bottom + 1);
    }
    for (double v = 0.0; v <= rateEnd + 1e-9; v += rateStep)
        canvas.line(left, y(v), right + 1, y(v));
    canvas.setPenColor(colors::black);
    for (double t = 0.0; t <= timeEnd + 1e-9; t += timeStep) {
        const std::string label = tickText(t, timeStep, plot.separator);
        canvas.textOut(x(t) - textWidthEstimate(label) / 2, bottom + 6, label);
    }
    canvas.textOut(std::max(left, right - textWidthEstimate(plot.timeAxisLabel)), bottom + 24,
                   plot.timeAxisLabel);
    for (double v = 0.0; v <= rateEnd + 1e-9; v += rateStep) {
        const std::string label = tickText(v, rateStep, plot.separator);
        canvas.textOut(left - 8 - textWidthEstimate(label), y(v) - 7, label);
    }
    canvas.line(left, top, left, upperBottom + 1);
    canvas.line(left, upperBottom, right + 1, upperBottom);

    if (plot.residuals)
        drawResidualPanel(canvas, plot, left, right, bottom, r, residualEnd);

    // The background, then the fitted rate, one segment per pixel column.
    canvas.setPenColor(backgroundColor);
    canvas.setPenWidth(2);
    dashedHorizontal(canvas, left, right, y(plot.backgroundCpm));
    const double firstMinute = plot.intervals.front().startMinutes;
    auto curve = [&](const std::function<double(double)>& rate, bool dashed) {
        int previousX = -1, previousY = 0;
        for (int px = std::max(left, x(firstMinute)); px <= std::min(right, x(lastMinute)); ++px) {
            const double t = (px - left) * timeEnd / (right - left);
            const int py = std::clamp(y(rate(t)), top, upperBottom);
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

    // The measurements with their error bars, and their residuals.
    canvas.setBrushColor(colors::black);
    for (const auto& i : plot.intervals) {
        const double width = i.endMinutes - i.startMinutes;
        const int px = x(0.5 * (i.startMinutes + i.endMinutes));
        const double rate = i.counts / width;
        const double error = std::sqrt(i.counts) / width;
        canvas.setPenColor(errorBarColor);
        canvas.line(px, y(std::max(rate - error, 0.0)), px, y(rate + error) - 1);
        canvas.fillRect(px - 1, y(rate) - 1, px + 2, y(rate) + 2);
    }
    canvas.setBrushColor(residualColor);
    for (const auto& i : plot.intervals) {
        if (!plot.residuals)
            break; // the strip is hidden
        if (!(i.expected > 0.0))
            continue;
        const double residual = std::clamp((i.counts - i.expected) / std::sqrt(i.expected), -residualEnd, residualEnd);
        const int px = x(0.5 * (i.startMinutes + i.endMinutes));
        canvas.fillRect(px - 1, r(residual) - 1, px + 2, r(residual) + 2);
    }

    // The legend: in the plot's upper right corner, on white, or in rows above the plot.
    canvas.setBrushColor(colors::white);
    if (!legendAbove)
        canvas.fillRect(legendX - 4, legendTop - 4, std::min(right, legendX + legendWidth + 4),
                        legendTop + legendRowHeight * static_cast<int>(entries.size()));
    int legendY = legendTop;
    for (const Entry& e : entries) {
        canvas.setPenColor(e.color);
        canvas.setPenWidth(2);
        if (e.dashed)
            dashedHorizontal(canvas, legendX, legendX + 26, legendY + 7);
        else
            canvas.line(legendX, legendY + 7, legendX + 26, legendY + 7);
        canvas.setPenWidth(1);
        canvas.setPenColor(colors::black);
        canvas.textOut(legendX + 34, legendY, e.text);
        legendY += legendRowHeight;
    }
}

} // namespace velkora
