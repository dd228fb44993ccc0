#pragma once
// Where the chart lies in the paint box, computed by drawFrame for each chart.

#include <cstdint>

namespace velkora {

struct PaintBoxSize {
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(PaintBoxSize, PaintBoxSize) = default;
};

struct ChartGeometry {
    std::int32_t originX = 0;     // width div 10: the rate axis, left end of the time axis
    std::int32_t rightX = 0;      // width - 1
    std::int32_t axisEndX = 0;    // rightX - round(1.5f * originX): right end of the time axis
    std::int32_t axisLengthX = 0; // axisEndX - originX
    std::int32_t marginY = 0;     // height div 10: the line for rate 1.0
    std::int32_t bottomY = 0;     // height - 1
    std::int32_t originY = 0;     // bottomY - marginY: the time axis, rate 0
    std::int32_t axisLengthY = 0; // originY - marginY
    double pixelsPer10Min = 0.0;  // (600 / span) * axisLengthX
    double gridStepY = 0.0;       // axisLengthY / 10
    bool markerFound = false;     // a time tick fell on the time point
    std::int32_t markerX = 0;     // round(x) of that tick; kept when no tick matches

    // A time axis of at least one pixel in a box of at least one row: the
    // curve and the marker have somewhere to go.
    bool hasRoomForAxes() const { return axisLengthX >= 1 && bottomY >= 0; }
};

} // namespace velkora
