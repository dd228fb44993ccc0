#pragma once
// The measurement section's texts, limits and picture room: every word the
// section shows comes from here, the numbers in them from the program.

#include "measurement/recording_checks.h"
#include "runtime/decimal_text.h"
#include "runtime/json_text.h"
#include "texts/texts.h"
#include "web/page_text_table.h"
#include "web/picture.h"
#include "web/sound_texts.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

namespace velkora::web::measurement_texts {

// The largest file the page reads: a class's two hours at one count a second are far below.
inline constexpr double maxBytes = 20.0 * 1024.0 * 1024.0;
// Where the fit waits this long after an entry, the typing goes on undisturbed.
inline constexpr int fitDelayMilliseconds = 300;
// A text kept over a change of language that no page has taken after this
// long was left by a tab closed during the reload: the next page drops it.
inline constexpr int keptSourceMinutes = 10;
// The fit follows a recording once it has this many intervals.
inline constexpr int recordingFitFrom = 5;

inline constexpr PictureRoom pictureRoom{{320, 300}, {1100, 700}};
// In the projector's view the fit's picture is drawn twice as large: its
// 12-pixel labels read 24 pixels, its points and lines twice as thick.
inline constexpr PictureRoom projectorRoom{pictureRoom.minimum, pictureRoom.largest, 2.0};

// readFor answers with this for binary bytes, before the reader has run, so unlike a reader's
// error it comes without a line number.
inline std::string notATextTable() { return say(Text::pageNotATextTable); }

// Does no comparison itself: the caller decides that the file is too large, and this just words
// it.
inline std::string tooLarge(double bytes, char separator)
{
    // Both sizes are in units of 1024 * 1024 bytes, the file's with one decimal and the limit's
    // with none: 26214400 bytes give 25.0 against 20, with the page's separator in place of the
    // point.
    return say(Text::pageTooLarge, {{"size", fixedText(bytes / (1024.0 * 1024.0), 1, separator)},
                                    {"most", fixedText(maxBytes / (1024.0 * 1024.0), 0, separator)}});
}

inline std::string storedRecordingRefused() { return say(Text::pageStoredRecordingRefused); }
inline std::string recordingBadStart() { return say(Text::pageRecordingBadStart); }
inline std::string recordingBadEntry() { return say(Text::pageRecordingBadEntry); }

// Why an entry was not stored, quoting it: "„12,5“ ist keine ganze Zahl."
inline std::string entryFaultText(EntryFault fault, const std::string& typed, const std::string& number, bool readings)
{
    // The quotation marks belong to the text table, so the entry is wrapped once here and goes
    // into the messages below as a finished piece.
    const std::string quoted = say(Text::entryQuoted, {{"typed", typed}});
    // Hands over the same three values whichever message is chosen, so the cases below need to
    // name just the message and the word for what was typed.
    const auto said = [&](Text text, Text what) {
        return say(text, {{"typed", quoted}, {"number", number}, {"what", say(what)}});
    };
    const Text what = readings ? Text::entryWhatReading : Text::entryWhatCounts;
    // There is no default, so a compiler that warns about unhandled enumerators can point here
    // when EntryFault gains one. The return after the switch covers a value outside the
    // enumerators.
    switch (fault) {
    // Neither an accepted entry nor an empty one has anything to explain; the empty string tells
    // the caller that there is no message.
    case EntryFault::none:
    case EntryFault::empty:
        return "";
    case EntryFault::notANumber:
        return said(Text::entryNotANumber, what);
    case EntryFault::extraText:
        return said(Text::entryExtraText, what);
    case EntryFault::negative:
        // Readings need a sentence of their own here and another form of the noun, which is why
        // this case does not pass on what. For counts the noun is the same one that what holds.
        return readings ? said(Text::entryNegativeReading, Text::entryWhatReadingIs)
                        : said(Text::entryNegative, Text::entryWhatCounts);
    case EntryFault::notWhole:
        return said(Text::entryNotWhole, what);
    case EntryFault::digitGroups:
        return said(Text::entryDigitGroups, what);
    case EntryFault::tooLarge:
        return said(Text::entryTooLarge, what);
    }
    return "";
}

// The note beside the form where the fit's loading time lies beyond the window's longest.
inline std::string simulationBeyond(double minutes, bool atLeast, double longest, char separator)
{
    // With atLeast set, minutes is a lower bound and not the fitted value: simulationTexts passes
    // the low end of the loading time when the chain is saturated or the value is not finite. Both
    // numbers are written without decimals, so 212.4 appears as 212.
    return say(atLeast ? Text::pageSimulationBeyondAtLeast : Text::pageSimulationBeyond,
               {{"minutes", fixedText(minutes, 0, separator)}, {"longest", fixedText(longest, 0, separator)}});
}

// "3950 – wirklich? Die letzten Werte lagen um 390."
inline std::string entryDoubtText(const EntryDoubt& doubt, const std::string& value, bool readings)
{
    if (doubt.kind == EntryDoubt::Kind::readingFalls)
        return say(Text::doubtReadingFalls, {{"value", value}, {"previous", numberText(doubt.previous)}});
    if (doubt.kind == EntryDoubt::Kind::beyondCounter)
        return say(readings ? Text::doubtBeyondCounterReadings : Text::doubtBeyondCounter,
                   {{"value", value}, {"most", numberText(doubt.most)}});
    return say(readings ? Text::doubtFarOffReadings : Text::doubtFarOffCounts,
               {{"value", value}, {"typical", numberText(std::round(doubt.typical))}});
}

// "1 h 30 min", "25 min", "40 s"
inline std::string spanText(double seconds)
{
    // Rounding comes before the choice of unit, so 59.6 s becomes 60 and reads "1 min" rather than
    // "60 s".
    const long s = std::lround(seconds);
    if (s < 60)
        return std::to_string(s) + " s";
    // Whole-number division drops the seconds left over: 119 s reads "1 min".
    const long minutes = s / 60;
    if (minutes < 60)
        return std::to_string(minutes) + " min";
    // The minutes are left out when the hours come out even: 5400 s are 90 minutes and read "1 h
    // 30 min", while 7200 s read "2 h".
    return std::to_string(minutes / 60) + " h" + (minutes % 60 ? " " + std::to_string(minutes % 60) + " min" : "");
}

inline std::string startDoubtText(const StartDoubt& doubt)
{
    // Any kind other than longAgo is worded as a start that lies ahead; the span goes through
    // spanText in both cases.
    return say(doubt.kind == StartDoubt::Kind::longAgo ? Text::doubtLongAgo : Text::doubtAhead,
               {{"span", spanText(doubt.seconds)}});
}

// "Aufnahme vom 12.03.2026, 10:30", with the class's name before it: "7b, Gruppe 2 – Aufnahme vom ..."
inline std::string recordingTitle(const std::string& loadingEnded, const std::string& name = "")
{
    // The length tells the two forms apart. Sixteen characters are what "2026-03-12T10:30" takes,
    // and the pieces are cut by position: year at 0, month at 5, day at 8, clock at 11. The
    // characters between them are not looked at, and whatever follows the sixteenth is dropped. A
    // shorter text is taken whole as the clock; without this test substr would throw for one that
    // ends before position 11.
    const std::string title = loadingEnded.size() < 16
                                  ? say(Text::recordingTitleClock, {{"clock", loadingEnded}})
                                  : say(Text::recordingTitleDate, {{"year", loadingEnded.substr(0, 4)},
                                                                   {"month", loadingEnded.substr(5, 2)},
                                                                   {"day", loadingEnded.substr(8, 2)},
                                                                   {"clock", loadingEnded.substr(11, 5)}});
    // The finished title is itself a value of the named form, so the date or clock wording is the
    // same with and without a name.
    return name.empty() ? title : say(Text::recordingTitleNamed, {{"name", name}, {"title", title}});
}

// What the recorder says at an interval's end, and between: each said once.
inline std::string recordingAsk(long interval, const std::string& from, const std::string& to, bool readings)
{
    return say(readings ? Text::recordingAskReading : Text::recordingAskCounts,
               {{"interval", std::to_string(interval)}, {"from", from}, {"to", to}});
}
inline std::string recordingWanted(const std::string& from, const std::string& to, bool readings)
{
    return say(readings ? Text::recordingWantedReading : Text::recordingWantedCounts, {{"from", from}, {"to", to}});
}
inline std::string recordingMicrophoneCounts(const std::string& from, const std::string& to)
{
    return say(Text::recordingMicrophoneCounts, {{"from", from}, {"to", to}});
}
inline std::string recordingRuns(long interval, const std::string& to)
{
    return say(Text::recordingRuns, {{"interval", std::to_string(interval)}, {"to", to}});
}
inline std::string recordingBeforeStart(const std::string& at) { return say(Text::recordingBeforeStart, {{"at", at}}); }
// What an entry typed before its interval has ended is told.
// "3 Intervalle fehlen: 10:03–10:04, 10:04–10:05, 10:05–10:06"; of many, the first and the last.
// The intervals ended without an entry, and how readings of the counter's total bridge such a gap.
inline std::string recordingOverdue(const std::vector<std::string>& intervals, bool readings)
{
    std::string list;
    const std::size_t shown = intervals.size() > 4 ? 3 : intervals.size();
    for (std::size_t k = 0; k < shown; ++k)
        list += (k ? ", " : "") + intervals[k];
    if (shown < intervals.size())
        list += " … " + intervals.back();
    return say(Text::recordingOverdue, static_cast<unsigned long long>(intervals.size()), {{"intervals", list}}) + " " +
           say(readings ? Text::recordingOverdueReadings : Text::recordingOverdueCounts);
}
inline std::string recordingSkipped(long intervals, const std::string& from)
{
    return say(Text::recordingSkipped, static_cast<unsigned long long>(intervals), {{"from", from}});
}
inline std::string recordingNotYetDue(const std::string& from, const std::string& to)
{
    return say(Text::recordingNotYetDue, {{"from", from}, {"to", to}});
}


inline constexpr PageText texts[] = {
    {"pastedName", Text::measurementPastedName},
    {"sessionAuto", Text::measurementSessionAuto},
    {"reportHeading", Text::measurementReportHeading},
    {"reportStart", Text::measurementReportStart},
    {"reportEnd", Text::measurementReportEnd},
    {"reportCounts", Text::measurementReportCounts},
    {"needLoadingEnd", Text::measurementNeedLoadingEnd},
    {"needColumns", Text::measurementNeedColumns},
    {"needSession", Text::measurementNeedSession},
    {"needTimeUnit", Text::measurementNeedTimeUnit},
    {"settingsWrong", Text::measurementSettingsWrong},
    {"workerFailed", Text::measurementWorkerFailed},
    {"workerFailedAfter", Text::measurementWorkerFailedAfter},
    {"fitCancelled", Text::measurementFitCancelled},
    {"recDeleted", Text::measurementRecDeleted},
    {"recContinue", Text::measurementRecContinue},
    {"recMissing", Text::measurementRecMissing},
    {"recMissed", Text::measurementRecMissed},
    {"recEarlierRows", Text::measurementRecEarlierRows},
    {"recColValue", Text::measurementRecColValue},
    {"recCorrect", Text::measurementRecCorrect},
    {"recDelete", Text::measurementRecDelete},
    {"recOpen", Text::measurementRecOpen},
    {"recExport", Text::measurementRecExport},
    {"storageFull", Text::measurementStorageFull},
    {"recOtherTab", Text::measurementRecOtherTab},
    {"recStartBeside", Text::measurementRecStartBeside},
    {"recTakeOver", Text::measurementRecTakeOver},
    {"recTakenOver", Text::measurementRecTakenOver},
    {"recUnreadable", Text::measurementRecUnreadable},
    {"noStorage", Text::measurementNoStorage},
    {"recRunsElsewhere", Text::measurementRecRunsElsewhere},
    {"keptLost", Text::measurementKeptLost},
};

inline void add(JsonObject& json)
{
    addPageTexts(json, texts);
    sound_texts::add(json);
    json.field("maxBytes", jsonNumber(maxBytes));
    json.field("fitDelayMilliseconds", std::to_string(fitDelayMilliseconds));
    json.field("keptSourceMinutes", std::to_string(keptSourceMinutes));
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
    // The recorder's intervals, each with its label, the one of 60 s first chosen.
    JsonArray intervals, intervalLabels;
    for (int seconds : {10, 15, 20, 30, 60, 120, 300, 600}) {
        intervals.add(std::to_string(seconds));
        intervalLabels.addString(std::to_string(seconds) + " s");
    }
    json.field("recordingIntervals", intervals);
    json.field("recordingIntervalLabels", intervalLabels);
    json.field("recordingIntervalChosen", "60");
    // The names of downloaded files where the text had none, and of a fit's.
    json.field("fileMeasurement", jsonString(say(Text::fileMeasurement)));
    json.field("fileFitSuffix", jsonString(say(Text::fileFitSuffix)));
    json.field("outOfMemory", jsonString(say(Text::outOfMemory)));
    json.field("pictureBox", JsonArray()
                                 .add(std::to_string(pictureRoom.minimum.width))
                                 .add(std::to_string(pictureRoom.minimum.height)));
}

} // namespace velkora::web::measurement_texts
