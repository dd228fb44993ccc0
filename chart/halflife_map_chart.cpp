#include "chart/halflife_map_chart.h"

#include "chart/blank_picture.h"
#include "chart/colour_scale.h"
#include "chart/frame.h"
#include "chart/text_extent.h"
#include "runtime/correctly_rounded_ln.h"
#include "runtime/integer_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkora {

namespace {

// The outline of a rectangle, corner to corner, clockwise from the top left.
void outline(Canvas& canvas, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    canvas.line(left, top, right, top);
    canvas.line(right, top, right, bottom);
    canvas.line(right, bottom, left, bottom);
    canvas.line(left, bottom, left, top);
}

constexpr double scaleLowMinutes = 25.0;
constexpr double scaleHighMinutes = 150.0;
constexpr std::array<double, 6> isolineMinutes = {30.0, 35.0, 40.0, 50.0, 60.0, 80.0};
constexpr std::array<double, 7> barTickMinutes = {30.0, 40.0, 50.0, 60.0, 80.0, 100.0, 150.0};
constexpr Color notMeaningfulGrey{0xA0A0A0};

constexpr std::string_view scaleUnit = "min";
std::string titleText() { return say(Text::mapTitle); }
std::string loadAxisTitle() { return say(Text::mapLoadAxis); }
std::string timeAxisTitle() { return say(Text::mapTimeAxis); }
std::string scaleTopLabel() { return say(Text::mapScaleTop); }
std::string notMeaningfulLabel() { return say(Text::notMeaningful); }

// With the program's own ln, so that the colours, like the values, are the
// same in every build (the page's map is velkora-sim's, pixel for pixel).
double scaleShare(double minutes)
{
    static const double low = correctlyRoundedLn(scaleLowMinutes);
    static const double span = correctlyRoundedLn(scaleHighMinutes) - low;
    return (correctlyRoundedLn(minutes) - low) / span;
}

Color colourFor(double minutes) { return viridis(scaleShare(minutes)); }

// Where the plot lies in the box, and how minutes and loading times map onto it.
struct MapGeometry {
    std::int32_t left, right, top, bottom;
    std::int32_t totalMinutes;
    // The title's lines; the colour scale beside the plot, or below it where the box is narrow.
    std::vector<std::string> titleLines;
    std::int32_t titleX = 0;
    bool legendBeside = true;
    std::int32_t barLeft = 0, barRight = 0; // beside: the bar's columns
    std::int32_t legendTop = 0;             // below: the bar's first row

