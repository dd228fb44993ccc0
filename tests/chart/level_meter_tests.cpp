// The click counter's level meter: decibels of full scale on its scale, the
// threshold and the gate as lines where their loudness lies, a mark above
// each slot in which a click was heard, and bars as tall as their peaks.

#include "chart/level_meter.h"
#include "tests/chart/recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velkora {
namespace {

using testing::Operation;
using testing::RecordingCanvas;

TEST(LevelMeter, DecibelsOfFullScaleDownToItsFloor)
{
    EXPECT_EQ(decibelsOf(1.0), 0.0);
    EXPECT_NEAR(decibelsOf(0.1), -20.0, 1e-12);
    EXPECT_NEAR(decibelsOf(0.5), -6.020599913279624, 1e-12);
    EXPECT_EQ(decibelsOf(1e-6), levelMeterFloorDecibels);
    EXPECT_EQ(decibelsOf(0.0), levelMeterFloorDecibels);
    EXPECT_EQ(decibelsOf(std::nan("")), levelMeterFloorDecibels);
}

TEST(LevelMeter, ThresholdGateClicksAndBarsWhereTheirLoudnessLies)
{
    LevelMeterView view;
    view.peaks.assign(100, 1e-5f); // below the scale: no bar
    view.clicks.assign(100, 0);
    view.peaks[50] = 0.1f;         // -20 dB
    view.clicks[50] = 2;
    view.threshold = 0.01;         // -40 dB: half way up
    view.gate = 0.1;               // -20 dB
    RecordingCanvas canvas;
    const int width = 400, height = 104;
    drawLevelMeter(canvas, width, height, 1.0, view);
    // The scale runs from the bottom (-80 dB) to below the marks' room (0 dB).
    const int top = 4 + 1, bottom = height - 1;
    const int half = bottom - static_cast<int>(std::lround(0.5 * (bottom - top)));
    const int quarter = bottom - static_cast<int>(std::lround(0.75 * (bottom - top)));

    const auto threshold = canvas.linesOfColor(level_meter_colors::threshold);
    ASSERT_EQ(threshold.size(), 1u);
    EXPECT_EQ(threshold[0].y1, half);
    EXPECT_EQ(threshold[0].y2, half);
    EXPECT_EQ(threshold[0].x2 - threshold[0].x1, width);
    const auto gate = canvas.linesOfColor(level_meter_colors::gate);
    ASSERT_GT(gate.size(), 10u); // dashed across
    for (const Operation& dash : gate)
        EXPECT_EQ(dash.y1, quarter);

    // Of the fills: the ground, one bar of height, one click mark over the same slot.
    const auto fills = canvas.ofKind(Operation::Kind::fill);
    int bars = 0, marks = 0;
    for (const Operation& f : fills) {
        if (f.x1 == 0 && f.x2 == width)
            continue; // the ground
        if (f.y1 == 0) {
            ++marks;
            EXPECT_EQ(f.x1, 50 * width / 100);
        } else if (f.y2 > f.y1) {
            ++bars;
            EXPECT_EQ(f.x1, 50 * width / 100);
            EXPECT_EQ(f.y1, quarter);
            EXPECT_EQ(f.y2, bottom);
        }
    }
    EXPECT_EQ(bars, 1);
    EXPECT_EQ(marks, 1);

    // Before the gate is known, no gate line.
    view.gate = 0.0;
    RecordingCanvas noGate;
    drawLevelMeter(noGate, width, height, 1.0, view);
    EXPECT_TRUE(noGate.linesOfColor(level_meter_colors::gate).empty());
}

} // namespace
} // namespace velkora
