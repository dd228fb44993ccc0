/*
 * Paints the curve and the marker into axes whose geometry was computed beforehand. Both take
 * their heights from sampleY, so the marker is centred on the height of the sample it marks. They
 * convert in opposite directions: the curve goes from pixel column to sample, the marker from
 * seconds to column.
 */
#include "chart/curve.h"

#include "runtime/floating_point.h"
#include "runtime/integer_text.h"

namespace velkora {

namespace {

// Checks the array's capacity as well as the run's end, because sampleY indexes betaSamples
// without a check of its own.
bool isSampleOfRun(const DecayRun& run, std::int64_t index)
{
    return index >= 0 && static_cast<double>(index) <= run.lastSampleIndex &&
           index < static_cast<std::int64_t>(DecayRun::sampleCapacity);
}

std::int32_t sampleY(const ChartGeometry& g, const DecayRun& run, std::int64_t index)
{
    const double normalised = checkedDivide(run.betaSamples[static_cast<std::size_t>(index)], run.betaPeak);
    return g.originY - roundToInt32(g.axisLengthY * normalised);
}

} // namespace

void drawCurve(Canvas& canvas, const ChartGeometry& g, const DecayRun& run)
{
    canvas.setPenColor(colors::blue);
    if (!g.hasRoomForAxes())
        return;
    std::int32_t prevX = g.originX;
    std::int32_t prevY = sampleY(g, run, 0);
    for (std::int32_t curveX = g.originX + 1; curveX <= g.axisEndX; ++curveX) {
        // With axisLengthX 400 and lastSampleIndex 6000, the column 100 pixels right of originX
        // shows sample 0.25 * 6000 = 1500.
        const double samplePosition =
            (static_cast<double>(curveX - g.originX) / g.axisLengthX) * run.lastSampleIndex;
        const std::int64_t index = velkora::round(samplePosition);
        if (!isSampleOfRun(run, index))
            break;
        const std::int32_t curveY = sampleY(g, run, index);
        canvas.line(prevX, prevY, curveX, curveY);
        prevX = curveX;
        prevY = curveY;
    }
}

void drawMarker(Canvas& canvas, const ChartGeometry& g, const DecayRun& run,
                std::string_view markerMinuteText)
{
    const std::int32_t minute = textToInt(markerMinuteText);
    const float seconds = static_cast<float>(minute) * 60.0f;
    const double markerSeconds = static_cast<double>(seconds);
    const std::int32_t markerIndex = roundToInt32(markerSeconds);
    if (!g.hasRoomForAxes() || !isSampleOfRun(run, markerIndex))
        return;
    const std::int32_t y = sampleY(g, run, markerIndex);
    const std::int32_t x =
        g.markerFound ? g.markerX
                      : roundToInt32(g.axisLengthX * checkedDivide(markerSeconds, run.lastSampleIndex)) + g.originX;
    canvas.setPenColor(colors::purple);
    // The width goes back to 1 after the line, so later drawing on this canvas is not thickened.
    canvas.setPenWidth(3);
    canvas.line(x, y - 15, x, y + 16);
    canvas.setPenWidth(1);
}

} // namespace velkora