    std::int32_t xOf(double minutes) const
    {
        return left + roundToInt32(minutes / totalMinutes * (right - left));
    }
    std::int32_t yOf(double loadMinutes) const
    {
        const double share = (loadMinutes - (HalfLifeMap::firstLoadMinutes - 0.5)) /
                             (HalfLifeMap::lastLoadMinutes - HalfLifeMap::firstLoadMinutes + 1);
        return bottom - roundToInt32(share * (bottom - top));
    }
};

constexpr std::int32_t legendBarHeight = 12;
constexpr std::int32_t legendBelowHeight = legendBarHeight + 6 + textHeightEstimate + 6 + textHeightEstimate;

MapGeometry mapGeometry(PaintBoxSize size, std::int32_t totalMinutes)
{
    MapGeometry g{};
    g.totalMinutes = totalMinutes;
    g.left = size.width / 10 + 10;
    // The title after the plot's left edge where it fits, else further left, in lines where it must.
    const std::string title = titleText();
    const std::int32_t titleWidth = textWidthEstimate(title);
    for (std::string_view line : linesOf(title, size.width - 4))
        g.titleLines.emplace_back(line);
    g.titleX = g.titleLines.size() == 1 ? std::max(2, std::min(g.left + 20, size.width - 2 - titleWidth)) : 2;
    const std::int32_t titleBottom = 20 + textHeightEstimate * static_cast<std::int32_t>(g.titleLines.size());
    // The axes' and the scale's titles stand 25 pixels above the plot, below the title.
    g.top = std::max(size.height / 10 + 20, titleBottom + 27);

    const std::int32_t labelWidth =
        std::max(textWidthEstimate(scaleTopLabel()), textWidthEstimate(notMeaningfulLabel())) + 4;
    const std::int32_t legendWidth = size.width / 25 + size.width / 40 + 8 + labelWidth;
    std::int32_t bottomRoom = size.height / 10 + 20;
    if (size.width / 5 >= legendWidth) {
        g.right = size.width - 1 - size.width / 5;
    } else if (size.width - 1 - legendWidth - g.left >= size.width * 55 / 100) {
        g.right = size.width - 1 - legendWidth;
    } else {
        g.legendBeside = false;
        g.right = size.width - 1 - std::max(size.width / 20, 20);
        bottomRoom = std::max(bottomRoom, 30 + textHeightEstimate + 8 + legendBelowHeight + 2);
    }
    // The time labels and the axis's title below the plot.
    g.bottom = size.height - 1 - std::max(bottomRoom, 30 + textHeightEstimate + 1);
    g.barLeft = g.right + size.width / 25;
    g.barRight = g.barLeft + size.width / 40;
    g.legendTop = g.bottom + 30 + textHeightEstimate + 8;
    return g;
}

bool hasRoomForCells(const MapGeometry& g) { return g.right - g.left >= 20 && g.bottom - g.top >= 20; }

// The pixels of one cell: columns x1 .. x2 - 1, rows y1 .. y2 - 1.
struct CellRect {
    std::int32_t x1, y1, x2, y2;
};

CellRect cellRect(const MapGeometry& g, std::int32_t load, std::int32_t minute)
{
    return {g.xOf(std::max(minute - 0.5, 0.0)), g.yOf(load + 0.5),
            g.xOf(std::min(minute + 0.5, static_cast<double>(g.totalMinutes))), g.yOf(load - 0.5)};
}

void drawCells(Canvas& canvas, const MapGeometry& g, const HalfLifeMap& map)
{
    for (std::int32_t load = HalfLifeMap::firstLoadMinutes; load <= HalfLifeMap::lastLoadMinutes; ++load) {
        for (std::int32_t minute = 0; minute <= g.totalMinutes; ++minute) {
            const auto halfLife = map.halfLifeAt(load, minute);
            canvas.setBrushColor(halfLife ? colourFor(*halfLife) : notMeaningfulGrey);
            const CellRect r = cellRect(g, load, minute);
            canvas.fillRect(r.x1, r.y1, r.x2, r.y2);
        }
    }
}

struct Point {
    double x, y;
};

// The isoline of one level through one square of cell centres, by marching
// squares: the corners at or above the level against those below, the
// crossings interpolated along the edges; a saddle is split by the mean.
void isolineInSquare(Canvas& canvas, const std::array<Point, 4>& corner, const std::array<double, 4>& value,
                     double level)
{
    // Corners in order around the square: 0 (load, minute), 1 (load, minute + 1),
    // 2 (load + 1, minute + 1), 3 (load + 1, minute).
    auto crossing = [&](int a, int b) {
        const double t = (level - value[a]) / (value[b] - value[a]);
        return Point{corner[a].x + t * (corner[b].x - corner[a].x), corner[a].y + t * (corner[b].y - corner[a].y)};
    };
    std::array<Point, 4> points{};
    int count = 0;
    for (int edge = 0; edge < 4; ++edge) {
        const int a = edge;
        const int b = (edge + 1) % 4;
        if ((value[a] >= level) != (value[b] >= level))
            points[count++] = crossing(a, b);
    }
    auto segment = [&canvas](Point p, Point q) {
        canvas.line(roundToInt32(p.x), roundToInt32(p.y), roundToInt32(q.x), roundToInt32(q.y));
    };
    if (count == 2) {
        segment(points[0], points[1]);
    } else if (count == 4) {
        const double mean = (value[0] + value[1] + value[2] + value[3]) / 4.0;
        // The crossings lie on edges 0-1, 1-2, 2-3, 3-0; pair them so that the
        // mean's side keeps corner 0 with or apart from corner 2.
        if ((mean >= level) == (value[0] >= level)) {
            segment(points[0], points[1]);
            segment(points[2], points[3]);
        } else {
            segment(points[0], points[3]);
            segment(points[1], points[2]);
        }
    }
}

std::optional<std::array<double, 4>> squareValues(const HalfLifeMap& map, std::int32_t load, std::int32_t minute)
{
    const std::array<std::optional<double>, 4> v = {map.halfLifeAt(load, minute), map.halfLifeAt(load, minute + 1),
                                                     map.halfLifeAt(load + 1, minute + 1),
                                                     map.halfLifeAt(load + 1, minute)};
    for (const auto& value : v)
        if (!value)
            return std::nullopt;
    return std::array<double, 4>{*v[0], *v[1], *v[2], *v[3]};
}

void drawIsolines(Canvas& canvas, const MapGeometry& g, const HalfLifeMap& map)
{
    for (std::size_t i = 0; i < isolineMinutes.size(); ++i) {
        const double level = isolineMinutes[i];
        canvas.setPenColor(isDark(colourFor(level)) ? colors::white : colors::black);
        for (std::int32_t load = HalfLifeMap::firstLoadMinutes; load < HalfLifeMap::lastLoadMinutes; ++load) {
            for (std::int32_t minute = 0; minute < g.totalMinutes; ++minute) {
                const auto values = squareValues(map, load, minute);
                if (!values)
                    continue;
                const std::array<Point, 4> corners = {
                    Point{static_cast<double>(g.xOf(minute)), static_cast<double>(g.yOf(load))},
                    Point{static_cast<double>(g.xOf(minute + 1)), static_cast<double>(g.yOf(load))},
                    Point{static_cast<double>(g.xOf(minute + 1)), static_cast<double>(g.yOf(load + 1))},
                    Point{static_cast<double>(g.xOf(minute)), static_cast<double>(g.yOf(load + 1))}};
                isolineInSquare(canvas, corners, *values, level);
            }
        }
    }
}

// Each level's label where its isoline crosses a row of its own, so that
// neighbouring labels do not cover each other; another row where it does not
// leave room, and none where no row does.
void drawIsolineLabels(Canvas& canvas, const MapGeometry& g, const HalfLifeMap& map)
{
    canvas.setBrushColor(colors::white);
    std::vector<TextBox> placed;
    for (std::size_t i = 0; i < isolineMinutes.size(); ++i) {
        const double level = isolineMinutes[i];
        const std::string label = intToText(roundToInt32(level));
        const std::int32_t preferred = 8 + 6 * static_cast<std::int32_t>(i);
        bool done = false;
        for (std::int32_t offset = 0; offset < HalfLifeMap::lastLoadMinutes && !done; ++offset) {
            const std::int32_t load = (preferred - 1 + offset) % HalfLifeMap::lastLoadMinutes + 1;
            for (std::int32_t minute = 0; minute < g.totalMinutes; ++minute) {
                const auto a = map.halfLifeAt(load, minute);
                const auto b = map.halfLifeAt(load, minute + 1);
                if (!a || !b || (*a >= level) == (*b >= level))
                    continue;
                const double t = (level - *a) / (*b - *a);
                const std::int32_t x = roundToInt32(g.xOf(minute) + t * (g.xOf(minute + 1) - g.xOf(minute)));
                const TextBox box = textBoxAt(x + 3, g.yOf(load) - 7, label);
                const bool inside = box.x + box.width < g.right && box.y > g.top && box.y + box.height < g.bottom;
                if (inside && clearOf(placed, box)) {
                    canvas.textOut(box.x, box.y, label);
                    placed.push_back(box);
                    done = true;
                }
                break; // the first crossing of the row, or another row
            }
        }
    }
}

void drawAxes(Canvas& canvas, const MapGeometry& g)
{
    canvas.setPenColor(colors::black);
    canvas.setBrushColor(colors::white);
    outline(canvas, g.left, g.top, g.right, g.bottom);

    // Minutes after loading, in the steps of the window's chart, or longer
    // ones where their labels need the room.
    const std::int32_t step =
        tickStepWithRoom(timeTickMinutes(g.totalMinutes * 60.0), static_cast<double>(g.right - g.left) / g.totalMinutes,
                         textWidthEstimate(intToText(g.totalMinutes)));
    for (std::int32_t minute = 0; minute <= g.totalMinutes; minute += step) {
        const std::int32_t x = g.xOf(minute);
        canvas.line(x, g.bottom, x, g.bottom + 6);
        canvas.textOut(x - (minute < 10 ? 3 : minute < 100 ? 5 : 8), g.bottom + 10, intToText(minute));
    }
    const std::string timeTitle = timeAxisTitle();
    const std::int32_t timeTitleWidth = textWidthEstimate(timeTitle);
    canvas.textOut(std::max(g.left - 20, std::min(g.left + (g.right - g.left) / 2 - 60, g.right - timeTitleWidth)),
                   g.bottom + 30, timeTitle);

    // The first loading time, then every fifth minute, or every tenth or
    // twentieth where the rows lie close.
    const double rowPixels = static_cast<double>(g.bottom - g.top) /
                             (HalfLifeMap::lastLoadMinutes - HalfLifeMap::firstLoadMinutes + 1);
    std::int32_t loadStep = 5;
    while (loadStep < HalfLifeMap::lastLoadMinutes && (loadStep - 1) * rowPixels < textHeightEstimate + 1)
        loadStep *= 2;
    for (std::int32_t load = HalfLifeMap::firstLoadMinutes; load <= HalfLifeMap::lastLoadMinutes;
         load = (load / loadStep + 1) * loadStep) {
        const std::int32_t y = g.yOf(load);
        canvas.line(g.left - 6, y, g.left, y);
        canvas.textOut(g.left - (load < 10 ? 16 : 22), y - 7, intToText(load));
    }
    canvas.textOut(std::max(2, g.left - 30), g.top - 25, loadAxisTitle());
}

std::string barLabel(double minutes)
{
    return minutes == scaleHighMinutes ? scaleTopLabel() : intToText(roundToInt32(minutes));
}

// The colour scale upright beside the plot, as high as it.
void drawColourBarBeside(Canvas& canvas, const MapGeometry& g)
{
    const std::int32_t barLeft = g.barLeft, barRight = g.barRight;
    for (std::int32_t y = g.top; y < g.bottom; ++y) {
        const double share = static_cast<double>(g.bottom - y) / (g.bottom - g.top);
        canvas.setBrushColor(viridis(share));
        canvas.fillRect(barLeft, y, barRight, y + 1);
    }
    canvas.setPenColor(colors::black);
    canvas.setBrushColor(colors::white);
    outline(canvas, barLeft, g.top, barRight, g.bottom);
    // Labels that would cover one another give way, from the top: "150 und
    // mehr" and what grey means first.
    const std::string greyLabel = notMeaningfulLabel();
    std::vector<TextBox> placed = {textBoxAt(barRight + 8, g.bottom + 10, greyLabel)};
    const double length = g.bottom - g.top;
    for (auto minutes = barTickMinutes.rbegin(); minutes != barTickMinutes.rend(); ++minutes) {
        const std::int32_t y = g.bottom - roundToInt32(scaleShare(*minutes) * length);
        canvas.line(barRight, y, barRight + 5, y);
        const std::string label = barLabel(*minutes);
        const TextBox box = textBoxAt(barRight + 8, y - 7, label);
        if (clearOf(placed, box)) {
            canvas.textOut(box.x, box.y, label);
            placed.push_back(box);
        }
    }
    canvas.textOut(barLeft, g.top - 25, scaleUnit);
    // What grey means.
    canvas.setBrushColor(notMeaningfulGrey);
    canvas.fillRect(barLeft, g.bottom + 12, barRight, g.bottom + 24);
    canvas.setBrushColor(colors::white);
    canvas.textOut(barRight + 8, g.bottom + 10, greyLabel);
}

// The colour scale lying below the plot, as wide as it, for a narrow box.
void drawColourBarBelow(Canvas& canvas, const MapGeometry& g)
{
    const std::int32_t barTop = g.legendTop, barBottom = g.legendTop + legendBarHeight;
    for (std::int32_t x = g.left; x < g.right; ++x) {
        const double share = static_cast<double>(x - g.left) / (g.right - g.left);
        canvas.setBrushColor(viridis(share));
        canvas.fillRect(x, barTop, x + 1, barBottom);
    }
    canvas.setPenColor(colors::black);
    canvas.setBrushColor(colors::white);
    outline(canvas, g.left, barTop, g.right, barBottom);
    canvas.textOut(std::max(2, g.left - 6 - textWidthEstimate(scaleUnit)), barTop - 2, scaleUnit);
    // Labels under their ticks, "150 und mehr" ending with the bar; those that
    // would cover another give way.
    const double length = g.right - g.left;
    std::vector<TextBox> placed;
    for (auto minutes = barTickMinutes.rbegin(); minutes != barTickMinutes.rend(); ++minutes) {
        const std::int32_t x = g.left + roundToInt32(scaleShare(*minutes) * length);
        canvas.line(x, barBottom, x, barBottom + 5);
        const std::string label = barLabel(*minutes);
        const std::int32_t width = textWidthEstimate(label);
        const std::int32_t labelX = *minutes == scaleHighMinutes ? g.right + 1 - width : x - width / 2;
        const TextBox box = textBoxAt(labelX, barBottom + 6, label);
        if (clearOf(placed, box)) {
            canvas.textOut(box.x, box.y, label);
            placed.push_back(box);
        }
    }
    // What grey means.
    const std::int32_t greyTop = barBottom + 6 + textHeightEstimate + 6;
    canvas.setBrushColor(notMeaningfulGrey);
    canvas.fillRect(g.left, greyTop + 2, g.left + 24, greyTop + 14);
    canvas.setBrushColor(colors::white);
    canvas.textOut(g.left + 32, greyTop, notMeaningfulLabel());
}

} // namespace

