/*
 * Reads back single pixels of a QImage to check what RasterCanvas draws. The first tests put one
 * rectangle, line or text on a small image of their own. The RasterChart tests share one picture
 * of a whole chart, drawn once before the first of them, and look only at chosen points of it.
 * Right and bottom edges and the end points of lines must stay undrawn throughout.
 */
#include "chart/chart_texts.h"
#include "chart/curve.h"
#include "chart/frame.h"
#include "platform/RasterCanvas.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace velkora {
namespace {

// qRgb sets full alpha, as QImage::pixel returns it for Format_RGB32, so colours can be compared
// with ==.
const QRgb white = qRgb(255, 255, 255);
const QRgb black = qRgb(0, 0, 0);
const QRgb blue = qRgb(0, 0, 255);
const QRgb purple = qRgb(128, 0, 128);
const QRgb formColour = qRgb(207, 217, 204);

QImage blankImage(int width, int height)
{
    // A new QImage holds uninitialised pixels, hence the fill.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(white);
    return image;
}

TEST(RasterCanvasPixels, FillRectLeavesOutRightAndBottomEdges)
{
    QImage image = blankImage(10, 10);
    RasterCanvas canvas(image);
    canvas.setBrushColor(colors::black);
    canvas.fillRect(2, 3, 6, 8);
    // Columns 2 to 5 and rows 3 to 7 are black; checking all 100 pixels also catches paint outside
    // them.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            EXPECT_EQ(image.pixel(x, y), (x >= 2 && x < 6 && y >= 3 && y < 8) ? black : white)
                << x << "," << y;
}

struct LineCase {
    const char* name;
    int x1, y1, x2, y2;
    int pixels; // drawn pixels: the longer extent, without the end point
};

class RasterCanvasLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(RasterCanvasLines, StartAtTheFirstPointAndLeaveOutTheEnd)
{
    const LineCase& c = GetParam();
    QImage image = blankImage(12, 12);
    RasterCanvas canvas(image);
    // No pen is set, so the black expected below is the canvas's initial pen colour.
    canvas.line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(image.pixel(c.x1, c.y1), black);
    EXPECT_EQ(image.pixel(c.x2, c.y2), white);
    // The exact count finds gaps as well as doubled pixels: risingSteep spans 1 by 7 and must give
    // 7.
    int drawn = 0;
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            drawn += image.pixel(x, y) == black;
    EXPECT_EQ(drawn, c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Cases, RasterCanvasLines,
    ::testing::Values(LineCase{"right", 1, 1, 6, 1, 5}, LineCase{"left", 6, 1, 1, 1, 5},
                      LineCase{"down", 2, 1, 2, 9, 8}, LineCase{"up", 2, 9, 2, 1, 8},
                      LineCase{"risingSteep", 3, 9, 4, 2, 7}, LineCase{"fallingShallow", 1, 2, 9, 4, 8},
                      LineCase{"diagonalUpLeft", 8, 8, 2, 2, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RasterCanvasPixels, TextFillsItsCellAndShowsCharacters)
{
    QImage image = blankImage(300, 40);
    // A ground other than white makes the edge of the text's white cell visible.
    image.fill(formColour);
    RasterCanvas canvas(image);
    canvas.setBrushColor(colors::white);
    canvas.textOut(5, 7, chart_texts::title());
    const QFontMetrics metrics{QFont()};
    EXPECT_EQ(image.pixel(5, 7), white); // top-left corner of the cell
    EXPECT_EQ(image.pixel(4, 7), formColour);
    EXPECT_EQ(image.pixel(5, 6), formColour);
    // Smoothed glyph edges are grey, so dark pixels are counted against a loose bound instead of
    // comparing shapes.
    int dark = 0;
    for (int y = 7; y < 7 + metrics.height(); ++y)
        for (int x = 5; x < 300; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 50);
}

class RasterChart : public ::testing::Test {
protected:
    // The marker is drawn last, over frame and curve, and all three share one geometry.
    static void SetUpTestSuite()
    {
        RunParameters p;
        p.setFromTexts("15", "45", "30");
        run = new DecayRun;
        run->simulateDecay(p);
        image = new QImage(1000, 600, QImage::Format_RGB32);
        image->fill(formColour);
        RasterCanvas canvas(*image);
        ChartGeometry g;
        drawFrame(canvas, {1000, 600}, p, g, '.');
        drawCurve(canvas, g, *run);
        drawMarker(canvas, g, *run, "30");
    }
    static void TearDownTestSuite()
    {
        delete image;
        delete run;
    }
    // Static, because GoogleTest makes a new fixture object for each test; the suite owns both
    // objects until its teardown.
    static inline DecayRun* run = nullptr;
    static inline QImage* image = nullptr;
};

TEST_F(RasterChart, CurveStartsBlueAtItsFirstPoint)
{
    EXPECT_EQ(image->pixel(100, 182), blue);
    // One column on, the curve is already two rows higher, as y grows downwards.
    EXPECT_EQ(image->pixel(101, 180), blue);
}

TEST_F(RasterChart, MarkerIsPurpleAndThreePixelsWide)
{
    for (int y : {110, 125, 140}) {
        EXPECT_EQ(image->pixel(598, y), purple);
        EXPECT_EQ(image->pixel(599, y), purple);
        EXPECT_EQ(image->pixel(600, y), purple);
        EXPECT_NE(image->pixel(597, y), purple);
        EXPECT_NE(image->pixel(601, y), purple);
    }
    EXPECT_NE(image->pixel(599, 141), purple); // the end point is left out
}

TEST_F(RasterChart, LastColumnAndRowKeepTheFormColour)
{
    EXPECT_EQ(image->pixel(999, 300), formColour);
    EXPECT_EQ(image->pixel(500, 599), formColour);
    // The white area ends at column 998 and row 598 of the 1000 by 600 image.
    EXPECT_EQ(image->pixel(998, 598), white);
}

TEST_F(RasterChart, GridLinesAreBlackAndTheAxisEndIsLeftOut)
{
    EXPECT_EQ(image->pixel(183, 300), black);
    EXPECT_EQ(image->pixel(848, 539), black);
    EXPECT_EQ(image->pixel(183, 540), white);
}

} // namespace
} // namespace velkora
