// The page's entry points for recording in class: a recording begun, an
// entry stored in the interval it was counted in, a row corrected or
// deleted, and what the recorder shows at a time of the page's clock. The
// recording is its CSV text (measurement/recording.h); the page keeps that text
// in the browser's storage after every entry, and reads a stored one back
// only through here.

#include "measurement/measurement_reader.h"
#include "measurement/recording.h"
#include "measurement/recording_checks.h"
#include "measurement/timestamps.h"
#include "runtime/decimal_text.h"
#include "runtime/utf8_text.h"
#include "runtime/visible_text.h"
#include "web/entry_points.h"
#include "web/measurement_texts.h"
#include "web/module_json.h"

#include <algorithm>
#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace velkora;
using web::answer;

// "10:31" of seconds on the page's clock, or "10:31:20" where the recording's
// intervals are not whole minutes (and would read "10:31–10:31").
std::string clockText(double seconds, const Recording& r)
{
    const long s = std::lround(std::fmod(std::fmod(seconds, secondsPerDay) + secondsPerDay, secondsPerDay));
    char text[16];
    if (r.intervalSeconds % 60 != 0)
        std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", s / 3600 % 24, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%02ld:%02ld", s / 3600 % 24, s / 60 % 60);
    return text;
}

// "1:05:12" of a running time.
std::string durationText(double seconds)
{
    const long s = std::max(0L, static_cast<long>(std::floor(seconds)));
    char text[24];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    return text;
}

void addRecording(JsonObject& json, const Recording& r)
{
    json.field("ok", "true");
    json.field("text", jsonString(recordingText(r)));
    json.field("loadingEnded", jsonString(r.loadingEnded));
    json.field("loadingEndedSeconds", jsonNumber(r.loadingEndedSeconds));
    json.field("title", jsonString(web::measurement_texts::recordingTitle(r.loadingEnded, r.name)));
    json.field("name", jsonString(r.name));
    json.field("intervalSeconds", std::to_string(r.intervalSeconds));
    json.field("readings", jsonBool(r.readings));
    // Every interval from the first row to the last: one without an entry is a row to fill in, one
    // marked as missed says so.
    JsonArray rows;
    const int first = std::min(r.entries.empty() ? RecordingLimits::maxIntervals : r.entries.begin()->first,
                               r.missed.empty() ? RecordingLimits::maxIntervals : *r.missed.begin());
    const int last = nextInterval(r) - 1;
    for (int k = first; k <= last; ++k) {
        const double from = r.loadingEndedSeconds + static_cast<double>(k) * r.intervalSeconds;
        const auto entry = r.entries.find(k);
        const bool missed = r.missed.count(k) > 0;
        rows.add(JsonObject(JsonObject::Layout::inline_)
                     .field("index", std::to_string(k))
                     .field("interval", jsonString(clockText(from, r) + "–" + clockText(from + r.intervalSeconds, r)))
                     .field("value", jsonString(entry == r.entries.end() ? std::string() : shortestText(entry->second)))
                     .field("missing", jsonBool(entry == r.entries.end() && !missed))
                     .field("missed", jsonBool(missed))
                     .text());
    }
    json.field("rows", rows);
    json.field("entries", std::to_string(r.entries.size()));
    // The fit follows a recording once it has enough intervals.
    json.field("fitReady", jsonBool(r.entries.size() >= static_cast<std::size_t>(web::measurement_texts::recordingFitFrom)));
}

// Why a stored recording is refused: "Die gespeicherte Aufnahme ist beschädigt: 3: ..."
std::string refusal(const MeasurementError& error)
{
    std::string where = measurementErrorLine("", error).substr(1); // " message", or "12: message"
    where.erase(0, where.find_first_not_of(' '));
    return web::measurement_texts::storedRecordingRefused() + where;
}

void markMissed(Recording& r, int index)
{
    r.entries.erase(index);
    r.liveSeconds.erase(index);
    r.missed.insert(index);
}

template <typename Change>
const char* withRecording(const char* text, Change change)
{
    JsonObject json;
    try {
        Recording r = parseRecording(text);
        if (const std::string problem = change(r); !problem.empty()) {
            json.field("ok", "false");
            json.field("error", jsonString(problem));
        } else {
            addRecording(json, r);
        }
    } catch (const MeasurementError& error) {
        json.field("ok", "false");
        json.field("error", jsonString(refusal(error)));
    }
    return answer(json);
}

} // namespace

