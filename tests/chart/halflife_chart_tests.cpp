/*
 * Runs a decay from a loading and a total time, draws its half-life chart onto a recording canvas
 * and checks the recorded lines and texts by pixel. A small fixture takes the texts through
 * parameters, simulation and drawing, so each test only looks at the result. The expected heights
 * follow from one scale: at 1000 by 600 the time axis lies at y 539, and 150 minutes reach 479
 * pixels up to y 60.
 */
#include "chart/halflife_chart.h"
#include "tests/chart/recording_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace velkora {
namespace {

using testing::Operation;
using testing::RecordingCanvas;

struct HalfLifeChart {
    RunParameters parameters;
    std::unique_ptr<DecayRun> run = std::make_unique<DecayRun>();
    RecordingCanvas canvas;

    // The run must be simulated before it is drawn, and both steps use the same parameters. The
    // canvas then stays unchanged, so pointers from textNamed hold as long as the chart lives.
    HalfLifeChart(const char* load, const char* total, PaintBoxSize size = {1000, 600})
    {
        parameters.setFromTexts("15", "45", "30");
        parameters.setLimitedFromTexts(load, total, "");
        run->simulateDecay(parameters);
        drawHalfLifeChart(canvas, size, parameters, *run);
    }
};

TEST(HalfLifeChartDrawing, LabelsAndTheLeadReference)
{
    HalfLifeChart chart("45", "180");
    EXPECT_NE(chart.canvas.textNamed("Scheinbare Halbwertszeit in Minuten"), nullptr);
    EXPECT_NE(chart.canvas.textNamed("   t /(min)"), nullptr);
    EXPECT_NE(chart.canvas.textNamed("180"), nullptr);
    const Operation* lead = chart.canvas.textNamed("Pb 214");
    ASSERT_NE(lead, nullptr);
    const auto reference = chart.canvas.linesOfColor(Color{0x008000});
    ASSERT_EQ(reference.size(), 1u);
    EXPECT_EQ(reference[0].y1, reference[0].y2);
    // 150 minutes span 479 pixels above the axis at y 539.
    EXPECT_EQ(halfLifeChartTopMinutes(*chart.run), 150.0);
    EXPECT_EQ(reference[0].y1, 539 - 86); // round(26.8 / 150 * 479) = 86
    EXPECT_EQ(lead->y1, reference[0].y1 - 7);
}

TEST(HalfLifeChartDrawing, CurveFallsTowardsLead214)
{
    HalfLifeChart chart("45", "180");
    const auto curve = chart.canvas.linesOfColor(colors::blue);
    ASSERT_GT(curve.size(), 600u);
    auto yAtColumn = [&curve](int x) {
        for (const auto& segment : curve)
            if (segment.x2 == x)
                return segment.y2;
        // No segment ends in this column; -1 is far from any expected height, so the comparison
        // fails instead of passing by accident.
        return -1;
    };
    auto yOf = [](double minutes) { return 539 - static_cast<int>(std::lround(minutes / 150.0 * 479)); };
    // The columns for 10 and 179 minutes after loading: 102.8 and 28.4 minutes
    // (the curve is steep at 10 minutes: a column spans 13.5 s there).
    EXPECT_NEAR(yAtColumn(100 + static_cast<int>(std::lround(600.0 / 10800 * 799))), yOf(102.8), 6);
    // Here x is 100 + 795 = 895 and y is 539 - 91 = 448, five pixels above the reference at 453.
    EXPECT_NEAR(yAtColumn(100 + static_cast<int>(std::lround(10740.0 / 10800 * 799))), yOf(28.4), 1);
    for (const auto& segment : curve) {
        EXPECT_GE(segment.y2, 60);
        EXPECT_LT(segment.y2, yOf(26.8)); // always above the reference
    }
}

TEST(HalfLifeChartDrawing, NothingWhileTheActivityStillRises)
{
    HalfLifeChart chart("1", "10");
    EXPECT_TRUE(chart.canvas.linesOfColor(colors::blue).empty());
    EXPECT_EQ(halfLifeChartTopMinutes(*chart.run), 50.0);
}

TEST(HalfLifeChartDrawing, BoxWithoutRoomDrawsOnlyTheBackground)
{
    for (const PaintBoxSize size : {PaintBoxSize{1, 600}, PaintBoxSize{600, 1}}) {
        HalfLifeChart chart("15", "45", size);
        EXPECT_TRUE(chart.canvas.ofKind(Operation::Kind::line).empty());
        EXPECT_EQ(chart.canvas.ofKind(Operation::Kind::fill).size(), 1u);
    }
}

} // namespace
} // namespace velkora
