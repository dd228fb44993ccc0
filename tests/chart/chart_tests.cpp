/*
 * Tests the drawing of the chart's frame, curve and marker by recording what is drawn instead of
 * showing it. Run parameters made from texts go to drawFrame, which draws on a RecordingCanvas and
 * fills a ChartGeometry. drawCurve and drawMarker then need that geometry and the run for the same
 * parameters, so the frame must be drawn first. The expectations are exact pixels, mostly for a
 * 1000 x 600 box, so a changed rounding rule or order of additions shows up as a shift of one
 * pixel.
 */
#include "chart/chart_texts.h"
#include "chart/curve.h"
#include "chart/frame.h"
#include "runtime/errors.h"
#include "runtime/integer_text.h"
#include "tests/chart/recording_canvas.h"
#include "tests/model/run_cache.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velkora {
namespace {

using testing::Operation;
using testing::RecordingCanvas;

// Sets a complete set of values first, then puts the case's load, total and point over it through
// the limited setter. All three are texts in minutes or numbers as typed, so "45" for the total
// gives a run of 2700 samples.
RunParameters parametersFor(const char* load, const char* total, const char* point)
{
    RunParameters p;
    p.setFromTexts("15", "45", "30");
    p.setLimitedFromTexts(load, total, point);
    return p;
}

// Pass the same parameters here as to the Frame: the curve and the marker combine the frame's
// geometry with this run, and a different total would put samples in the wrong columns.
const DecayRun& runFor(const RunParameters& p) { return testing::cachedRun(p); }

// Draws a frame on construction and keeps both results. The canvas and the geometry are members
// with default construction, so they are ready before the constructor's body hands them to
// drawFrame.
struct Frame {
    RecordingCanvas canvas;
    ChartGeometry geometry;

    Frame(PaintBoxSize size, const RunParameters& p) { drawFrame(canvas, size, p, geometry, '.'); }

    // Takes a plain function pointer, so the lambdas passed in cannot capture anything. The lines
    // come back in the order drawn, which the tests rely on when they compare by index.
    std::vector<Operation> linesWhere(bool (*keep)(const Operation&)) const
    {
        std::vector<Operation> found;
        for (const auto& op : canvas.ofKind(Operation::Kind::line))
            if (keep(op))
                found.push_back(op);
        return found;
    }
    std::vector<Operation> verticalLines() const
    {
        return linesWhere([](const Operation& op) { return op.x1 == op.x2; });
    }
    std::vector<Operation> horizontalLines() const
    {
        return linesWhere([](const Operation& op) { return op.y1 == op.y2; });
    }
};

// The margins are a tenth of the box: 100 across and 60 down. The right margin is one and a half
// times the left one, so the axis ends at 999 - 150 = 849 and is 849 - 100 = 749 long. Upwards it
// runs from 599 - 60 = 539 over 479 pixels.
TEST(ChartFrame, DefaultGeometryAt1000x600)
{
    Frame f({1000, 600}, parametersFor("15", "45", "30"));
    const ChartGeometry& g = f.geometry;
    EXPECT_EQ(g.originX, 100);
    EXPECT_EQ(g.rightX, 999);
    EXPECT_EQ(g.axisEndX, 849);
    EXPECT_EQ(g.axisLengthX, 749);
    EXPECT_EQ(g.marginY, 60);
    EXPECT_EQ(g.bottomY, 599);
    EXPECT_EQ(g.originY, 539);
    EXPECT_EQ(g.axisLengthY, 479);
    EXPECT_DOUBLE_EQ(g.pixelsPer10Min, 600.0 / 2700.0 * 749);
    EXPECT_DOUBLE_EQ(g.gridStepY, 47.9);
    EXPECT_TRUE(g.markerFound);
    // Minute 30 is second 1800 of 2700: 100 + 1800 / 2700 * 749 = 599.33, rounded to 599.
    EXPECT_EQ(g.markerX, 599);

    // The order matters here: brush and pen must be set before the background is filled, and the
    // fill must come before any text or it would cover it.
    const auto& ops = f.canvas.operations;
    ASSERT_GE(ops.size(), 4u);
    EXPECT_EQ(ops[0].kind, Operation::Kind::brush);
    EXPECT_EQ(ops[0].color, colors::white);
    EXPECT_EQ(ops[1].kind, Operation::Kind::pen);
    EXPECT_EQ(ops[1].color, colors::black);
    EXPECT_EQ(ops[2].kind, Operation::Kind::fill);
    EXPECT_EQ(std::vector<int>({ops[2].x1, ops[2].y1, ops[2].x2, ops[2].y2}), std::vector<int>({0, 0, 999, 599}));
    EXPECT_EQ(ops[3].kind, Operation::Kind::text);
    EXPECT_EQ(ops[3].text, chart_texts::title());
    EXPECT_EQ(ops[3].x1, 120);
    EXPECT_EQ(ops[3].y1, 20);
}

TEST(ChartFrame, DefaultTimeGridTicksAndLabels)
{
    Frame f({1000, 600}, parametersFor("15", "45", "30"));
    const std::vector<int> tickX = {100, 183, 266, 350, 433, 516, 599, 683, 766, 849};
    // A label starts left of its tick, by 3 pixels for one digit and by 5 for two: 183 - 3 = 180
    // for "5", 266 - 5 = 261 for "10".
    const std::vector<int> labelX = {97, 180, 261, 345, 428, 511, 594, 678, 761, 844};
    const auto ticks = f.verticalLines();
    ASSERT_EQ(ticks.size(), tickX.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_EQ(ticks[i].x1, tickX[i]);
        EXPECT_EQ(ticks[i].y1, 60);
        EXPECT_EQ(ticks[i].y2, 540); // the time axis row 539 is the last one drawn
        const Operation* label = f.canvas.textNamed(std::to_string(5 * i));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->x1, labelX[i]);
        EXPECT_EQ(label->y1, 549);
    }
    const Operation* title = f.canvas.textNamed(chart_texts::timeAxis());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->x1, 869);
    EXPECT_EQ(title->y1, 549);
}