extern "C" {

// A recording that begins now or at a time typed in ("10:30", today, or the
// day before where that is later than now; or a whole timestamp), all on the
// page's clock (seconds since 1970 of its local time).
EMSCRIPTEN_KEEPALIVE const char* velkora_recording_new(const char* loadingEnded, double nowSeconds,
                                                       int intervalSeconds, int readings, const char* startReading,
                                                       const char* name, int confirmed)
{
    JsonObject json;
    Recording r;
    r.language = textLanguage(); // its file's words in the page's language
    double seconds = std::floor(nowSeconds);
    if (*loadingEnded) {
        const auto end = parseLoadingEnd(loadingEnded);
        if (!end) {
            json.field("ok", "false");
            json.field("error", jsonString(web::measurement_texts::recordingBadStart()));
            return answer(json);
        }
        // A time of day is today's or yesterday's, whichever lies nearer to now.
        seconds = end->timeOfDay ? std::floor(nowSeconds / secondsPerDay) * secondsPerDay + end->seconds : end->seconds;
        if (end->timeOfDay && seconds - nowSeconds > secondsPerDay / 2)
            seconds -= secondsPerDay;
        if (end->timeOfDay && nowSeconds - seconds > secondsPerDay / 2)
            seconds += secondsPerDay;
        seconds = std::floor(seconds); // "23:59:59.7" is 23:59:59 of its day, never 24:00:00
        if (const StartDoubt doubt = doubtAboutStart(seconds, nowSeconds);
            doubt.kind != StartDoubt::Kind::none && !confirmed) {
            json.field("ok", "false");
            json.field("question", jsonString(web::measurement_texts::startDoubtText(doubt)));
            return answer(json);
        }
    }
    r.name = recordingName(name);
    r.loadingEnded = timestampText(seconds, 'T');
    r.loadingEndedSeconds = seconds;
    r.intervalSeconds = intervalSeconds;
    r.readings = readings != 0;
    if (intervalSeconds < RecordingLimits::minIntervalSeconds || intervalSeconds > RecordingLimits::maxIntervalSeconds ||
        (r.readings && !parseEntry(startReading, r.startReading))) {
        json.field("ok", "false");
        json.field("error", jsonString(web::measurement_texts::recordingBadStart()));
        return answer(json);
    }
    addRecording(json, r);
    return answer(json);
}

// The entry for interval `index`, typed as `value`; an empty value deletes
// the row. An entry that is no count is refused with what is wrong with it;
// one far from its neighbours is asked about ("question") unless confirmed.
EMSCRIPTEN_KEEPALIVE const char* velkora_recording_enter(const char* text, int index, const char* value, int confirmed)
{
    std::string question;
    const char* result = withRecording(text, [&](Recording& r) -> std::string {
        if (index < 0 || index >= RecordingLimits::maxIntervals)
            return web::measurement_texts::recordingBadEntry();
        const EntryReading entry = readEntry(value);
        if (entry.fault == EntryFault::empty) {
            r.entries.erase(index);
            r.liveSeconds.erase(index);
            r.missed.erase(index);
            return "";
        }
        if (isMissedMark(value)) {
            markMissed(r, index);
            return "";
        }
        if (entry.fault != EntryFault::none)
            return web::measurement_texts::entryFaultText(entry.fault, visibleText(trimmed(value)), entry.number,
                                                          r.readings);
        if (const EntryDoubt doubt = doubtAbout(r, index, entry.value);
            doubt.kind != EntryDoubt::Kind::none && !confirmed) {
            question = web::measurement_texts::entryDoubtText(doubt, shortestText(entry.value), r.readings);
            return question;
        }
        r.entries[index] = entry.value;
        r.missed.erase(index);
        r.liveSeconds.erase(index); // typed: the whole interval
        return "";
    });
    if (question.empty())
        return result;
    JsonObject json;
    json.field("ok", "false");
    json.field("question", jsonString(question));
    return answer(json);
}

// The clicks the microphone counted in interval `index` and the seconds of it
// in which a click could be heard; none of them (no sound arrived): a gap.
EMSCRIPTEN_KEEPALIVE const char* velkora_recording_enter_clicks(const char* text, int index, double counts,
                                                               double liveSeconds)
{
    return withRecording(text, [&](Recording& r) -> std::string {
        if (index < 0 || index >= RecordingLimits::maxIntervals || r.readings || !(counts >= 0.0) ||
            counts != std::floor(counts) || !(liveSeconds >= 0.0) || liveSeconds > r.intervalSeconds ||
            (liveSeconds == 0.0 && counts > 0.0))
            return web::measurement_texts::recordingBadEntry();
        if (liveSeconds == 0.0) {
            markMissed(r, index); // no time in which a click could be heard (no sound arrived): a gap, not a 0
            return "";
        }
        r.entries[index] = counts;
        r.missed.erase(index);
        if (liveSeconds < r.intervalSeconds)
            r.liveSeconds[index] = liveSeconds;
        else
            r.liveSeconds.erase(index);
        return "";
    });
}

// Interval `index` marked as missed: a gap, and the next interval's count is asked for.
EMSCRIPTEN_KEEPALIVE const char* velkora_recording_miss(const char* text, int index)
{
    return withRecording(text, [&](Recording& r) -> std::string {
        if (index < 0 || index >= RecordingLimits::maxIntervals)
            return web::measurement_texts::recordingBadEntry();
        markMissed(r, index);
        return "";
    });
}

// A stored recording, checked: its rows, or why it is refused.
EMSCRIPTEN_KEEPALIVE const char* velkora_recording_view(const char* text)
{
    return withRecording(text, [](Recording&) { return std::string(); });
}

// What the recorder shows at this time of the page's clock: the running
// time, the countdown to the running interval's end, the interval whose
// count is asked for and its cue. The count asked for is that of the
// earliest ended interval after the last entry, so that a count typed late
// goes where it was counted and a row deleted further up is not asked for
// again (it is filled in the table). After a break longer than a count is
// noted for (a device asleep, a recording continued the next day), it is
// that of the latest ended interval, and the ones between are said to stay
// gaps: a count typed now is never filed in a minute long past.
EMSCRIPTEN_KEEPALIVE const char* velkora_recording_clock(const char* text, double nowSeconds, int microphoneFrom)
{
    JsonObject json;
    try {
        const Recording r = parseRecording(text);
        const double elapsed = nowSeconds - r.loadingEndedSeconds;
        const long ended = elapsed < 0.0 ? 0 : static_cast<long>(std::floor(elapsed / r.intervalSeconds));
        const long after = nextInterval(r);
        long asked = after < ended ? after : -1;
        // What the microphone counts is entered as it ends: never asked of the pupil.
        const bool microphone = microphoneFrom >= 0;
        if (microphone && asked >= microphoneFrom)
            asked = -1;
        const double late = std::max(static_cast<double>(RecordingLimits::lateIntervals) * r.intervalSeconds,
                                     static_cast<double>(RecordingLimits::lateSeconds));
        long skipped = 0;
        if (asked >= 0 && elapsed - static_cast<double>(asked + 1) * r.intervalSeconds > late) {
            skipped = ended - 1 - asked;
            asked = ended - 1;
        }
        if (asked >= RecordingLimits::maxIntervals)
            asked = -1;
        const auto at = [&](long k) { return clockText(r.loadingEndedSeconds + static_cast<double>(k) * r.intervalSeconds, r); };
        namespace texts = web::measurement_texts;
        json.field("ok", "true");
        json.field("skipped", jsonString(skipped > 0 && asked >= 0 ? texts::recordingSkipped(skipped, at(after)) : ""));
        // More than one interval ended without an entry: which ones, to enter each or mark it as missed.
        std::vector<std::string> overdue;
        for (long k = asked; asked >= 0 && k < ended && skipped == 0; ++k)
            overdue.push_back(at(k) + "–" + at(k + 1));
        json.field("overdue", jsonString(overdue.size() > 1 ? texts::recordingOverdue(overdue, r.readings) : ""));
        json.field("clock", jsonString(durationText(elapsed)));
        json.field("asked", std::to_string(asked));
        json.field("running", std::to_string(ended));
        const double toNext = elapsed < 0.0 ? -elapsed : (ended + 1) * static_cast<double>(r.intervalSeconds) - elapsed;
        json.field("secondsToNext", jsonNumber(toNext));
        const std::string untilNext = durationText(std::ceil(toNext)); // "0:00:57"
        json.field("countdown", jsonString(untilNext.substr(untilNext.find(':') + 1))); // "00:57"
        const long shown = asked >= 0 ? asked : ended;
        json.field("wanted", jsonString(elapsed < 0.0                ? texts::recordingBeforeStart(at(0))
                                        : microphone && asked < 0 ? texts::recordingMicrophoneCounts(at(ended), at(ended + 1))
                                                                  : texts::recordingWanted(at(shown), at(shown + 1), r.readings)));
        // An entry while nothing is due: the interval that runs, and when it ends.
        json.field("early", jsonString(elapsed < 0.0 ? texts::recordingNotYetDue(at(0), at(1))
                                                     : texts::recordingNotYetDue(at(ended), at(ended + 1))));
        json.field("cue", jsonString(elapsed < 0.0  ? texts::recordingBeforeStart(at(0))
                                     : asked >= 0 ? texts::recordingAsk(asked + 1, at(asked), at(asked + 1), r.readings)
                                                  : texts::recordingRuns(ended + 1, at(ended + 1))));
    } catch (const MeasurementError& error) {
        json.field("ok", "false");
        json.field("error", jsonString(refusal(error)));
    }
    return answer(json);
}

} // extern "C"
