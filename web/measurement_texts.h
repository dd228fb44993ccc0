#pragma once
// The measurement section's texts, limits and picture room: every word the
// section shows comes from here, the numbers in them from the program.

#include "runtime/decimal_text.h"
#include "runtime/json_text.h"
#include "web/picture.h"
#include "web/sound_texts.h"

#include <string>
#include <string_view>

namespace velkora::web::measurement_texts {

// The largest file the page reads: a class's two hours at one count a second are far below.
inline constexpr double maxBytes = 20.0 * 1024.0 * 1024.0;
// Where the fit waits this long after an entry, the typing goes on undisturbed.
inline constexpr int fitDelayMilliseconds = 300;
// The fit follows a recording once it has this many intervals.
inline constexpr int recordingFitFrom = 5;

inline constexpr PictureRoom pictureRoom{{320, 300}, {1100, 700}};

inline constexpr std::string_view notATextTable =
    "keine Texttabelle: Die Datei ist ein Bild, eine Tabellenkalkulation (.xlsx, .ods) oder anders binär. "
    "Speichern Sie die Tabelle als CSV (Trennzeichen-getrennt) und öffnen Sie diese.";

inline std::string tooLarge(double bytes, char separator)
{
    return "Die Datei ist " + fixedText(bytes / (1024.0 * 1024.0), 1, separator) +
           " MB groß; die Seite liest Dateien bis " + fixedText(maxBytes / (1024.0 * 1024.0), 0, separator) + " MB.";
}

inline constexpr std::string_view storedRecordingRefused = "Die gespeicherte Aufnahme ist beschädigt: ";
inline constexpr std::string_view recordingBadStart =
    "Das Ende der Beladung ist eine Uhrzeit wie 10:30; der Zählerstand eine ganze Zahl.";
inline constexpr std::string_view recordingBadEntry = "Eine ganze Zahl von Impulsen, 0 oder mehr.";
inline constexpr std::string_view recordingWaiting = "Das erste Intervall läuft.";

// "Aufnahme vom 12.03.2026, 10:30"
inline std::string recordingTitle(const std::string& loadingEnded)
{
    if (loadingEnded.size() < 16)
        return "Aufnahme " + loadingEnded;
    return "Aufnahme vom " + loadingEnded.substr(8, 2) + "." + loadingEnded.substr(5, 2) + "." +
           loadingEnded.substr(0, 4) + ", " + loadingEnded.substr(11, 5);
}

// "Intervall 5 (10:34–10:35) ist zu Ende: Impulse eingeben"
inline std::string recordingCue(long interval, const std::string& span, bool readings)
{
    return "Intervall " + std::to_string(interval) + " (" + span + ") ist zu Ende: " +
           (readings ? "Zählerstand eingeben" : "Impulse eingeben");
}

struct Text {
    std::string_view key;
    std::string_view text;
};

inline constexpr Text texts[] = {
    {"heading", "Messung"},
    {"intro", "Zählraten der eigenen Messung: einfügen, öffnen, hierher ziehen oder Minute für Minute aufnehmen."},
    {"pasteLabel", "Tabelle einfügen (aus der Tabellenkalkulation oder als CSV)"},
    {"pasteButton", "Eingefügten Text lesen"},
    {"pastedName", "eingefügter Text"},
    {"openLabel", "Datei öffnen"},
    {"dropHint", "Oder eine CSV-Datei auf diesen Abschnitt ziehen."},
    {"readHeading", "Gelesen"},
    {"columnsLabel", "Spalten (Zeit, Impulse oder Beginn, Ende, Impulse; Namen oder Nummern)"},
    {"timeUnitLabel", "Zeiteinheit"},
    {"timeUnitAuto", "wie in der Kopfzeile"},
    {"loadingEndedLabel", "Ende der Beladung (Uhrzeit oder Zeitpunkt)"},
    {"sessionLabel", "Sitzung der Datei"},
    {"sessionAuto", "die einzige lange"},
    {"settingsHeading", "Anpassung"},
    {"loadLabel", "Beladungszeit in min (leer: anpassen)"},
    {"loadSaturated", "gesättigt"},
    {"delayLabel", "Pause vor dem Zählen in min"},
    {"delayFit", "Pause anpassen"},
    {"backgroundLabel", "Gemessene Nullrate (Impulse/Minuten, etwa 150/10)"},
    {"deadTimeLabel", "Totzeit in s"},
    {"pointLabel", "Zeitpunkt in min nach der Beladung"},
    {"sampleLabel", "Probe"},
    {"samplePo", "Po-218 allein"},
    {"sampleAll", "alle drei Glieder"},
    {"fitButton", "Anpassen"},
    {"residualsLabel", "Residuen zeigen"},
    {"fitHeading", "Ergebnis"},
    {"working", "Die Anpassung läuft"},
    {"pictureName", "Messung mit angepasster Kette"},
    {"toSimulation", "In die Simulation übernehmen"},
    {"exportCsv", "Messung als CSV"},
    {"exportPng", "Bild als PNG"},
    {"exportSvg", "Bild als SVG"},
    {"exportJson", "Anpassung als JSON"},
    {"print", "Laborbericht drucken"},
    {"reportHeading", "Laborbericht"},
    {"errorLineLabel", "Die Zeile:"},
    {"needLoadingEnd", "Geben Sie das Ende der Beladung unten an."},
    {"needColumns", "Wählen Sie die Spalten unten."},
    {"needSession", "Die Datei hält mehrere Sitzungen: wählen Sie unten eine."},
    {"needTimeUnit", "Wählen Sie die Zeiteinheit unten."},
    {"settingsWrong", "Einstellung: "},
    {"workerFailed", "Die Anpassung ist ausgefallen: "},
    {"practiceHeading", "Übungsdaten"},
    {"practiceIntro", "Zählraten, wie eine Klasse sie messen würde, aus der Beladungszeit und der Gesamtzeit oben."},
    {"practiceLoadLabel", "Beladungszeit in min (leer: wie oben)"},
    {"practicePeakLabel", "Zählrate im Maximum in Impulsen/min"},
    {"practiceBackgroundLabel", "Nullrate in Impulsen/min"},
    {"practiceIntervalLabel", "Intervall in s"},
    {"practiceDeadTimeLabel", "Totzeit in s"},
    {"practiceSeedLabel", "Startwert des Zufalls"},
    {"practiceMake", "Übungsdaten erzeugen"},
    {"practiceLink", "Link zu diesen Übungsdaten"},
    {"recorderHeading", "Aufnehmen"},
    {"recIntervalLabel", "Intervall"},
    {"recModeLegend", "Eingabe je Intervall"},
    {"recModeCounts", "Impulse des Intervalls"},
    {"recModeReadings", "Zählerstand am Ende"},
    {"recStartReadingLabel", "Zählerstand zu Beginn"},
    {"recStartedAtLabel", "Beladung beendet um (leer: jetzt)"},
    {"recStart", "Beladung beendet"},
    {"recClockLabel", "Zeit seit der Beladung:"},
    {"recEntryLabel", "Eingabe"},
    {"recEnter", "Speichern"},
    {"recStop", "Aufnahme beenden"},
    {"recRowsCaption", "Aufgenommene Intervalle"},
    {"recColInterval", "Intervall"},
    {"recColValue", "Wert"},
    {"recColActions", "Ändern"},
    {"recCorrect", "Ändern"},
    {"recDelete", "Löschen"},
    {"recSavedSummary", "Frühere Aufnahmen"},
    {"recOpen", "Öffnen"},
    {"recExport", "Als CSV"},
    {"recResumeText", "Eine Aufnahme wurde nicht beendet: "},
    {"recResumeGo", "Weiter aufnehmen"},
    {"recResumeAside", "Zur Seite legen"},
    {"noStorage", "Der Browser speichert hier nichts (privates Fenster oder voller Speicher): die Aufnahme bleibt nur "
                  "in dieser Seite. Exportieren Sie sie als CSV, bevor Sie die Seite schließen."},
};

inline void add(JsonObject& json)
{
    for (const Text& t : texts)
        json.field(t.key, jsonString(t.text));
    sound_texts::add(json);
    json.field("maxBytes", jsonNumber(maxBytes));
    json.field("fitDelayMilliseconds", std::to_string(fitDelayMilliseconds));
    JsonArray intervals;
    for (int seconds : {10, 15, 20, 30, 60, 120, 300, 600})
        intervals.add(std::to_string(seconds));
    json.field("recordingIntervals", intervals);
    json.field("pictureBox", JsonArray()
                                 .add(std::to_string(pictureRoom.minimum.width))
                                 .add(std::to_string(pictureRoom.minimum.height)));
}

} // namespace velkora::web::measurement_texts
