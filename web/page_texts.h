#pragma once
// The page's own texts, beside the window's (which come from its form
// description): the map, its progress, the half-life chart and the error
// report's heading; and the map's total, which its workers are given.

#include "model/halflife_map.h"
#include "runtime/json_text.h"
#include "texts/texts.h"
#include "web/page_text_table.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velkora::web::page_texts {

inline std::string mapName()
{
    return say(Text::mapName, {{"total", std::to_string(HalfLifeMap::defaultTotalMinutes)}});
}
inline std::string mapCsvFile()
{
    return say(Text::mapCsvFile, {{"total", std::to_string(HalfLifeMap::defaultTotalMinutes)}});
}

// "Beladungszeit 15 min, 30 min nach Beladung: Halbwertszeit 55,7 min"
inline std::string cellDescription(std::int32_t loadMinutes, std::int32_t minutes, std::string_view halfLifeText)
{
    return say(Text::mapCell, {{"load", std::to_string(loadMinutes)},
                               {"minutes", std::to_string(minutes)},
                               {"halfLife", std::string(halfLifeText)}});
}

inline void add(JsonObject& json)
{
    static constexpr PageText texts[] = {
        {"mapHeading", Text::mapHeading},       {"mapHint", Text::mapHint},
        {"mapProgress", Text::mapProgress},     {"mapFailed", Text::mapFailed},
        {"mapWorkerFault", Text::mapWorkerFault}, {"mapCsv", Text::mapCsv},
        {"moduleLost", Text::moduleLost},       {"moduleBack", Text::moduleBack},
        {"halfLifeHeading", Text::halfLifeHeading}, {"errorHeading", Text::errorHeading},
    };
    addPageTexts(json, texts);
    json.field("mapTotalMinutes", std::to_string(HalfLifeMap::defaultTotalMinutes));
    json.field("mapName", jsonString(mapName()));
    json.field("mapCsvFile", jsonString(mapCsvFile()));
}

} // namespace velkora::web::page_texts
