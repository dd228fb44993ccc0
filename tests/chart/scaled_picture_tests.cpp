// The page's pictures: the shared pixel rules in a canvas's byte order, and
// drawn for a screen's pixel ratio.

#include "chart/curve.h"
#include "chart/frame.h"
#include "chart/scaled_canvas.h"
#include "model/decay_run.h"
#include "web/pixel_picture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace velkora {
namespace {

// Copying the four bytes gives the number that a pixel has in memory on this machine, whichever
// end its integers start with.
std::uint32_t rgba(Color c)
{
    const unsigned char bytes[4] = {c.red(), c.green(), c.blue(), 0xFF};
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Simulated once and shared by the tests; the static pointer keeps the run alive for the returned
// reference.
const DecayRun& defaultRun()
{
    static const auto run = [] {
        auto r = std::make_unique<DecayRun>();
        RunParameters p;
        p.setFromTexts("15", "45", "30");
        r->simulateDecay(p);
        r->estimateHalfLife();
        return r;
    }();
    return *run;
}

RunParameters defaults()
{
    RunParameters p;
    p.setFromTexts("15", "45", "30");
    return p;
}

// The frame comes first because it fills in the geometry by which the curve and the marker are
// placed. Its parameters come from the same three texts as the run, so axes and curve belong
// together.
void drawChart(Canvas& canvas, PaintBoxSize size)
{
    ChartGeometry g;
    drawFrame(canvas, size, defaults(), g, '.');
    drawCurve(canvas, g, defaultRun());
    drawMarker(canvas, g, defaultRun(), "30");
}

TEST(PixelPicture, CanvasByteOrderAndTextsAsTheyCame)
{
    PixelPicture picture(4, 3, colors::form);
    picture.setBrushColor(colors::blue);
    picture.fillRect(1, 1, 3, 2);
    picture.setBrushColor(Color{0x123456});
    picture.textOut(2, 1, "a\"b");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(picture.pixels());
    EXPECT_EQ(bytes[0], 0xCF); // the form's red, green, blue, opaque
    EXPECT_EQ(bytes[1], 0xD9);
    EXPECT_EQ(bytes[2], 0xCC);
    EXPECT_EQ(bytes[3], 0xFF);
    EXPECT_EQ(picture.pixels()[4 + 1], rgba(colors::blue));
    // Row 1 of a picture four wide starts at index 4. The fill ends before x 3, so this pixel
    // keeps the ground colour.
    EXPECT_EQ(picture.pixels()[4 + 3], rgba(colors::form));
    // Without a rasteriser the text leaves only its position, with width and height 0; the
    // quotation mark in it never gets into the JSON.
    EXPECT_EQ(picture.cellsJson(), "[[2,1,0,0]]");
}

// A rasteriser of cells of one colour, three pixels to a byte of text, two high.
class BlockTexts : public TextRasteriser {
public:
    // Width and height are handed back through the references, and the cell holds width × height
    // pixels row by row. "ab" becomes 6 by 2, all in the brush colour, so a test can tell each
    // covered pixel.
    std::vector<std::uint32_t> cell(std::string_view text, Color brush, int& width, int& height) override
    {
        width = 3 * static_cast<int>(text.size());
        height = 2;
        return std::vector<std::uint32_t>(static_cast<std::size_t>(width * height), rgba(brush));
    }
};

TEST(PixelPicture, TextsAreDrawnInTheirTurnAndCutAtTheEdges)
{
    // Declared before the picture, which gets its address, and so destroyed after it.
    BlockTexts texts;
    PixelPicture picture(8, 6, colors::form, &texts);
    picture.setPenColor(colors::black);
    picture.line(0, 1, 8, 1);         // under the first text
    picture.setBrushColor(colors::blue);
    picture.textOut(1, 1, "ab");      // columns 1 .. 6, rows 1 and 2
    picture.line(0, 2, 8, 2);         // over it
    // The cell would cover columns 6 to 14, of which the picture has only 6 and 7. The list of
    // cells below still gives the full width of 9.
    picture.textOut(6, 4, "xyz");     // cut at the right and bottom edges
    const auto at = [&](int x, int y) { return picture.pixels()[y * 8 + x]; };
    EXPECT_EQ(at(0, 1), rgba(colors::black));
    EXPECT_EQ(at(1, 1), rgba(colors::blue));
    EXPECT_EQ(at(6, 1), rgba(colors::blue));
    EXPECT_EQ(at(7, 1), rgba(colors::black));
    // The second line was drawn after the text and shows over it, while at (1, 1) the text hides
    // the first line: drawing order decides.
    EXPECT_EQ(at(3, 2), rgba(colors::black));
    EXPECT_EQ(at(6, 5), rgba(colors::blue));
    EXPECT_EQ(at(5, 5), rgba(colors::form));
    EXPECT_EQ(picture.cellsJson(), "[[1,1,6,2],[6,4,9,2]]");
}

TEST(ScaledCanvas, AtRatioOneEveryPixelAsDrawnDirectly)
{
    const PaintBoxSize size{640, 420};
    PixelPicture direct(size.width, size.height, colors::form);
    drawChart(direct, size);
    PixelPicture scaled(size.width, size.height, colors::form);
    ScaledCanvas canvas(scaled, 1.0);
    drawChart(canvas, size);
    EXPECT_EQ(std::memcmp(direct.pixels(), scaled.pixels(), sizeof(std::uint32_t) * size.width * size.height), 0);
    // No rasteriser is given, so the pixels hold no texts; their positions are compared here
    // instead.
    EXPECT_EQ(direct.cellsJson(), scaled.cellsJson());
}

// At a whole ratio, the frame (rectangles, level and upright lines) covers
// exactly the device pixels of the unit pixels it covers at ratio 1.
TEST(ScaledCanvas, AtWholeRatiosTheFrameCoversTheUnitPixelsBlocks)
{
    const PaintBoxSize size{300, 200};
    PixelPicture unit(size.width, size.height, colors::form);
    ChartGeometry g;
    drawFrame(unit, size, defaults(), g, '.');
    for (const int ratio : {2, 3}) {
        PixelPicture device(size.width * ratio, size.height * ratio, colors::form);
        ScaledCanvas canvas(device, ratio);
        drawFrame(canvas, size, defaults(), g, '.');
        int differing = 0;
        // Whole division leads each device pixel back to its unit pixel: at ratio 3, (7, 5)
        // belongs to (2, 1). Differences are counted, so a failure gives one number instead of a
        // message per pixel.
        for (int y = 0; y < size.height * ratio; ++y)
            for (int x = 0; x < size.width * ratio; ++x)
                differing += device.pixels()[y * size.width * ratio + x] !=
                             unit.pixels()[(y / ratio) * size.width + x / ratio];
        EXPECT_EQ(differing, 0) << "ratio " << ratio;
    }
}

TEST(ScaledCanvas, WidePensAndTextsAtRatios)
{
    struct Case {
        double ratio;
        int penWidth;
        int deviceWidth; // of the pen
    };
    // The pen's width is scaled and rounded: 1 × 1.5 = 1.5 becomes 2, and 3 × 1.25 = 3.75 becomes
    // 4.
    for (const Case c : {Case{1.5, 1, 2}, Case{2, 3, 6}, Case{3, 1, 3}, Case{1.25, 3, 4}}) {
        PixelPicture device(64, 64, colors::white);
        ScaledCanvas canvas(device, c.ratio);
        canvas.setPenWidth(c.penWidth);
        canvas.setPenColor(colors::black);
        canvas.line(10, 4, 10, 20); // upright: the pen goes across x
        int covered = 0;
        // Unit row 8 lies well between the line's ends at 4 and 20, so the count along x sees the
        // pen's width and not its ends.
        const int row = deviceUnits(8, c.ratio);
        for (int x = 0; x < 64; ++x)
            covered += device.pixels()[row * 64 + x] == rgba(colors::black);
        EXPECT_EQ(covered, c.deviceWidth) << c.ratio;
        // The pen starts where its first unit pixel starts.
        const int first = deviceUnits(10 - (c.penWidth - 1) / 2, c.ratio);
        EXPECT_EQ(device.pixels()[row * 64 + first], rgba(colors::black)) << c.ratio;
        EXPECT_NE(device.pixels()[row * 64 + first - 1], rgba(colors::black)) << c.ratio;
        canvas.textOut(7, 5, "R");
        // At ratio 1.25 the position (7, 5) becomes 8.75 and 6.25, rounded to 9 and 6.
        EXPECT_EQ(device.cellsJson(), "[[" + std::to_string(deviceUnits(7, c.ratio)) + "," +
                                          std::to_string(deviceUnits(5, c.ratio)) + ",0,0]]");
    }
    EXPECT_EQ(deviceUnits(5, 1.5), 8);  // 7.5 to the even neighbour
    EXPECT_EQ(deviceUnits(7, 1.5), 10); // 10.5 likewise
    // The product of six thousand million does not fit a 32-bit int, so the result is held at a
    // limit instead of overflowing.
    EXPECT_EQ(deviceUnits(2000000000, 3.0), 1000000000);
}

} // namespace
} // namespace velkora
