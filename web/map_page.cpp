// The page's entry points for the half-life map: the rows that its workers
// deliver, the picture with a chosen cell, the cell under a pointer and its
// text, and the CSV of velkora-sim --map-csv.

#include "chart/halflife_map_chart.h"
#include "model/decay_run.h"
#include "runtime/conversions.h"
#include "web/map_rows.h"
#include "web/module_json.h"
#include "web/page_state.h"
#include "web/page_texts.h"
#include "web/picture.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <stdexcept>
#include <string>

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
    json.field("fieldTexts", "[" + jsonString(intToText(cell.loadMinutes)) + "," +
                                 jsonString(intToText(map.totalMinutes())) + "," +
                                 jsonString(intToText(cell.minutes)) + "]");
}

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
            state.map.emplace(web::page_texts::mapTotalMinutes, std::move(state.mapRows));
            state.mapRows.clear();
        }
    } catch (const std::invalid_argument& error) {
        state.mapRows.clear();
        json.field("error", jsonString(error.what()));
    }
    json.field("rows", std::to_string(state.map ? HalfLifeMap::loadCount : static_cast<int>(state.mapRows.size())));
    json.field("complete", state.map ? "true" : "false");
    return answer(json);
}

// The map for a box of this size in CSS pixels, drawn for `ratio` device
// pixels to each, with a frame around the cell (load, minute) where load is
// not 0 (see picture.h). Before the map is whole, the form's colour only.
EMSCRIPTEN_KEEPALIVE const char* velkora_map_draw(int width, int height, double ratio, int load, int minute)
{
    const web::PageState& state = web::pageState();
    JsonObject json;
    if (!state.map) {
        web::addPicture(json, {width, height}, ratio, [](Canvas&) {});
        return answer(json);
    }
    // The map itself (made once for the page) is drawn once for each size and
    // ratio; the frame goes on a copy of it.
    static web::KeptPicture map;
    web::keepPicture(map, {width, height}, ratio,
                     [&](Canvas& canvas) { drawHalfLifeMap(canvas, {width, height}, *state.map); });
    web::addPicture(json, map, [&](Canvas& canvas) {
        if (load != 0)
            drawHalfLifeMapSelection(canvas, {width, height}, state.map->totalMinutes(), {load, minute});
    });
    return answer(json);
}

// The cell under CSS pixel (x, y) of a map of this size (see addCell); {}
// where there is none or the map is not whole yet.
EMSCRIPTEN_KEEPALIVE const char* velkora_map_cell_at(int width, int height, int x, int y, int separator)
{
    const web::PageState& state = web::pageState();
    JsonObject json;
    if (state.map)
        if (const auto cell = halfLifeMapCellAt({width, height}, state.map->totalMinutes(), x, y))
            addCell(json, *state.map, *cell, static_cast<char>(separator));
    return answer(json);
}

// The cell at this loading time and minute, each brought into the map's
// range, as the arrow keys move from cell to cell (see addCell).
EMSCRIPTEN_KEEPALIVE const char* velkora_map_cell(int load, int minute, int separator)
{
    const web::PageState& state = web::pageState();
    JsonObject json;
    if (state.map) {
        const HalfLifeMapCell cell{std::clamp(load, HalfLifeMap::firstLoadMinutes, HalfLifeMap::lastLoadMinutes),
                                   std::clamp(minute, 0, state.map->totalMinutes())};
        addCell(json, *state.map, cell, static_cast<char>(separator));
    }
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
