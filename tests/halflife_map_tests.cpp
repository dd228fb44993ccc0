// The half-life map, as numbers and as a picture on a recording canvas.

#include "chart/colour_scale.h"
#include "chart/halflife_map_chart.h"
#include "model/halflife_map.h"
#include "tests/recording_canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace velkora {
namespace {

using testing::Operation;
using testing::RecordingCanvas;

// Built at the first call and then shared: the tests read one map instead of simulating its runs
// again, and the const reference keeps them from changing it for each other.
const HalfLifeMap& map60()
{
    static const HalfLifeMap map(60);
    return map;
}

TEST(HalfLifeMapModel, HoldsTheWindowsEstimateOfEachRun)
{
    const HalfLifeMap& map = map60();
    EXPECT_EQ(map.totalMinutes(), 60);
    for (const int load : {1, 15, 45}) {
        RunParameters p;
        p.setFromTexts("15", "45", "30");
        p.setLimitedFromTexts(std::to_string(load), "60", "1");
        const auto run = std::make_unique<DecayRun>();
        run->simulateDecay(p);
        // The samples are one second apart, so minute 30 is sample 1800. Minutes 0 and 60 have no
        // estimate; there the comparison wants both sides empty. Equality is exact, so the map has
        // to calculate just as a single run does.
        for (const int minute : {0, 1, 30, 59, 60}) {
            EXPECT_EQ(map.halfLifeAt(load, minute), run->apparentHalfLifeAt(60 * minute)) << load << " " << minute;
            EXPECT_EQ(map.rateAt(load, minute), run->betaSamples[60 * minute] / run->betaPeak);
        }
    }
    // The first and the last minute have no neighbour on one side; a short
    // loading still rises after it.
    EXPECT_FALSE(map.halfLifeAt(15, 0));
    EXPECT_FALSE(map.halfLifeAt(15, 60));
    EXPECT_FALSE(map.halfLifeAt(1, 5));
    // One step beyond either range: loading times end at 45, minutes at the total of 60.
    EXPECT_THROW(map.halfLifeAt(46, 0), std::out_of_range);
    EXPECT_THROW(map.halfLifeAt(1, 61), std::out_of_range);
    // Limited as the window limits the total.
    EXPECT_EQ(HalfLifeMap(5).totalMinutes(), 10);
}

TEST(HalfLifeMapPicture, CellsIsolinesAxesAndColourBar)
{
    const HalfLifeMap& map = map60();
    RecordingCanvas canvas;
    const PaintBoxSize size{1000, 600};
    drawHalfLifeMap(canvas, size, map);

    // Every fill inside the box; one per cell, the grey ones where no estimate is.
    std::size_t grey = 0;
    std::size_t expectedGrey = 0;
    // The colour of a fill is that of the brush set last before it, so the loop replays the
    // operations in order and carries the brush along.
    Color brush = colors::white;
    for (const Operation& op : canvas.operations) {
        if (op.kind == Operation::Kind::brush)
            brush = op.color;
        if (op.kind == Operation::Kind::fill) {
            EXPECT_GE(op.x1, 0);
            EXPECT_GE(op.y1, 0);
            EXPECT_LE(op.x2, size.width);
            EXPECT_LE(op.y2, size.height);
            // A bool adds 1 or 0: this counts the fills made with the grey brush.
            grey += brush == Color{0xA0A0A0};
        }
    }
    for (int load = 1; load <= 45; ++load)
        for (int minute = 0; minute <= 60; ++minute)
            expectedGrey += !map.halfLifeAt(load, minute);
    EXPECT_EQ(grey, expectedGrey + 1); // and the legend's box

    for (const char* text : {"Scheinbare Halbwertszeit der Betastrahlung in Minuten", "t /(min) nach Beladung",
                             "Beladungszeit /(min)", "min", "nicht sinnvoll", "150 und mehr", "0", "5", "60", "45"})
        EXPECT_NE(canvas.textNamed(text), nullptr) << text;
    // A label for each isoline that the map holds; an hour after loading the
    // half-life is still above 30 minutes.
    for (const char* level : {"35", "40", "50", "60", "80"})
        EXPECT_NE(canvas.textNamed(level), nullptr) << level;
    // The minutes run from 0 to 60, which makes 61 columns; that number of columns must not turn
    // up as a label.
    EXPECT_EQ(canvas.textNamed("61"), nullptr);
}

TEST(HalfLifeMapPicture, TooSmallABoxGetsOnlyItsBackground)
{
    for (const PaintBoxSize size : {PaintBoxSize{0, 0}, PaintBoxSize{-5, 100}, PaintBoxSize{40, 40}}) {
        RecordingCanvas canvas;
        drawHalfLifeMap(canvas, size, map60());
        EXPECT_TRUE(canvas.ofKind(Operation::Kind::line).empty()) << size.width;
        EXPECT_TRUE(canvas.ofKind(Operation::Kind::text).empty()) << size.width;
        // At most one: a box without area may go without even the background.
        EXPECT_LE(canvas.ofKind(Operation::Kind::fill).size(), 1u);
    }
}

TEST(ColourScale, RunsFromVioletToYellowAndClamps)
{
    // A Color holds blue in its highest byte and red in its lowest: 0x540144 is red 0x44, green
    // 0x01 and blue 0x54.
    EXPECT_EQ(viridis(0.0), (Color{0x540144}));
    EXPECT_EQ(viridis(1.0), (Color{0x25E7FD}));
    EXPECT_EQ(viridis(-1.0), viridis(0.0));
    EXPECT_EQ(viridis(2.0), viridis(1.0));
    // Lighter all the way up.
    double previous = -1.0;
    for (int i = 0; i <= 100; ++i) {
        const Color c = viridis(i / 100.0);
        // The usual weights for red, green and blue in luminance; green counts most. Starting from
        // -1 lets even a black first colour pass, and from then on each of the 101 steps must be
        // strictly lighter.
        const double luminance = 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue();
        EXPECT_GT(luminance, previous) << i;
        previous = luminance;
    }
    EXPECT_TRUE(isDark(viridis(0.1)));
    EXPECT_FALSE(isDark(viridis(0.9)));
}

} // namespace
} // namespace velkora
