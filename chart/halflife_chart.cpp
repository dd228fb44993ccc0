#include "chart/halflife_chart.h"

#include "chart/frame.h"
#include "runtime/integer_text.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace velkora {

namespace {

constexpr double leadHalfLifeMinutes = 26.8;
constexpr double gridStepMinutes = 25.0;
constexpr Color referenceColor{0x008000}; // green

} // namespace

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
    const std::int32_t originX = size.width / 10;
    const std::int32_t axisEndX = size.width - 1 - size.width / 10;
    const std::int32_t axisLengthX = axisEndX - originX;
    const std::int32_t marginY = size.height / 10;
    const std::int32_t originY = size.height - 1 - marginY;
    const std::int32_t axisLengthY = originY - marginY;

    canvas.setBrushColor(colors::white);
    canvas.setPenColor(colors::black);
    canvas.setPenWidth(1);
    canvas.fillRect(0, 0, size.width, size.height);
    if (axisLengthX < 1 || axisLengthY < 1)
        return;
    canvas.textOut(originX + 20, 20, "Scheinbare Halbwertszeit in Minuten");

    const double top = halfLifeChartTopMinutes(run);
    auto yOf = [&](double minutes) { return originY - roundToInt32(minutes / top * axisLengthY); };

    // Time grid: whole minutes after loading, in the steps of the main chart.
    const double span = static_cast<double>(parameters.endSeconds) - parameters.loadSeconds;
    const std::int32_t tickMinutes = timeTickMinutes(span);
    std::int32_t lastTickX = originX;
    for (std::int32_t minute = 0; minute * 60.0 <= span; minute += tickMinutes) {
        const std::int32_t x = originX + roundToInt32(minute * 60.0 / span * axisLengthX);
        canvas.line(x, marginY, x, originY + 1);
        canvas.textOut(x - (minute < 10 ? 3 : 5), originY + 10, intToText(minute));
        lastTickX = x;
    }
    canvas.textOut(lastTickX + 20, originY + 10, "   t /(min)");

    // Minute grid.
    for (double minutes = 0.0; minutes <= top; minutes += gridStepMinutes) {
        const std::int32_t y = yOf(minutes);
        canvas.line(originX, y, axisEndX + 1, y);
        canvas.textOut(originX - 30, y - 7, intToText(roundToInt32(minutes)));
    }

    canvas.setPenColor(referenceColor);
    canvas.setPenWidth(2);
    const std::int32_t referenceY = yOf(leadHalfLifeMinutes);
    canvas.line(originX, referenceY, axisEndX + 1, referenceY);
    canvas.setPenWidth(1);
    canvas.textOut(axisEndX + 6, referenceY - 7, "Pb 214");

    // The estimates, joined where neighbouring columns both have one.
    canvas.setPenColor(colors::blue);
    std::optional<std::pair<std::int32_t, std::int32_t>> previous;
    for (std::int32_t x = originX; x <= axisEndX; ++x) {
        const double seconds = static_cast<double>(x - originX) / axisLengthX * run.lastSampleIndex;
        const auto minutes = run.apparentHalfLifeAt(static_cast<std::size_t>(velkora::round(seconds)));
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