void drawHalfLifeMap(Canvas& canvas, PaintBoxSize size, const HalfLifeMap& map)
{
    if (!beginBlankPicture(canvas, size))
        return;
    const MapGeometry g = mapGeometry(size, map.totalMinutes());
    if (!hasRoomForCells(g))
        return; // no room for a map
    for (std::size_t line = 0; line < g.titleLines.size(); ++line)
        canvas.textOut(g.titleX, 20 + textHeightEstimate * static_cast<std::int32_t>(line), g.titleLines[line]);
    drawCells(canvas, g, map);
    drawIsolines(canvas, g, map);
    drawIsolineLabels(canvas, g, map);
    drawAxes(canvas, g);
    if (g.legendBeside)
        drawColourBarBeside(canvas, g);
    else
        drawColourBarBelow(canvas, g);
}

std::optional<HalfLifeMapCell> halfLifeMapCellAt(PaintBoxSize size, std::int32_t totalMinutes, int x, int y)
{
    const MapGeometry g = mapGeometry(size, totalMinutes);
    if (!hasRoomForCells(g))
        return std::nullopt;
    // The cells as drawn: the first whose pixels hold the point.
    for (std::int32_t load = HalfLifeMap::firstLoadMinutes; load <= HalfLifeMap::lastLoadMinutes; ++load) {
        const CellRect row = cellRect(g, load, 0);
        if (y < row.y1 || y >= row.y2)
            continue;
        for (std::int32_t minute = 0; minute <= totalMinutes; ++minute) {
            const CellRect r = cellRect(g, load, minute);
            if (x >= r.x1 && x < r.x2)
                return HalfLifeMapCell{load, minute};
        }
    }
    return std::nullopt;
}

void drawHalfLifeMapSelection(Canvas& canvas, PaintBoxSize size, std::int32_t totalMinutes, HalfLifeMapCell cell)
{
    const MapGeometry g = mapGeometry(size, totalMinutes);
    if (!hasRoomForCells(g))
        return;
    const CellRect r = cellRect(g, cell.loadMinutes, cell.minutes);
    // A white frame just around the cell and a black one around that: seen on every colour.
    const auto frame = [&](Color color, std::int32_t margin) {
        canvas.setPenColor(color);
        outline(canvas, r.x1 - margin, r.y1 - margin, r.x2 - 1 + margin, r.y2 - 1 + margin);
    };
    canvas.setPenWidth(1);
    frame(colors::white, 1);
    frame(colors::black, 2);
}

} // namespace velkora
