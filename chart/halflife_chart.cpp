/*
 * Draws the apparent half-life over time as a chart of its own, with margins and scales worked out
 * here instead of through drawFrame. The value range is taken from the run first, because the
 * grid, the reference line and the estimates share that one scale. The estimates are drawn last
 * and so lie over the grid and the reference line.
 */
#include "chart/halflife_chart.h"

#include "chart/frame.h"
#include "chart/text_extent.h"
#include "runtime/integer_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace velkora {

namespace {

constexpr double leadHalfLifeMinutes = 26.8;
constexpr double gridStepMinutes = 25.0;
constexpr Color referenceColor{0x008000}; // green

} // namespace

// Rounds the largest estimate up to a grid line and keeps the result between 50 and 150: 62 gives
// 75, no estimate at all gives 50, and 400 gives 150. The lower bound also keeps the reference at
// 26.8 inside the chart.
double halfLifeChartTopMinutes(const DecayRun& run)
{
    double largest = 0.0;
    for (std::size_t j = 1; j < run.sampleCount(); ++j)
        if (const auto minutes = run.apparentHalfLifeAt(j))
            largest = std::max(largest, *minutes);
    const double top = std::ceil(std::min(largest, 150.0) / gridStepMinutes) * gridStepMinutes;
    return std::clamp(top, 50.0, 150.0);
}

void drawHalfLifeChart(Canvas& canvas, PaintBoxSize size, const RunParameters& parameters,
                       const DecayRun& run)
{
    // Margins of a tenth of the box, or as much as the labels beside them need.
    const std::string title = say(Text::halfLifeChartTitle);
    const std::string timeTitle = say(Text::chartTimeAxis);
    static constexpr std::string_view referenceLabel = "Pb 214";
    // The minute labels start 30 pixels left of the axis, so the minimum of 36 keeps them inside a
    // narrow box.
    const std::int32_t originX = std::max(size.width / 10, 36);
    const std::int32_t axisEndX = size.width - 1 - std::max(size.width / 10, 6 + textWidthEstimate(referenceLabel) + 2);
    const std::int32_t axisLengthX = axisEndX - originX;
    const std::int32_t marginY = std::max(size.height / 10, 20 + textHeightEstimate + 9);
    const std::int32_t timeTitleWidth = textWidthEstimate(timeTitle);
    // The time axis's title after its last tick where it fits, else a row below the labels.
    const bool timeTitleBeside = axisEndX + 24 + timeTitleWidth <= size.width - 2;
    // Reserves one row of text below the axis, or two when the time title has to go under the tick
    // labels.
    const std::int32_t originY =
        size.height - 1 - std::max(size.height / 10, 10 + textHeightEstimate * (timeTitleBeside ? 1 : 2) + 2);
    const std::int32_t axisLengthY = originY - marginY;

    canvas.setBrushColor(colors::white);
    canvas.setPenColor(colors::black);
    canvas.setPenWidth(1);
    canvas.fillRect(0, 0, size.width, size.height);
    // Returns after the background is cleared, so a box too small for axes is left blank, and the
    // scales below have at least one pixel to work with.
    if (axisLengthX < 1 || axisLengthY < 1)
        return;
    const std::int32_t titleWidth = textWidthEstimate(title);
    canvas.textOut(std::max(2, std::min(originX + 20, size.width - 2 - titleWidth)), 20, title);

    const double top = halfLifeChartTopMinutes(run);
    // Pixel rows grow downwards, hence the subtraction. With top 100 and an axis of 200 pixels,
    // 26.8 minutes lies 53.6, rounded 54, pixels above originY.
    auto yOf = [&](double minutes) { return originY - roundToInt32(minutes / top * axisLengthY); };

    // Time grid: whole minutes after loading, in the steps of the main chart,
    // or longer ones where their labels need the room.
    const double span = static_cast<double>(parameters.endSeconds) - parameters.loadSeconds;
    // Passes the usual step, the pixels per minute and the width of the label for the span's whole
    // length.
    const std::int32_t tickMinutes = tickStepWithRoom(timeTickMinutes(span), 60.0 / span * axisLengthX,
                                                      textWidthEstimate(intToText(roundToInt32(span / 60.0))));
    std::int32_t lastTickX = originX, lastLabelEnd = originX;
    for (std::int32_t minute = 0; minute * 60.0 <= span; minute += tickMinutes) {
        // Computed afresh from the minute, so rounding does not add up from tick to tick.
        const std::int32_t x = originX + roundToInt32(minute * 60.0 / span * axisLengthX);
        canvas.line(x, marginY, x, originY + 1);
        const std::string label = intToText(minute);
        canvas.textOut(x - (minute < 10 ? 3 : 5), originY + 10, label);
        lastTickX = x;
        lastLabelEnd = x - (minute < 10 ? 3 : 5) + textWidthEstimate(label);
    }
    // Keeps clear of both the last tick and the end of its label, whichever reaches further right.
    if (timeTitleBeside)
        canvas.textOut(std::max(lastTickX + 20, lastLabelEnd + textGap), originY + 10, timeTitle);
    else
        canvas.textOut(axisEndX + 1 - timeTitleWidth, originY + 10 + textHeightEstimate, timeTitle);

    // Minute grid, its labels on every line or on every so many where the lines lie close.
    const double gridPixels = gridStepMinutes / top * axisLengthY;
    // Labels need 16 pixels between them. With top 150 on a 60-pixel axis the lines are 10 apart,
    // ceil(1.6) is 2, and the labels are 0, 50, 100 and 150.
    const std::int32_t labelEvery = std::max(1, static_cast<std::int32_t>(std::ceil(16.0 / gridPixels)));
    std::int32_t line = 0;
    // Steps of 25 are exact in a double and top is a multiple of 25, so the line at top is
    // reached.
    for (double minutes = 0.0; minutes <= top; minutes += gridStepMinutes, ++line) {
        const std::int32_t y = yOf(minutes);
        canvas.line(originX, y, axisEndX + 1, y);
        if (line % labelEvery == 0)
            canvas.textOut(originX - 30, y - 7, intToText(roundToInt32(minutes)));
    }

    canvas.setPenColor(referenceColor);
    canvas.setPenWidth(2);
    const std::int32_t referenceY = yOf(leadHalfLifeMinutes);
    canvas.line(originX, referenceY, axisEndX + 1, referenceY);
    canvas.setPenWidth(1);
    canvas.textOut(axisEndX + 6, referenceY - 7, referenceLabel);
    // The estimates, joined where neighbouring columns both have one.
    canvas.setPenColor(colors::blue);
    std::optional<std::pair<std::int32_t, std::int32_t>> previous;
    for (std::int32_t x = originX; x <= axisEndX; ++x) {
        const double seconds = static_cast<double>(x - originX) / axisLengthX * run.lastSampleIndex;
        const auto minutes = run.apparentHalfLifeAt(static_cast<std::size_t>(velkora::round(seconds)));
        // A missing estimate, or one above the chart, breaks the line instead of being drawn at
        // the edge. Forgetting the previous point prevents a stroke across the gap; an estimate
        // with no neighbour on either side leaves no mark.
        if (!minutes || *minutes > top) {
            previous.reset();
            continue;
        }
        const std::pair<std::int32_t, std::int32_t> point{x, yOf(*minutes)};
        if (previous)
            canvas.line(previous->first, previous->second, point.first, point.second);
        previous = point;
    }
}

} // namespace velkora
