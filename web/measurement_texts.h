#pragma once
// The measurement section's texts, limits and picture room: every word the
// section shows comes from here, the numbers in them from the program.

#include "measurement/recording_checks.h"
#include "runtime/decimal_text.h"
#include "runtime/json_text.h"
#include "web/picture.h"
#include "web/sound_texts.h"

#include <cmath>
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

// Why an entry was not stored, quoting it: "„12,5“ ist keine ganze Zahl."
inline std::string entryFaultText(EntryFault fault, const std::string& typed, const std::string& number, bool readings)
{
    const std::string quoted = "„" + typed + "“";
    const std::string what = readings ? "der Zählerstand" : "die Impulse";
    switch (fault) {
    case EntryFault::none:
    case EntryFault::empty:
        return "";
    case EntryFault::notANumber:
        return quoted + " ist keine Zahl: " + what + " als ganze Zahl in Ziffern eingeben.";
    case EntryFault::extraText:
        return quoted + ": nur die Zahl eingeben, also " + number + ".";
    case EntryFault::negative:
        return quoted + " ist kleiner als 0: " + what + " sind 0 oder mehr.";
    case EntryFault::notWhole:
        return quoted + " ist keine ganze Zahl.";
    case EntryFault::digitGroups:
        return quoted + ": ohne Tausenderzeichen eingeben, also " + number + ".";
    case EntryFault::tooLarge:
        return quoted + " ist größer, als ein Zähler zählt.";
    }
    return "";
}

// The note beside the form where the fit's loading time lies beyond the window's longest.
inline std::string simulationBeyond(double minutes, bool atLeast, double longest, char separator)
{
    return std::string("Die angepasste Beladungszeit (") + (atLeast ? "mindestens " : "") +
           fixedText(minutes, 0, separator) + " min) liegt über der längsten der Simulation: übernommen sind " +
           fixedText(longest, 0, separator) + " min.";
}

// "3950 – wirklich? Die letzten Werte lagen um 390."
inline std::string entryDoubtText(const EntryDoubt& doubt, const std::string& value, bool readings)
{
    if (doubt.kind == EntryDoubt::Kind::readingFalls)
        return value + " – wirklich? Der Zählerstand davor war " + shortestText(doubt.previous) +
               ", und ein Zählerstand fällt nicht.";
    return value + " – wirklich? Die " + (readings ? "Impulse je Intervall" : "letzten Werte") + " lagen um " +
           shortestText(std::round(doubt.typical)) + ".";
}

// "1 h 30 min", "25 min", "40 s"
inline std::string spanText(double seconds)
{
    const long s = std::lround(seconds);
    if (s < 60)
        return std::to_string(s) + " s";
    const long minutes = s / 60;
    if (minutes < 60)
        return std::to_string(minutes) + " min";
    return std::to_string(minutes / 60) + " h" + (minutes % 60 ? " " + std::to_string(minutes % 60) + " min" : "");
}

inline std::string startDoubtText(const StartDoubt& doubt)
{
    if (doubt.kind == StartDoubt::Kind::longAgo)
        return "Die Beladung endete vor " + spanText(doubt.seconds) +
               " – wirklich? Für eine Messung von jetzt an das Feld leer lassen.";
    return "Die Beladung endet erst in " + spanText(doubt.seconds) + " – wirklich?";
}

// "Aufnahme vom 12.03.2026, 10:30", with the class's name before it: "7b, Gruppe 2 – Aufnahme vom ..."
inline std::string recordingTitle(const std::string& loadingEnded, const std::string& name = "")
{
    const std::string title = loadingEnded.size() < 16
                                  ? "Aufnahme " + loadingEnded
                                  : "Aufnahme vom " + loadingEnded.substr(8, 2) + "." + loadingEnded.substr(5, 2) + "." +
                                        loadingEnded.substr(0, 4) + ", " + loadingEnded.substr(11, 5);
    return name.empty() ? title : name + " – " + title;
}