TEST(ChartFrame, DefaultRateGridLinesLabelsAndLetter)
{
    Frame f({1000, 600}, parametersFor("15", "45", "30"));
    // Each line lies 47.9 pixels above the one before, and only the drawn position is rounded: 539
    // - 47.9 = 491.1 gives 491, and five steps give 299.5, drawn at 300. Rounding the step itself
    // to 48 would end at 59 instead of 60.
    const std::vector<int> lineY = {539, 491, 443, 395, 347, 300, 252, 204, 156, 108, 60};
    const auto lines = f.horizontalLines();
    ASSERT_EQ(lines.size(), lineY.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].y1, lineY[i]);
        EXPECT_EQ(lines[i].x1, 100);
        EXPECT_EQ(lines[i].x2, 849);
        const std::string text = i == 10 ? "1.0" : "0." + std::to_string(i);
        const Operation* label = f.canvas.textNamed(text);
        ASSERT_NE(label, nullptr) << text;
        EXPECT_EQ(label->x1, 80);
        EXPECT_EQ(label->y1, lineY[i] - 5);
    }
    // The letter stands 20 pixels above the topmost line, 60 - 20 = 40.
    const Operation* letter = f.canvas.textNamed("R");
    ASSERT_NE(letter, nullptr);
    EXPECT_EQ(letter->x1, 85);
    EXPECT_EQ(letter->y1, 40);
    // Ends with a white brush and a black pen for the curve to draw on.
    EXPECT_EQ(f.canvas.ofKind(Operation::Kind::brush).back().color, colors::white);
    EXPECT_EQ(f.canvas.ofKind(Operation::Kind::pen).back().color, colors::black);
}

TEST(ChartFrame, RateLabelsUseTheSeparator)
{
    RecordingCanvas canvas;
    ChartGeometry g;
    drawFrame(canvas, {1000, 600}, parametersFor("15", "45", "30"), g, ',');
    EXPECT_NE(canvas.textNamed("0,5"), nullptr);
    EXPECT_EQ(canvas.textNamed("0.5"), nullptr);
}

TEST(ChartFrame, OneMinuteTicksUpToTwentyMinutes)
{
    Frame f({1000, 600}, parametersFor("15", "20", "10"));
    const auto ticks = f.verticalLines();
    ASSERT_EQ(ticks.size(), 21u);
    EXPECT_EQ(ticks[10].x1, 474); // 474.4999...
    EXPECT_EQ(ticks.back().x1, 849);
    EXPECT_EQ(f.canvas.textNamed("10")->x1, 469);
    EXPECT_TRUE(f.geometry.markerFound);
    EXPECT_EQ(f.geometry.markerX, 474);
}

