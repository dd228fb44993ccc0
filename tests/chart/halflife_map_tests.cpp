// The half-life map, as numbers and as a picture on a recording canvas.

#include "chart/colour_scale.h"
#include "chart/halflife_map_chart.h"
#include "model/halflife_map.h"
#include "tests/chart/recording_canvas.h"
#include "web/map_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <utility>
#include <memory>
#include <set>
#include <stdexcept>

namespace velkora {
namespace {

using testing::Operation;
using testing::RecordingCanvas;

// The map is computed on the first call and then shared by the tests, which only read it. A total
// of 60 minutes gives 61 columns, minutes 0 to 60, for each of the 45 loading times.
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
        // The run's samples are one second apart, so minute 60 is sample 3600. Exact equality is
        // meant: the map has to hold the very numbers of a single run, with the rate as a share of
        // that run's peak.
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
    // Loading times run from 1 to 45 and minutes from 0 to the total, both ends included; 46 and
    // 61 are the first values past them.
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
    // The canvas records a fill without its colour, so the loop carries the last brush colour
    // along. This works only while the operations are read in the order in which they were drawn.
    Color brush = colors::white;
    for (const Operation& op : canvas.operations) {
        if (op.kind == Operation::Kind::brush)
            brush = op.color;
        if (op.kind == Operation::Kind::fill) {
            EXPECT_GE(op.x1, 0);
            EXPECT_GE(op.y1, 0);
            EXPECT_LE(op.x2, size.width);
            EXPECT_LE(op.y2, size.height);
            grey += brush == Color{0xA0A0A0};
        }
    }
    // The expected count comes from the map itself, over 45 × 61 = 2745 cells, so it stays right
    // if the model's estimates change.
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
    // There are 61 columns but the last one is minute 60, so the column count must not turn up as
    // an axis label.
    EXPECT_EQ(canvas.textNamed("61"), nullptr);
}

TEST(HalfLifeMapPicture, TooSmallABoxGetsOnlyItsBackground)
{
    // An empty box, a negative width and a box with pixels but too few for a map: in each case no
    // line or text may appear, and even the background is optional.
    for (const PaintBoxSize size : {PaintBoxSize{0, 0}, PaintBoxSize{-5, 100}, PaintBoxSize{40, 40}}) {
        RecordingCanvas canvas;
        drawHalfLifeMap(canvas, size, map60());
        EXPECT_TRUE(canvas.ofKind(Operation::Kind::line).empty()) << size.width;
        EXPECT_TRUE(canvas.ofKind(Operation::Kind::text).empty()) << size.width;
        EXPECT_LE(canvas.ofKind(Operation::Kind::fill).size(), 1u);
    }
}

// The rows of some loading times as a worker of the page makes them.
std::vector<HalfLifeMap::Row> rowsOf(std::int32_t totalMinutes, std::int32_t first, std::int32_t step)
{
    // Takes every step-th loading time from first up to and including the last; step must be
    // positive or the loop would not end. First 2 and step 2 give 2, 4 … 44, which is 22 rows;
    // first 1 gives the other 23.
    std::vector<HalfLifeMap::Row> rows;
    for (std::int32_t load = first; load <= HalfLifeMap::lastLoadMinutes; load += step) {
        const RunParameters p = HalfLifeMap::runParameters(load, totalMinutes);
        const auto run = std::make_unique<DecayRun>();
        run->simulateDecay(p);
        // The estimate works on the simulated samples, so it comes after the simulation and before
        // the row is taken from the run.
        run->estimateHalfLife();
        rows.push_back(HalfLifeMap::rowOf(p, *run));
    }
    return rows;
}

TEST(HalfLifeMapFromRows, TwoWorkersShareGiveTheSameMap)
{
    // Odd and even loading times, each through the block that crosses
    // between the modules, and put together in either order.
    std::vector<HalfLifeMap::Row> rows;
    // The even share comes first, so the rows reach the map as 2, 4 … 44, 1, 3 … 45 and the map
    // has to sort out their places by itself.
    for (const std::int32_t first : {2, 1}) {
        const auto made = rowsOf(60, first, 2);
        // 61 is the number of minutes in a row, 0 to 60, and has to agree with the total given to
        // rowsOf.
        const std::vector<double> block = web::encodeMapRows(made, 61);
        for (HalfLifeMap::Row& row : web::decodeMapRows(block.data(), block.size()))
            rows.push_back(std::move(row));
    }
    const HalfLifeMap joined(60, std::move(rows));
    // Comparing the two tables as text covers all loading times at once, and a row in the wrong
    // place would show as a difference.
    EXPECT_EQ(halfLifeMapCsv(joined), halfLifeMapCsv(map60()));
}

TEST(HalfLifeMapFromRows, RefusesRowsThatDoNotMakeAMap)
{
    struct Case {
        const char* name;
        std::function<void(std::vector<HalfLifeMap::Row>&)> spoil;
    };
    // Each case breaks one rule of an otherwise complete set of 45 rows with 11 minutes each. The
    // doubled row replaces load 45 by a second load 1, so the number of rows is still right and
    // only the repeated load can give it away. The short row is load 4, left with 10 rates.
    const std::vector<Case> cases = {
        {"a row missing", [](auto& rows) { rows.pop_back(); }},
        {"a row doubled", [](auto& rows) { rows.back() = rows.front(); }},
        {"a row too short", [](auto& rows) { rows[3].rates.pop_back(); }},
        {"a load outside", [](auto& rows) { rows[7].loadMinutes = 46; }},
    };
    const auto rows = rowsOf(10, 1, 1);
    for (const Case& c : cases) {
        // A fresh copy for each case, so that one case's damage does not reach the next.
        auto spoilt = rows;
        c.spoil(spoilt);
        EXPECT_THROW(HalfLifeMap(10, std::move(spoilt)), std::invalid_argument) << c.name;
    }
    std::vector<double> block = web::encodeMapRows(rowsOf(10, 40, 1), 11);
    // Loads 40 to 45 make six rows; with one number cut off the end, the block's length no longer
    // fits its contents.
    EXPECT_THROW(web::decodeMapRows(block.data(), block.size() - 1), std::invalid_argument);
    block[0] = 1.5;
    EXPECT_THROW(web::decodeMapRows(block.data(), block.size()), std::invalid_argument);
    // NaN compares false with every number, so a plain test for too small or too large would let
    // it through; it needs a refusal of its own.
    block[0] = std::nan("");
    EXPECT_THROW(web::decodeMapRows(block.data(), block.size()), std::invalid_argument);
}

TEST(HalfLifeMapCells, EveryPixelOfACellFindsThatCell)
{
    // The cells are the map's fills after its background, row by row; at the
    // smallest size the colour scale lies below the map.
    for (const PaintBoxSize size : {PaintBoxSize{1000, 600}, PaintBoxSize{572, 422}, PaintBoxSize{300, 240}}) {
        RecordingCanvas canvas;
        drawHalfLifeMap(canvas, size, map60());
        const auto fills = canvas.ofKind(Operation::Kind::fill);
        ASSERT_GE(fills.size(), 1u + 45u * 61u);
        // Fill 0 is the background. The counter moves on for each cell, even one without pixels,
        // or all later cells would be matched with the wrong load and minute.
        std::size_t k = 1;
        for (std::int32_t load = 1; load <= 45; ++load)
            for (std::int32_t minute = 0; minute <= 60; ++minute, ++k) {
                const Operation& cell = fills[k];
                // The right and lower edges of a fill are exclusive, so the last pixel inside is
                // one less in x and y. The two opposite corners stand for the whole cell.
                for (const auto& [x, y] : {std::pair{cell.x1, cell.y1}, std::pair{cell.x2 - 1, cell.y2 - 1}}) {
                    if (cell.x2 <= cell.x1 || cell.y2 <= cell.y1)
                        continue; // a cell without pixels at this size
                    const auto found = halfLifeMapCellAt(size, 60, x, y);
                    ASSERT_TRUE(found) << size.width << ": " << x << "," << y;
                    EXPECT_EQ(*found, (HalfLifeMapCell{load, minute})) << size.width << ": " << x << "," << y;
                }
            }
        const Operation& first = fills[1];
        // The first cell, load 1 at minute 0, is the map's lower left corner: one pixel to its
        // left, or the row just under it, belongs to no cell.
        EXPECT_FALSE(halfLifeMapCellAt(size, 60, first.x1 - 1, first.y1));
        EXPECT_FALSE(halfLifeMapCellAt(size, 60, first.x1, first.y2));
    }
    EXPECT_FALSE(halfLifeMapCellAt({40, 40}, 60, 20, 20));
}

TEST(HalfLifeMapCells, AChosenCellIsFramedWhiteWithinAndBlackWithout)
{
    RecordingCanvas cells;
    drawHalfLifeMap(cells, {1000, 600}, map60());
    // Rows of 61 fills follow the background, so load 15 at minute 30 is fill 1 + 14 × 61 + 30 =
    // 885. The cell is copied because the list it comes from is gone after this statement.
    const Operation cell = cells.ofKind(Operation::Kind::fill)[1 + (15 - 1) * 61 + 30];
    RecordingCanvas canvas;
    drawHalfLifeMapSelection(canvas, {1000, 600}, 60, {15, 30});
    const auto white = canvas.linesOfColor(colors::white);
    const auto black = canvas.linesOfColor(colors::black);
    ASSERT_EQ(white.size(), 4u);
    ASSERT_EQ(black.size(), 4u);
    // The white frame runs one pixel outside the cell: x1 - 1 on the left, and x2 on the right,
    // which is already the first column past it. The cell's own colour stays whole. Black lies one
    // pixel further out, and the indices rely on the order in which the four sides are drawn.
    EXPECT_EQ(white[0].x1, cell.x1 - 1);
    EXPECT_EQ(white[0].y1, cell.y1 - 1);
    EXPECT_EQ(white[2].x1, cell.x2);
    EXPECT_EQ(white[2].y1, cell.y2);
    EXPECT_EQ(black[0].x1, cell.x1 - 2);
    EXPECT_EQ(black[2].y1, cell.y2 + 1);
}

TEST(ColourScale, RunsFromVioletToYellowAndClamps)
{
    // The constants read blue, green, red from the high byte down: 0x540144 is red 0x44, green
    // 0x01, blue 0x54.
    EXPECT_EQ(viridis(0.0), (Color{0x540144}));
    EXPECT_EQ(viridis(1.0), (Color{0x25E7FD}));
    EXPECT_EQ(viridis(-1.0), viridis(0.0));
    EXPECT_EQ(viridis(2.0), viridis(1.0));
    // Lighter all the way up.
    double previous = -1.0;
    for (int i = 0; i <= 100; ++i) {
        const Color c = viridis(i / 100.0);
        // The usual weights for red, green and blue give about 21 for the violet end and 222 for
        // the yellow one. Strict growth over 101 steps means that a larger value also looks
        // lighter without colour vision.
        const double luminance = 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue();
        EXPECT_GT(luminance, previous) << i;
        previous = luminance;
    }
    EXPECT_TRUE(isDark(viridis(0.1)));
    EXPECT_FALSE(isDark(viridis(0.9)));
}

} // namespace
} // namespace velkora