// What the recorder says at an interval's end, and between: each said once.
inline std::string recordingAsk(long interval, const std::string& from, const std::string& to, bool readings)
{
    return "Intervall " + std::to_string(interval) + " ist zu Ende: " +
           (readings ? "Zählerstand um " + to + " eingeben." : "Impulse von " + from + " bis " + to + " eingeben.");
}
inline std::string recordingWanted(const std::string& from, const std::string& to, bool readings)
{
    return readings ? "Zählerstand um " + to : "Impulse von " + from + " bis " + to;
}
inline std::string recordingRuns(long interval, const std::string& to)
{
    return "Intervall " + std::to_string(interval) + " läuft bis " + to + ".";
}
inline std::string recordingBeforeStart(const std::string& at)
{
    return "Die Beladung endet um " + at + ".";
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
    {"singleIntervalLabel", "Intervall je Zeile in s (eine Spalte ohne Kopfzeile)"},
    {"sessionAuto", "die einzige lange"},
    {"settingsHeading", "Anpassung"},
    {"loadLabel", "Beladungszeit in min (leer: anpassen)"},
    {"loadSaturated", "gesättigt"},
    {"delayLabel", "Pause vor dem Zählen in min"},
    {"delayFit", "Pause anpassen"},
    {"backgroundLabel", "Gemessene Nullrate (Impulse/Minuten wie 150/10, oder Impulse je Minute)"},
    {"deadTimeLabel", "Totzeit in s"},
    {"pointLabel", "Zeitpunkt in min nach der Beladung"},
    {"sampleLabel", "Probe"},
    {"samplePo", "Po-218 allein"},
    {"sampleAll", "alle drei Glieder"},
    {"fitButton", "Anpassen"},
    {"residualsLabel", "Residuen zeigen"},
    {"fitHeading", "Ergebnis"},
    {"working", "Die Anpassung läuft"},
    {"fitDetailsSummary", "Einzelheiten: alle Werte, die Statistik und was sie bedeutet"},
    {"pictureName", "Messung mit angepasster Kette"},
    {"toSimulation", "In die Simulation übernehmen"},
    {"exportCsv", "Messung als CSV"},
    {"exportPng", "Bild als PNG"},
    {"exportSvg", "Bild als SVG"},
    {"exportJson", "Anpassung als JSON"},
    {"print", "Laborbericht drucken oder als PDF speichern"},
    {"reportHeading", "Laborbericht"},
    {"reportTitle", "Laborbericht: die Betastrahlung der Folgeprodukte von Radon"},
    {"reportMeasurement", "Messung:"},
    {"reportNames", "Namen:"},
    {"reportPrinted", "Gedruckt am"},
    {"reportResult", "Ergebnis"},
    {"reportPicture", "Die Messwerte und die angepasste Kette"},
    {"reportReading", "Wie die Messung gelesen wurde"},
    {"reportTable", "Die Zählwerte"},
    {"reportStart", "Beginn (min)"},
    {"reportEnd", "Ende (min)"},
    {"reportCounts", "Impulse"},
    {"errorLineLabel", "Die Zeile:"},
    {"needLoadingEnd", "Geben Sie das Ende der Beladung unten an."},
    {"needColumns", "Wählen Sie die Spalten unten."},
    {"needSession", "Die Datei hält mehrere Sitzungen: wählen Sie unten eine."},
    {"needTimeUnit", "Wählen Sie die Zeiteinheit unten."},
    {"settingsWrong", "Einstellung: "},
    {"workerFailed", "Die Anpassung ist ausgefallen: "},
    {"workerFailedAfter", " Die Messung ist unverändert; „Anpassen“ versucht es noch einmal."},
    {"fitCancel", "Anpassung abbrechen"},
    {"fitCancelled", "Die Anpassung wurde abgebrochen. „Anpassen“ beginnt sie von Neuem."},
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
    {"recNameLabel", "Name der Aufnahme (Gruppe, Probe)"},
    {"recCountdownLabel", "Nächste Zählung in"},
    {"recYes", "Ja, so speichern"},
    {"recNo", "Nein, ändern"},
    {"recStartYes", "Ja, so beginnen"},
    {"recStopAsk", "Aufnahme beenden? Sie bleibt gespeichert und lässt sich unter „Frühere Aufnahmen“ fortsetzen."},
    {"recStopYes", "Ja, beenden"},
    {"recStopNo", "Weiter aufnehmen"},
    {"recDeleted", "Zeile gelöscht."},
    {"recUndo", "Rückgängig"},
    {"recContinue", "Fortsetzen"},
    {"recMissing", "fehlt"},
    {"recEarlierRows", "Frühere Zeilen"},
    {"recTone", "Ton am Ende jedes Intervalls"},
    {"recVibrate", "Vibration am Ende jedes Intervalls"},
    {"recShowPage", "Ganze Seite zeigen"},
    {"recShowScreen", "Zur Aufnahme"},
    {"recRunningHeading", "Aufnahme läuft"},
    {"recPictureWaiting", "Die angepasste Kette erscheint hier ab dem 5. Intervall."},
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
    {"storageFull", "Der Speicher des Browsers ist voll: neue Einträge bleiben nur in dieser Seite. Die gespeicherten "
                    "Aufnahmen stehen unten; exportieren oder löschen Sie, was nicht mehr gebraucht wird."},
    {"recOtherTab", "Diese Aufnahme läuft in einem anderen Tab: hier lässt sie sich nur ansehen („Öffnen“). "},
    {"recTakeOver", "Hier übernehmen"},
    {"recTakenOver", "Ein anderer Tab hat diese Aufnahme übernommen: hier wird nichts mehr gespeichert. Sie steht unter "
                     "„Frühere Aufnahmen“."},
    {"recUnreadable", "Ein gespeicherter Eintrag lässt sich nicht lesen"},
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
    // The cue at an interval's end: a short tone and a short vibration.
    json.field("cueToneHz", "880");
    json.field("cueToneMilliseconds", "180");
    json.field("vibrateMilliseconds", "250");
    // How long a recording's lock is waited for: a reloaded or crashed tab lets go of it within moments.
    json.field("lockWaitMilliseconds", "3000");
    json.field("recentRows", "3"); // the rows the recording screen shows; earlier ones fold away
    // The lab report's picture: 180 mm by 110 mm of A4 (96 CSS pixels to the inch) at 300 dpi,
    // and the rows of one column of its table.
    json.field("reportPictureSize", JsonArray().add("680").add("416").add("3.125").text());
    json.field("reportRowsPerColumn", "48");
    JsonArray intervals;
    for (int seconds : {10, 15, 20, 30, 60, 120, 300, 600})
        intervals.add(std::to_string(seconds));
    json.field("recordingIntervals", intervals);
    json.field("pictureBox", JsonArray()
                                 .add(std::to_string(pictureRoom.minimum.width))
                                 .add(std::to_string(pictureRoom.minimum.height)));
}

} // namespace velkora::web::measurement_texts