// Ticks five minutes apart stop at 45 of 47 minutes, at 100 + 45 / 47 * 749 = 817. The axis title
// follows the last tick (817 + 20), while the horizontal lines still run to the axis end.
TEST(ChartFrame, LastTickShortOfTheAxisEnd)
{
    Frame f({1000, 600}, parametersFor("15", "47", "30"));
    const auto ticks = f.verticalLines();
    ASSERT_EQ(ticks.size(), 10u);
    EXPECT_EQ(ticks.back().x1, 817);
    EXPECT_EQ(f.canvas.textNamed(chart_texts::timeAxis())->x1, 837);
    EXPECT_EQ(f.horizontalLines().front().x2, 849);
}

// Minute 75 falls between the ticks for 70 and 80, so markerFound stays false. It tells whether a
// tick lies on the point, not whether drawMarker can draw it.
TEST(ChartFrame, TenMinuteTicksWithoutMatchingPoint)
{
    Frame f({1000, 600}, parametersFor("15", "180", "75"));
    const auto ticks = f.verticalLines();
    ASSERT_EQ(ticks.size(), 19u);
    EXPECT_NE(f.canvas.textNamed("180"), nullptr);
    EXPECT_FALSE(f.geometry.markerFound);
}

struct WidthCase {
    const char* name;
    int width;
    int originX, axisEndX;
};

class ChartFrameWidths : public ::testing::TestWithParam<WidthCase> {};

// Half pixels of the right margin go to the even number: at width 1010 it is 151.5, taken as 152
// (1009 - 152 = 857), at 1030 it is 154.5, taken as 154 (1029 - 154 = 875). Width 801 has no tie.
TEST_P(ChartFrameWidths, RoundsTheAxisMarginTiesToEven)
{
    Frame f({GetParam().width, 600}, parametersFor("15", "45", "30"));
    EXPECT_EQ(f.geometry.originX, GetParam().originX);
    EXPECT_EQ(f.geometry.axisEndX, GetParam().axisEndX);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChartFrameWidths,
    ::testing::Values(WidthCase{"w1010", 1010, 101, 857}, WidthCase{"w1030", 1030, 103, 875},
                      WidthCase{"w801", 801, 80, 680}),
    [](const auto& info) { return std::string(info.param.name); });

struct HeightCase {
    const char* name;
    int height;
    std::vector<int> lineY;
    std::vector<int> labelY;
    int letterY;
};

class ChartFrameHeights : public ::testing::TestWithParam<HeightCase> {};

TEST_P(ChartFrameHeights, AccumulatedRateGrid)
{
    const HeightCase& c = GetParam();
    Frame f({1000, c.height}, parametersFor("15", "45", "30"));
    std::vector<int> lineY;
    for (const auto& op : f.horizontalLines())
        lineY.push_back(op.y1);
    EXPECT_EQ(lineY, c.lineY);
    std::vector<int> labelY;
    // Only the rate labels start 20 pixels left of the axis, so the column alone separates them
    // from the title, the time labels and the letter.
    for (const auto& op : f.canvas.ofKind(Operation::Kind::text))
        if (op.x1 == f.geometry.originX - 20)
            labelY.push_back(op.y1);
    EXPECT_EQ(labelY, c.labelY);
    EXPECT_EQ(f.canvas.textNamed("R")->y1, c.letterY);
}

