#pragma once
// The page's own texts, beside the window's (which come from its form
// description): the map, its progress and the half-life chart.

#include "runtime/json_text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velkora::web::page_texts {

// The map is that of velkora-sim --map-png at this total time.
inline constexpr std::int32_t mapTotalMinutes = 180;

inline constexpr std::string_view mapHeading = "Karte";
inline constexpr std::string_view mapName =
    "Karte der scheinbaren Halbwertszeit über der Beladungszeit und der Zeit nach Beladung, Gesamtzeit 180 min";
inline constexpr std::string_view mapHint =
    "Zeigen oder Tippen zeigt die Werte einer Zelle, Klicken oder die Eingabetaste übernimmt sie in das Formular; "
    "die Pfeiltasten wechseln die Zelle.";
inline constexpr std::string_view mapProgress = "Die Karte wird berechnet";
inline constexpr std::string_view mapFailed = "Die Karte konnte nicht berechnet werden: ";
inline constexpr std::string_view mapCsv = "Karte als CSV speichern";
inline constexpr std::string_view mapCsvFile = "velkora-karte-180.csv";
inline constexpr std::string_view halfLifeHeading = "Scheinbare Halbwertszeit über der Zeit nach Beladung";

// "Beladungszeit 15 min, 30 min nach Beladung: Halbwertszeit 55,7 min"
inline std::string cellDescription(std::int32_t loadMinutes, std::int32_t minutes, std::string_view halfLifeText)
{
    return "Beladungszeit " + std::to_string(loadMinutes) + " min, " + std::to_string(minutes) +
           " min nach Beladung: Halbwertszeit " + std::string(halfLifeText);
}

inline void add(JsonObject& json)
{
    json.field("mapTotalMinutes", std::to_string(mapTotalMinutes));
    json.field("mapHeading", jsonString(mapHeading));
    json.field("mapName", jsonString(mapName));
    json.field("mapHint", jsonString(mapHint));
    json.field("mapProgress", jsonString(mapProgress));
    json.field("mapFailed", jsonString(mapFailed));
    json.field("mapCsv", jsonString(mapCsv));
    json.field("mapCsvFile", jsonString(mapCsvFile));
    json.field("halfLifeHeading", jsonString(halfLifeHeading));
}

} // namespace velkora::web::page_texts
