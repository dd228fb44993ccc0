#pragma once
// A chart laid out in the units of a paint box, drawn onto a canvas with
// `ratio` device pixels to the unit (a screen's devicePixelRatio), so that it
// is rasterised for the device rather than enlarged from a smaller picture.
// Unit (x, y) becomes device pixel round(x * ratio); a pen of width w becomes
// round(w * ratio) device pixels covering the unit pixels that the pen would
// cover at ratio 1. At ratio 1 every call passes through unchanged.

#include "chart/canvas.h"

#include <algorithm>
#include <cmath>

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
        // A pen of width w covers unit offsets -(w-1)/2 .. w/2 across the line;
        // the device pen starts where the first of them starts.
        const int shift = toDevice(-((penWidth_ - 1) / 2)) + (devicePenWidth_ - 1) / 2;
        device_.line(toDevice(x1) + shift, toDevice(y1) + shift, toDevice(x2) + shift, toDevice(y2) + shift);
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
