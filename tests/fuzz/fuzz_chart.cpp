// The charts, the window's, the half-life chart and the half-life map, at any paint box size from
// -5 to 40000 in either direction: it raises no error but the floating-point
// errors of the number rules, and it fills and draws no pixel outside the box.

#include "chart/curve.h"
#include "chart/frame.h"
#include "chart/halflife_chart.h"
#include "chart/halflife_map_chart.h"
#include "model/decay_run.h"
#include "model/halflife_map.h"
#include "model/run_parameters.h"
#include "runtime/errors.h"
#include "runtime/floating_point.h"
#include "runtime/integer_text.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Checks every fill and line against the box: one that covers pixels inside it
// must cover none outside. A line wholly outside draws nothing (the last tick
// of a box narrower than 10 pixels falls on x = width). Two things reach past
// the box by design and are clipped by every surface: the texts, whose cells
// the chart does not measure, and the marker, which spans 15 pixels above and
// 16 below its curve point whatever the height of the box; and the extra
// width of a wide pen.
class BoxCheckingCanvas : public velkora::Canvas {
public:
    BoxCheckingCanvas(int width, int height) : width_(width), height_(height) {}

    void setBrushColor(velkora::Color) override {}
    void setPenColor(velkora::Color color) override { pen_ = color; }
    void setPenWidth(int) override {}
    void fillRect(int x1, int y1, int x2, int y2) override
    {
        if (x2 <= x1 || y2 <= y1) // nothing is filled
            return;
        require(x1 >= 0 && y1 >= 0 && x2 <= width_ && y2 <= height_, "fillRect", x1, y1, x2, y2);
    }
    void line(int x1, int y1, int x2, int y2) override
    {
        // The start point is drawn, the end point is left out. A wider pen
        // adds rows or columns beside the line, which an edge may clip.
        const int minX = std::min(x1, x2);
        const int maxX = std::max(x1, x2) - (x2 > x1 ? 1 : 0);
        const int minY = std::min(y1, y2);
        const int maxY = std::max(y1, y2) - (y2 > y1 ? 1 : 0);
        if (x1 == x2 && y1 == y2)
            return; // a line from a point to itself draws nothing
        if (pen_ == velkora::colors::purple && x1 == x2 && y2 - y1 == 31) {
            // The marker: its ends may be clipped, its curve point lies inside.
            require(x1 >= 0 && x1 < width_ && y1 + 15 >= 0 && y1 + 15 < height_, "marker", x1, y1, x2, y2);
            return;
        }
        const bool inside = minX >= 0 && minY >= 0 && maxX < width_ && maxY < height_;
        const bool outside = maxX < 0 || maxY < 0 || minX >= width_ || minY >= height_;
        require(inside || outside, "line", x1, y1, x2, y2);
    }
    void textOut(int, int, std::string_view) override {}

private:
    void require(bool inside, const char* operation, int x1, int y1, int x2, int y2) const
    {
        if (inside)
            return;
        std::fprintf(stderr, "%s(%d, %d, %d, %d) reaches outside the %dx%d box\n", operation, x1, y1, x2, y2,
                     width_, height_);
        std::abort();
    }
    int width_;
    int height_;
    velkora::Color pen_ = velkora::colors::black;
};

struct PreparedRun {
    velkora::RunParameters parameters;
    std::unique_ptr<velkora::DecayRun> run = std::make_unique<velkora::DecayRun>();
};

// Runs cost milliseconds, drawing microseconds: a few runs are made once.
const std::array<PreparedRun, 4>& preparedRuns()
{
    static const std::array<PreparedRun, 4> runs = [] {
        std::array<PreparedRun, 4> prepared;
        const char* texts[4][3] = {{"15", "45", "30"}, {"45", "180", "120"}, {"1", "10", "9"}, {"10", "30", "10"}};
        for (std::size_t i = 0; i < prepared.size(); ++i) {
            prepared[i].parameters.setFromTexts("15", "45", "30");
            prepared[i].parameters.setLimitedFromTexts(texts[i][0], texts[i][1], texts[i][2]);
            prepared[i].run->simulateDecay(prepared[i].parameters);
            prepared[i].run->estimateHalfLife();
        }
        return prepared;
    }();
    return runs;
}

// The map of a short total: 45 runs of 11 to 55 minutes.
const velkora::HalfLifeMap& preparedMap()
{
    static const velkora::HalfLifeMap map(10);
    return map;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    velkora::setFloatingPointEnvironment();
    preparedRuns();
    preparedMap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const velkora::PaintBoxSize box{input.ConsumeIntegralInRange<std::int32_t>(-5, 40000),
                                    input.ConsumeIntegralInRange<std::int32_t>(-5, 40000)};
    const PreparedRun& prepared = preparedRuns()[input.ConsumeIntegralInRange<std::size_t>(0, 3)];
    const int chart = input.ConsumeIntegralInRange(0, 2);
    BoxCheckingCanvas canvas(box.width, box.height);
    try {
        if (chart == 1) {
            velkora::drawHalfLifeChart(canvas, box, prepared.parameters, *prepared.run);
        } else if (chart == 2) {
            velkora::drawHalfLifeMap(canvas, box, preparedMap());
        } else {
            velkora::ChartGeometry geometry;
            velkora::drawFrame(canvas, box, prepared.parameters, geometry, '.');
            velkora::drawCurve(canvas, geometry, *prepared.run);
            velkora::drawMarker(canvas, geometry, *prepared.run, velkora::intToText(prepared.parameters.pointMinutes));
        }
    } catch (const velkora::EZeroDivide&) { // the floating-point errors the number rules define
    } catch (const velkora::EInvalidOp&) {
    } catch (const velkora::EOverflow&) {
    }
    return 0;
}
