/*
 * Turns sound amplitudes into decibel heights and paints them as a bar meter. Bars, threshold and
 * gate share one vertical mapping, so their heights compare directly. The ground is painted first
 * and the lines last, over the bars.
 */
#include "chart/level_meter.h"

#include "runtime/fast_math.h"

#include <algorithm>
#include <cmath>

namespace velkora {

double decibelsOf(double amplitude)
{
    // The negated test also sends NaN to the floor, with zero and negative values.
    if (!(amplitude > 0.0))
        return levelMeterFloorDecibels;
    const double db = 20.0 * fastLn(amplitude) / 2.302585092994046;
    return std::max(levelMeterFloorDecibels, db);
}

void drawLevelMeter(Canvas& canvas, int width, int height, double ratio, const LevelMeterView& view)
{
    using namespace level_meter_colors;
    canvas.setBrushColor(ground);
    canvas.fillRect(0, 0, width, height);
    const int pen = std::max(1, static_cast<int>(std::lround(ratio)));
    const int markRoom = std::max(3, static_cast<int>(std::lround(4.0 * ratio)));
    const int top = markRoom + pen, bottom = height - pen;
    // Amplitude 0.1 is -20 dB, so a share of 0.75 of the way from bottom to top.
    auto yOf = [&](double amplitude) {
        const double share = (decibelsOf(amplitude) - levelMeterFloorDecibels) / -levelMeterFloorDecibels;
        return bottom - static_cast<int>(std::lround(share * (bottom - top)));
    };
    const std::size_t n = view.peaks.size();
    if (n > 0) {
        // A gap between bars where they are wide enough to show one.
        const int gap = static_cast<std::size_t>(width) >= 3 * n ? 1 : 0;
        // Multiplying before dividing spreads the remainder: 30 slots on 100 pixels start at 0, 3,
        // 6, 10 and so on.
        const auto at = [&](std::size_t i) {
            return static_cast<int>(static_cast<long long>(i) * width / static_cast<long long>(n));
        };
        for (std::size_t i = 0; i < n; ++i) {
            const int x1 = at(i);
            // At least one pixel, even when slots outnumber pixels.
            const int x2 = std::max(x1 + 1, at(i + 1) - gap);
            canvas.setBrushColor(bars);
            canvas.fillRect(x1, yOf(view.peaks[i]), x2, bottom);
            if (i < view.clicks.size() && view.clicks[i] > 0) {
                canvas.setBrushColor(clickMark);
                canvas.fillRect(x1, 0, x2, markRoom);
            }
        }
    }
    canvas.setPenWidth(pen);
    canvas.setPenColor(threshold);
    const int t = yOf(view.threshold);
    canvas.line(0, t, width, t);
    if (view.gate > 0.0) {
        canvas.setPenColor(gate);
        const int g = yOf(view.gate);
        // Dashes three pen widths long with equal gaps.
        for (int x = 0; x < width; x += 6 * pen)
            canvas.line(x, g, std::min(width, x + 3 * pen), g);
    }
    canvas.setPenColor(frame);
    canvas.setPenWidth(1);
    canvas.line(0, height - 1, width, height - 1);
}

} // namespace velkora