// The grid stops as soon as a label would lie above the box. At height 20 the step is 1.5:
// position 12.5 draws its line at 12 but its label, 7.5, at 8, since each is rounded by itself.
// The line at 3.5 is left out, its label being at -1.5. At height 5 even the first label would be
// at -1, so no line is left, yet the letter is still drawn.
INSTANTIATE_TEST_SUITE_P(Cases, ChartFrameHeights,
    ::testing::Values(
        HeightCase{"h20", 20, {17, 16, 14, 12, 11, 10, 8, 6, 5}, {12, 10, 9, 8, 6, 4, 3, 2, 0}, -15},
        HeightCase{"h6", 6, {5, 4}, {0, 0}, -16},
        HeightCase{"h5", 5, {}, {}, -16}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChartFrame, Height40StopsBeforeTheLineForOne)
{
    // The line for 1.0 would lie at the accumulated 3.99999..., its label above the box.
    Frame f({1000, 40}, parametersFor("15", "45", "30"));
    EXPECT_EQ(f.horizontalLines().size(), 10u);
    EXPECT_NE(f.canvas.textNamed("0.9"), nullptr);
    EXPECT_EQ(f.canvas.textNamed("1.0"), nullptr);
}

TEST(ChartFrame, NarrowPaintBoxDrawsOnlyTheBackground)
{
    for (int width : {1}) {
        Frame f({width, 600}, parametersFor("15", "45", "30"));
        EXPECT_TRUE(f.canvas.ofKind(Operation::Kind::line).empty());
        EXPECT_TRUE(f.canvas.ofKind(Operation::Kind::text).empty());
        EXPECT_EQ(f.canvas.ofKind(Operation::Kind::fill).size(), 1u);
        EXPECT_FALSE(f.geometry.markerFound);

        // A fresh canvas, so that only what the curve and the marker draw is looked at.
        RecordingCanvas rest;
        const RunParameters p = parametersFor("15", "45", "30");
        drawCurve(rest, f.geometry, runFor(p));
        drawMarker(rest, f.geometry, runFor(p), "30");
        EXPECT_TRUE(rest.ofKind(Operation::Kind::line).empty());
    }
}

// A box without area (a very low screen gives height 0) has nothing to show:
// no fill, no line, no text, from the frame, the curve or the marker.
TEST(ChartFrame, BoxWithoutAreaDrawsNothing)
{
    const RunParameters p = parametersFor("15", "45", "30");
    for (const PaintBoxSize size : {PaintBoxSize{0, 600}, PaintBoxSize{-5, 600}, PaintBoxSize{1000, 0},
                                    PaintBoxSize{1000, -5}, PaintBoxSize{0, 0}}) {
        // All three parts draw on the one canvas, so the checks below cover them together.
        Frame f(size, p);
        drawCurve(f.canvas, f.geometry, runFor(p));
        drawMarker(f.canvas, f.geometry, runFor(p), "30");
        for (const auto kind : {Operation::Kind::fill, Operation::Kind::line, Operation::Kind::text})
            EXPECT_TRUE(f.canvas.ofKind(kind).empty()) << size.width << "x" << size.height;
        EXPECT_FALSE(f.geometry.markerFound);
    }
}

// One segment for each pixel of the axis length, 749 in all, each starting where the last one
// ended so that the curve has no gaps. The highest point is the run's peak, which is scaled to the
// full axis: 539 - 479 = 60.
TEST(ChartCurve, DefaultCurveAt1000x600)
{
    const RunParameters p = parametersFor("15", "45", "30");
    Frame f({1000, 600}, p);
    RecordingCanvas canvas;
    drawCurve(canvas, f.geometry, runFor(p));
    const auto segments = canvas.linesOfColor(colors::blue);
    ASSERT_EQ(segments.size(), 749u);
    EXPECT_EQ(canvas.operations.front().kind, Operation::Kind::pen);
    EXPECT_EQ(std::vector<int>({segments[0].x1, segments[0].y1, segments[0].x2, segments[0].y2}),
              std::vector<int>({100, 182, 101, 180}));
    EXPECT_EQ(std::vector<int>({segments[1].x2, segments[1].y2}), std::vector<int>({102, 179}));
    EXPECT_EQ(std::vector<int>({segments.back().x2, segments.back().y2}), std::vector<int>({849, 205}));
    int top = 600;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        top = std::min(top, segments[i].y2);
        if (i > 0) {
            EXPECT_EQ(segments[i].x1, segments[i - 1].x2);
            EXPECT_EQ(segments[i].y1, segments[i - 1].y2);
        }
    }
    EXPECT_EQ(top, 60);
}

