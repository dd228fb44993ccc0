#pragma once
// The page's own texts, beside the window's (which come from its form
// description): the map, its progress, the half-life chart and the error
// report's heading; and the map's total, which its workers are given.

#include "model/halflife_map.h"
#include "runtime/json_text.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velkora::web::page_texts {

inline constexpr std::string_view mapHeading = "Karte";
inline std::string mapName()
{
    return "Karte der scheinbaren Halbwertszeit über der Beladungszeit und der Zeit nach Beladung, Gesamtzeit " +
           std::to_string(HalfLifeMap::defaultTotalMinutes) + " min";
}
inline constexpr std::string_view mapHint =
    "Zeigen oder Tippen zeigt die Werte einer Zelle, Klicken oder die Eingabetaste übernimmt sie in das Formular; "
    "die Pfeiltasten wechseln die Zelle.";
inline constexpr std::string_view mapProgress = "Die Karte wird berechnet";
inline constexpr std::string_view mapFailed = "Die Karte konnte nicht berechnet werden: ";
// Where a worker fails without a message of its own.
inline constexpr std::string_view mapWorkerFault = "ein Worker ist ausgefallen";
inline constexpr std::string_view mapCsv = "Karte als CSV speichern";
// When the page's module has failed in a call and is started afresh.
inline constexpr std::string_view moduleLost =
    "Das Rechenwerk der Seite ist ausgefallen und wird neu gestartet. Die Eingaben, die Messung und die Aufnahmen "
    "sind erhalten; der letzte Schritt ist nicht ausgeführt.";
inline constexpr std::string_view moduleBack =
    "Das Rechenwerk der Seite ist neu gestartet. Die Eingaben, die Messung und die Aufnahmen sind erhalten; "
    "wiederholen Sie den letzten Schritt.";
inline std::string mapCsvFile()
{
    return "velkora-karte-" + std::to_string(HalfLifeMap::defaultTotalMinutes) + ".csv";
}
inline constexpr std::string_view halfLifeHeading = "Scheinbare Halbwertszeit über der Zeit nach Beladung";
// The error report's heading, for screen readers.
inline constexpr std::string_view errorHeading = "Fehler";

// "Beladungszeit 15 min, 30 min nach Beladung: Halbwertszeit 55,7 min"
inline std::string cellDescription(std::int32_t loadMinutes, std::int32_t minutes, std::string_view halfLifeText)
{
    return "Beladungszeit " + std::to_string(loadMinutes) + " min, " + std::to_string(minutes) +
           " min nach Beladung: Halbwertszeit " + std::string(halfLifeText);
}

inline void add(JsonObject& json)
{
    json.field("mapTotalMinutes", std::to_string(HalfLifeMap::defaultTotalMinutes));
    json.field("mapHeading", jsonString(mapHeading));
    json.field("mapName", jsonString(mapName()));
    json.field("mapHint", jsonString(mapHint));
    json.field("mapProgress", jsonString(mapProgress));
    json.field("mapFailed", jsonString(mapFailed));
    json.field("mapWorkerFault", jsonString(mapWorkerFault));
    json.field("mapCsv", jsonString(mapCsv));
    json.field("moduleLost", jsonString(moduleLost));
    json.field("moduleBack", jsonString(moduleBack));
    json.field("mapCsvFile", jsonString(mapCsvFile()));
    json.field("halfLifeHeading", jsonString(halfLifeHeading));
    json.field("errorHeading", jsonString(errorHeading));
}

} // namespace velkora::web::page_texts
