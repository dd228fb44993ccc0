// The page's entry points for the half-life map: the rows that its workers
// deliver, the picture with the chosen cell, the cell under a pointer, the
// keys that move from cell to cell, and the CSV of velkora-sim --map-csv.

#include "chart/halflife_map_chart.h"
#include "model/decay_run.h"
#include "runtime/integer_text.h"
#include "web/entry_points.h"
#include "web/map_rows.h"
#include "web/module_json.h"
#include "web/page_layout.h"
#include "web/page_state.h"
#include "web/page_texts.h"
#include "web/picture.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using namespace velkora;
using web::answer;

// The cell's loading time and minute, its text, and the field texts that
// choosing it puts into the form.
void addCell(JsonObject& json, const HalfLifeMap& map, HalfLifeMapCell cell, char separator)
{
    const auto halfLife = map.halfLifeAt(cell.loadMinutes, cell.minutes);
    json.field("load", std::to_string(cell.loadMinutes));
    json.field("minute", std::to_string(cell.minutes));
    json.field("text", jsonString(web::page_texts::cellDescription(cell.loadMinutes, cell.minutes,
                                                                   halfLifeTextFor(halfLife.value_or(0.0), separator))));
    json.field("fieldTexts", JsonArray()
                                 .addString(intToText(cell.loadMinutes))
                                 .addString(intToText(map.totalMinutes()))
                                 .addString(intToText(cell.minutes)));
}

// What a key does on the map: moves the chosen cell by so many loading
// times and minutes, or chooses it into the form.
struct MapKey {
    std::string_view name;
    long long loads;
    long long minutes;
    bool chooses;
};

constexpr long long toTheEnd = std::numeric_limits<std::int32_t>::max();

constexpr MapKey mapKeys[] = {
    {"ArrowLeft", 0, -1, false}, {"ArrowRight", 0, 1, false},      {"ArrowUp", 1, 0, false},
    {"ArrowDown", -1, 0, false}, {"PageUp", 0, 10, false},         {"PageDown", 0, -10, false},
    {"Home", 0, -toTheEnd, false}, {"End", 0, toTheEnd, false},   {"Enter", 0, 0, true},
    {" ", 0, 0, true},
};

} // namespace

extern "C" {

// One worker's block of rows (map_rows.h), `doubles` long: {"rows": rows held,
// "complete": whether the map is whole}; a block that does not fit gives "error".
EMSCRIPTEN_KEEPALIVE const char* velkora_map_add_rows(const double* block, int doubles)
{
    web::PageState& state = web::pageState();
    JsonObject json;
    try {
        for (HalfLifeMap::Row& row : web::decodeMapRows(block, static_cast<std::size_t>(std::max(doubles, 0))))
            state.mapRows.push_back(std::move(row));
        if (state.mapRows.size() == static_cast<std::size_t>(HalfLifeMap::loadCount)) {
            state.map.emplace(HalfLifeMap::defaultTotalMinutes, std::move(state.mapRows));
            state.mapRows.clear();
            state.markCase();
        }
    } catch (const std::invalid_argument& error) {
        state.mapRows.clear();
        json.field("error", jsonString(error.what()));
    }
    json.field("rows", std::to_string(state.map ? HalfLifeMap::loadCount : static_cast<int>(state.mapRows.size())));
    json.field("complete", jsonBool(state.map.has_value()));
    return answer(json);
}

// The map for a box of this size in CSS pixels, drawn for `ratio` device
// pixels to each, with a frame around the chosen cell (see picture.h).
// Before the map is whole, the form's colour only.
EMSCRIPTEN_KEEPALIVE const char* velkora_map_draw(int width, int height, double ratio)
{
    const web::PageState& state = web::pageState();
    JsonObject json;
    if (!state.map) {
        web::addPicture(json, {width, height}, ratio, web::page_layout::map, [](Canvas&, PaintBoxSize) {});
        return answer(json);
    }
    // The map itself (made once for the page) is drawn once for each size and
    // ratio; the frame goes on a copy of it.
    static web::KeptPicture map;
    web::keepPicture(map, {width, height}, ratio, web::page_layout::map,
                     [&](Canvas& canvas, PaintBoxSize box) { drawHalfLifeMap(canvas, box, *state.map); });
    web::addPicture(json, map, [&](Canvas& canvas, PaintBoxSize box) {
        if (state.chosenCell)
            drawHalfLifeMapSelection(canvas, box, state.map->totalMinutes(), *state.chosenCell);
    });
    return answer(json);
}

// The cell under CSS pixel (x, y) of a map of this size (see addCell); {}
// where there is none or the map is not whole yet.
EMSCRIPTEN_KEEPALIVE const char* velkora_map_cell_at(int width, int height, int x, int y, int separator)
{
    const web::PageState& state = web::pageState();
    JsonObject json;
    // The point in the units of the map's paint box.
    const web::PictureLayout layout = web::layoutFor({width, height}, web::page_layout::map);
    const int unitX = static_cast<int>(std::floor((x + 0.5) / layout.scale));
    const int unitY = static_cast<int>(std::floor((y + 0.5) / layout.scale));
    if (state.map)
        if (const auto cell = halfLifeMapCellAt(layout.units, state.map->totalMinutes(), unitX, unitY))
            addCell(json, *state.map, *cell, static_cast<char>(separator));
    return answer(json);
}

// A key pressed on the map (KeyboardEvent.key): an arrow, PageUp, PageDown,
// Home or End moves the chosen cell, from the form's case where none is
// chosen, and answers {"moved": true} with the new cell (see addCell); Enter
// and Space answer {"chooses": true} with the cell to choose into the form.
// Any other key, or a map that is not whole yet, gives {}.
EMSCRIPTEN_KEEPALIVE const char* velkora_map_key(const char* key, int separator)
{
    web::PageState& state = web::pageState();
    JsonObject json;
    const auto found = std::find_if(std::begin(mapKeys), std::end(mapKeys),
                                    [key](const MapKey& k) { return k.name == key; });
    if (!state.map || found == std::end(mapKeys))
        return answer(json);
    const HalfLifeMapCell from = state.keyCell();
    const HalfLifeMapCell cell = state.clampedCell(from.loadMinutes + found->loads, from.minutes + found->minutes);
    if (found->chooses) {
        json.field("chooses", "true");
    } else {
        state.chosenCell = cell;
        json.field("moved", "true");
    }
    addCell(json, *state.map, cell, static_cast<char>(separator));
    return answer(json);
}

// The map as velkora-sim --map-csv writes it; empty before the map is whole.
EMSCRIPTEN_KEEPALIVE const char* velkora_map_csv()
{
    static std::string csv;
    const web::PageState& state = web::pageState();
    csv = state.map ? halfLifeMapCsv(*state.map) : std::string();
    return csv.c_str();
}

} // extern "C"
