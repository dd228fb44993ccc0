// The charts whose layout is their own at every size from a phone's to a
// wall screen's: each text, at the room the charts reckon with, lies inside
// the picture and clear of every other; a map too narrow for its colour scale
// beside it has the scale below. The page checks the same with the browser's
// own glyphs.

#include "chart/halflife_chart.h"
#include "chart/halflife_map_chart.h"
#include "chart/text_extent.h"
#include "tests/chart/recording_canvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velkora {
namespace {

using testing::Operation;
using testing::RecordingCanvas;

const PaintBoxSize sizes[] = {{280, 220}, {304, 256}, {344, 272}, {381, 422}, {484, 440}, {572, 422},
                              {726, 440}, {1000, 600}, {1110, 594}, {1500, 800}, {2400, 1300}};

void expectTextsWholeAndApart(const RecordingCanvas& canvas, PaintBoxSize size, const std::string& what)
{
    std::vector<TextBox> boxes;
    for (const Operation& text : canvas.ofKind(Operation::Kind::text)) {
        const TextBox box = textBoxAt(text.x1, text.y1, text.text);
        EXPECT_TRUE(box.x >= 0 && box.y >= 0 && box.x + box.width <= size.width && box.y + box.height <= size.height)
            << what << ": \"" << text.text << "\" at " << box.x << "," << box.y << " leaves the picture";
        for (const TextBox& other : boxes)
            EXPECT_FALSE(box.overlaps(other, 0)) << what << ": \"" << text.text << "\" at " << box.x << "," << box.y
                                                 << " covers a text at " << other.x << "," << other.y;
        boxes.push_back(box);
    }
    EXPECT_GE(boxes.size(), 10u) << what;
}

TEST(ChartTextsRoom, TheHalfLifeChartAtEverySize)
{
    for (const auto& texts : {std::pair{"45", "180"}, std::pair{"15", "45"}, std::pair{"1", "10"}}) {
        RunParameters parameters;
        parameters.setDefaults();
        parameters.setLimitedFromTexts(texts.first, texts.second, "");
        auto run = std::make_unique<DecayRun>();
        run->simulateDecay(parameters);
        for (const PaintBoxSize size : sizes) {
            RecordingCanvas canvas;
            drawHalfLifeChart(canvas, size, parameters, *run);
            expectTextsWholeAndApart(canvas, size, std::string(texts.second) + " min, " + std::to_string(size.width) +
                                                       "x" + std::to_string(size.height));
        }
    }
}

TEST(ChartTextsRoom, TheMapAtEverySizeWithItsScaleBesideOrBelow)
{
    static const HalfLifeMap map(HalfLifeMap::defaultTotalMinutes);
    for (const PaintBoxSize size : sizes) {
        RecordingCanvas canvas;
        drawHalfLifeMap(canvas, size, map);
        const std::string what = std::to_string(size.width) + "x" + std::to_string(size.height);
        expectTextsWholeAndApart(canvas, size, what);
        // The scale's labels: beside the map they stand right of it, below it under it.
        const Operation* top = canvas.textNamed("150 und mehr");
        const Operation* grey = canvas.textNamed("nicht sinnvoll");
        ASSERT_NE(top, nullptr) << what;
        ASSERT_NE(grey, nullptr) << what;
        const Operation* timeTitle = canvas.textNamed("t /(min) nach Beladung");
        ASSERT_NE(timeTitle, nullptr) << what;
        if (size.width >= 572) {
            EXPECT_LT(grey->y1, timeTitle->y1) << what << ": the scale is not beside the map";
        } else if (size.width <= 400) {
            EXPECT_GT(grey->y1, timeTitle->y1) << what << ": the scale is not below the map";
        }
    }
}

} // namespace
} // namespace velkora
