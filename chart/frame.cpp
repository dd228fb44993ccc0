/*
 * Lays out the chart in pixels and draws its frame from that layout. The geometry is filled in
 * first, the grids read it, and the time grid adds the marker's column when a tick matches the
 * point's minute. The caller keeps the geometry for whatever is drawn over the frame, so it is
 * computed even when the box is too small to draw in.
 */
#include "chart/frame.h"

#include "chart/chart_texts.h"
#include "runtime/decimal_text.h"
#include "runtime/floating_point.h"
#include "runtime/integer_text.h"
#include "runtime/locale_separator.h"

namespace velkora {

namespace {

// A box of 801 by 401 gives originX 80, axisEndX 800 - 120 = 680 and axisLengthX 600, with originY
// 360 and axisLengthY 320. A span of 6000 s then makes pixelsPer10Min 600 / 6000 * 600 = 60.
void computeGeometry(PaintBoxSize size, double span, ChartGeometry& g)
{
    g.originX = size.width / 10;
    g.rightX = size.width - 1;
    // The factor is formed in single precision, then rounded with ties to even.
    const float axisMargin = 1.5f * static_cast<float>(g.originX);
    // The margin ends in .5 whenever originX is odd, so the tie rule matters: 81 gives 121.5 and
    // 122, 83 gives 124.5 and 124.
    g.axisEndX = g.rightX - roundToInt32(static_cast<double>(axisMargin));
    g.axisLengthX = g.axisEndX - g.originX;
    g.marginY = size.height / 10;
    g.bottomY = size.height - 1;
    g.originY = g.bottomY - g.marginY;
    g.axisLengthY = g.originY - g.marginY;
    g.pixelsPer10Min = checkedDivide(600.0, span) * g.axisLengthX;
    g.gridStepY = g.axisLengthY / 10.0;
}

// Both fields describe the same duration, once for the label and once for the distance; changing
// one alone would put wrong minutes under the lines.
struct TimeStep {
    std::int32_t minutes;
    double pixels;
};

TimeStep timeStepFor(double span, double pixelsPer10Min)
{
    const std::int32_t minutes = timeTickMinutes(span);
    if (minutes == 1)
        return {1, pixelsPer10Min / 10.0};
    if (minutes == 5)
        return {5, pixelsPer10Min * 0.5};
    return {10, pixelsPer10Min};
}

// drawFrame passes the same object as g and marker. That works because the loop writes only the
// marker fields and reads none of them through g.
void drawTimeGrid(Canvas& canvas, const ChartGeometry& g, TimeStep step, std::int32_t pointMinutes,
                  ChartGeometry& marker)
{
    double tickX = g.originX;
    std::int32_t tickValue = 0;
    marker.markerFound = false;
    // A step that does not advance would never reach the end of the axis.
    const bool advances = step.pixels > 0.0;
    // The extra pixel still admits a last tick whose accumulated position lies slightly beyond
    // axisEndX.
    while (advances && tickX <= g.axisEndX + 1) {
        // Needs an exact match: with 5-minute ticks, point 10 is found but 7 is not, and
        // markerFound stays false.
        if (tickValue == pointMinutes) {
            marker.markerFound = true;
            marker.markerX = roundToInt32(tickX);
        }
        const std::int32_t x = roundToInt32(tickX);
        canvas.line(x, g.marginY, x, g.originY + 1);
        const double labelOffset = tickValue < 10 ? 3.0 : 5.0;
        canvas.textOut(roundToInt32(tickX - labelOffset), g.originY + 10, intToText(tickValue));
        tickValue += step.minutes;
        tickX += step.pixels;
    }
    // The loop leaves tickX one step past the last tick, so a step is taken off before the title
    // is placed.
    canvas.textOut(roundToInt32(tickX - step.pixels + 20), g.originY + 10, chart_texts::timeAxis());
}

void drawRateGrid(Canvas& canvas, const ChartGeometry& g, char separator)
{
    double gridY = g.originY;
    std::int32_t gridIndex = 0;
    // Stops after the line for 1.0, or earlier when the next label would start above the picture's
    // top edge.
    while (gridIndex <= 10 && velkora::round(gridY - 5) >= 0) {
        const std::int32_t y = roundToInt32(gridY);
        canvas.line(g.originX, y, g.axisEndX, y);
        canvas.textOut(g.originX - 20, roundToInt32(gridY - 5), formatOneDecimal(gridIndex / 10.0, separator));
        ++gridIndex;
        gridY = gridY - g.gridStepY;
    }
    canvas.textOut(g.originX - 15, roundToInt32(gridY + g.gridStepY - 20), chart_texts::rateAxis());
}

} // namespace

std::int32_t timeTickMinutes(double spanSeconds)
{
    if (spanSeconds <= 1200.0)
        return 1;
    if (spanSeconds <= 6000.0)
        return 5;
    return 10;
}

void drawFrame(Canvas& canvas, PaintBoxSize size, const RunParameters& parameters,
               ChartGeometry& geometry, char separator)
{
    const double span = static_cast<double>(parameters.endSeconds) - parameters.loadSeconds;
    computeGeometry(size, span, geometry);

    canvas.setBrushColor(colors::white);
    canvas.setPenColor(colors::black);
    if (size.width < 1 || size.height < 1) { // a box without area shows nothing
        // drawTimeGrid, which normally resets this flag, is not reached here; without the reset a
        // reused geometry would keep an old marker.
        geometry.markerFound = false;
        return;
    }
    canvas.fillRect(0, 0, geometry.rightX, geometry.bottomY);
    if (size.width < 2) {
        geometry.markerFound = false;
        return;
    }

    canvas.textOut(geometry.originX + 20, 20, chart_texts::title());
    drawTimeGrid(canvas, geometry, timeStepFor(span, geometry.pixelsPer10Min),
                 parameters.pointMinutes, geometry);
    drawRateGrid(canvas, geometry, separator);
}

void drawFrame(Canvas& canvas, PaintBoxSize size, const RunParameters& parameters,
               ChartGeometry& geometry)
{
    drawFrame(canvas, size, parameters, geometry, decimalSeparator());
}

} // namespace velkora
