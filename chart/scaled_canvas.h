#pragma once
// A chart laid out in the units of a paint box, drawn onto a canvas with
// `ratio` device pixels to the unit (a screen's devicePixelRatio), so that it
// is rasterised for the device rather than enlarged from a smaller picture.
// Unit (x, y) becomes device pixel round(x * ratio); a pen of width w becomes
// round(w * ratio) device pixels covering the unit pixels that the pen would
// cover at ratio 1. At a whole ratio, rectangles and level or upright lines
// cover exactly the device pixels of the unit pixels they cover at ratio 1;
// at ratio 1 every call passes through unchanged.

#include "chart/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velkora {

// round(units * ratio), ties to even as every rounding of the program; far
// outside any picture, the value is kept within int's range.
inline int deviceUnits(int units, double ratio)
{
    const double device = std::nearbyint(static_cast<double>(units) * ratio);
    return static_cast<int>(std::clamp(device, -1.0e9, 1.0e9));
}

class ScaledCanvas : public Canvas {
public:
    ScaledCanvas(Canvas& device, double ratio) : device_(device), ratio_(ratio)
    {
        devicePenWidth_ = std::max(1, toDevice(1));
        device_.setPenWidth(devicePenWidth_);
    }

    void setBrushColor(Color color) override { device_.setBrushColor(color); }
    void setPenColor(Color color) override { device_.setPenColor(color); }
    void setPenWidth(int width) override
    {
        penWidth_ = std::max(1, width);
        devicePenWidth_ = std::max(1, toDevice(penWidth_));
        device_.setPenWidth(devicePenWidth_);
    }
    void fillRect(int x1, int y1, int x2, int y2) override
    {
        device_.fillRect(toDevice(x1), toDevice(y1), toDevice(x2), toDevice(y2));
    }
    void line(int x1, int y1, int x2, int y2) override
    {
        // A pen of width w repeats each pixel across the line's main direction,
        // over unit offsets -(w-1)/2 .. w/2; the device pen is moved across
        // the line so that it starts where the first of them starts.
        const int dx1 = toDevice(x1), dy1 = toDevice(y1), dx2 = toDevice(x2), dy2 = toDevice(y2);
        const int across = toDevice(-((penWidth_ - 1) / 2)) + (devicePenWidth_ - 1) / 2;
        if (std::abs(dy2 - dy1) > std::abs(dx2 - dx1))
            device_.line(dx1 + across, dy1, dx2 + across, dy2);
        else
            device_.line(dx1, dy1 + across, dx2, dy2 + across);
    }
    void textOut(int x, int y, std::string_view text) override { device_.textOut(toDevice(x), toDevice(y), text); }

private:
    int toDevice(int units) const { return deviceUnits(units, ratio_); }

    Canvas& device_;
    double ratio_;
    int penWidth_ = 1;
    int devicePenWidth_ = 1;
};

} // namespace velkora