// Width 801 gives an axis of 600 pixels for 2700 samples, 4.5 to a column, so every other column
// falls on a tie: 4.5 takes sample 4 and 13.5 takes 14. Cutting off would give 13 for the latter,
// rounding halves up 5 for the former.
TEST(ChartCurve, ColumnsShowTheNearestSampleTiesToEven)
{
    const RunParameters p = parametersFor("15", "45", "30");
    Frame f({801, 600}, p);
    ASSERT_EQ(f.geometry.axisLengthX, 600);
    const DecayRun& run = runFor(p);
    RecordingCanvas canvas;
    drawCurve(canvas, f.geometry, run);
    const auto segments = canvas.linesOfColor(colors::blue);
    const int expectedSamples[] = {4, 9, 14, 18, 22, 27, 32};
    for (std::size_t i = 0; i < std::size(expectedSamples); ++i) {
        const double normalised = run.betaSamples[static_cast<std::size_t>(expectedSamples[i])] / run.betaPeak;
        // Segment i ends in column i + 1, so its end point is the one compared. 479 is the axis
        // length at height 600.
        EXPECT_EQ(segments[i].y2, f.geometry.originY - static_cast<int>(velkora::round(479.0 * normalised)))
            << "column " << i + 1;
    }
}

struct MarkerCase {
    const char* name;
    const char* total;
    const char* point;
    int x, yTop, yEnd;
};

class ChartMarker : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(ChartMarker, PurpleThreePixelsOnTheCurve)
{
    const MarkerCase& c = GetParam();
    const RunParameters p = parametersFor("15", c.total, c.point);
    Frame f({1000, 600}, p);
    RecordingCanvas canvas;
    drawMarker(canvas, f.geometry, runFor(p), c.point);
    const auto marker = canvas.linesOfColor(colors::purple);
    ASSERT_EQ(marker.size(), 1u);
    EXPECT_EQ(marker[0].width, 3);
    EXPECT_EQ(marker[0].x1, c.x);
    EXPECT_EQ(marker[0].x2, c.x);
    // A negative yTop means that the case states no heights and only the column is checked.
    if (c.yTop >= 0) {
        EXPECT_EQ(marker[0].y1, c.yTop);
        EXPECT_EQ(marker[0].y2, c.yEnd);
    }
    // The pen must be back at width 1 afterwards, or whatever is drawn next on this canvas would
    // be three pixels wide.
    EXPECT_EQ(canvas.ofKind(Operation::Kind::penWidth).back().width, 1);
}

// The column comes from the minute itself, not from a tick: minute 32 gives 100 + 1920 / 2700 *
// 749 = 632.6, so 633, and minute 75 of 180 is drawn at 412 although no tick lies there.
INSTANTIATE_TEST_SUITE_P(Cases, ChartMarker,
    ::testing::Values(MarkerCase{"onTick", "45", "30", 599, 110, 141},
                      MarkerCase{"betweenTicks", "45", "32", 633, 120, 151},
                      MarkerCase{"tenMinuteGrid", "180", "75", 412, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

// The first text ends in the letter O, not a zero. The text has to be converted before the pen is
// touched, so a failure leaves the canvas without a single operation.
TEST(ChartMarkerFailures, RejectedTextRaisesBeforeDrawing)
{
    const RunParameters p = parametersFor("15", "45", "30");
    Frame f({1000, 600}, p);
    RecordingCanvas canvas;
    EXPECT_THROW(drawMarker(canvas, f.geometry, runFor(p), "3O"), EConvertError);
    EXPECT_THROW(drawMarker(canvas, f.geometry, runFor(p), ""), EConvertError);
    EXPECT_TRUE(canvas.operations.empty());
}

TEST(ChartMarkerFailures, MinuteOutsideTheRunIsNotDrawn)
{
    const RunParameters p = parametersFor("15", "45", "30");
    Frame f({1000, 600}, p);
    RecordingCanvas canvas;
    drawMarker(canvas, f.geometry, runFor(p), "46"); // sample 2760 of 2700
    drawMarker(canvas, f.geometry, runFor(p), "-1");
    EXPECT_TRUE(canvas.ofKind(Operation::Kind::line).empty());
    // The end of the run is included: minute 45 is sample 2700. All three calls share the canvas,
    // so the one line counted below is this call's.
    drawMarker(canvas, f.geometry, runFor(p), "45"); // the last sample exists
    EXPECT_EQ(canvas.ofKind(Operation::Kind::line).size(), 1u);
}

} // namespace
} // namespace velkora
