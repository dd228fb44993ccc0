// The page's entry points for recording in class: a recording begun, an
// entry stored in the interval it was counted in, a row corrected or
// deleted, and what the recorder shows at a time of the page's clock. The
// recording is its CSV text (measurement/recording.h); the page keeps that text
// in the browser's storage after every entry, and reads a stored one back
// only through here.

#include "measurement/recording.h"
#include "measurement/measurement_reader.h"
#include "measurement/timestamps.h"
#include "runtime/decimal_text.h"
#include "web/measurement_texts.h"
#include "web/module_json.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

using namespace velkora;
using web::answer;

// "10:31" of seconds on the page's clock.
std::string clockText(double seconds)
{
    const long s = std::lround(std::fmod(std::fmod(seconds, secondsPerDay) + secondsPerDay, secondsPerDay));
    char text[16];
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
    json.field("title", jsonString(web::measurement_texts::recordingTitle(r.loadingEnded)));
    json.field("intervalSeconds", std::to_string(r.intervalSeconds));
    json.field("readings", jsonBool(r.readings));
    JsonArray rows;
    for (const auto& [k, v] : r.entries) {
        const double from = r.loadingEndedSeconds + static_cast<double>(k) * r.intervalSeconds;
        rows.add(JsonObject(JsonObject::Layout::inline_)
                     .field("index", std::to_string(k))
                     .field("interval", jsonString(clockText(from) + "–" + clockText(from + r.intervalSeconds)))
                     .field("value", jsonString(shortestText(v)))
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
    return std::string(web::measurement_texts::storedRecordingRefused) + measurementErrorLine("", error).substr(1);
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
                                                       int intervalSeconds, int readings, const char* startReading)
{
    JsonObject json;
    Recording r;
    double seconds = std::floor(nowSeconds);
    if (*loadingEnded) {
        const auto end = parseLoadingEnd(loadingEnded);
        if (!end) {
            json.field("ok", "false");
            json.field("error", jsonString(web::measurement_texts::recordingBadStart));
            return answer(json);
        }
        seconds = end->timeOfDay ? std::floor(nowSeconds / secondsPerDay) * secondsPerDay + end->seconds : end->seconds;
        if (end->timeOfDay && seconds > nowSeconds)
            seconds -= secondsPerDay;
    }
    r.loadingEnded = timestampText(seconds, 'T');
    r.loadingEndedSeconds = seconds;
    r.intervalSeconds = intervalSeconds;
    r.readings = readings != 0;
    if (intervalSeconds < RecordingLimits::minIntervalSeconds || intervalSeconds > RecordingLimits::maxIntervalSeconds ||
        (r.readings && !parseEntry(startReading, r.startReading))) {
        json.field("ok", "false");
        json.field("error", jsonString(web::measurement_texts::recordingBadStart));
        return answer(json);
    }
    addRecording(json, r);
    return answer(json);
}

// The entry for interval `index`, typed as `value`; an empty value deletes the row.
EMSCRIPTEN_KEEPALIVE const char* velkora_recording_enter(const char* text, int index, const char* value)
{
    return withRecording(text, [&](Recording& r) -> std::string {
        if (index < 0 || index >= RecordingLimits::maxIntervals)
            return std::string(web::measurement_texts::recordingBadEntry);
        if (!*value) {
            r.entries.erase(index);
            r.liveSeconds.erase(index);
            return "";
        }
        double v = 0.0;
        if (!parseEntry(value, v))
            return std::string(web::measurement_texts::recordingBadEntry);
        r.entries[index] = v;
        r.liveSeconds.erase(index); // typed: the whole interval
        return "";
    });
}

// The clicks the microphone counted in interval `index` and the seconds of it
// in which a click could be heard.
EMSCRIPTEN_KEEPALIVE const char* velkora_recording_enter_clicks(const char* text, int index, double counts,
                                                               double liveSeconds)
{
    return withRecording(text, [&](Recording& r) -> std::string {
        if (index < 0 || index >= RecordingLimits::maxIntervals || r.readings || !(counts >= 0.0) ||
            counts != std::floor(counts) || !(liveSeconds > 0.0) || liveSeconds > r.intervalSeconds)
            return std::string(web::measurement_texts::recordingBadEntry);
        r.entries[index] = counts;
        if (liveSeconds < r.intervalSeconds)
            r.liveSeconds[index] = liveSeconds;
        else
            r.liveSeconds.erase(index);
        return "";
    });
}

// A stored recording, checked: its rows, or why it is refused.
EMSCRIPTEN_KEEPALIVE const char* velkora_recording_view(const char* text)
{
    return withRecording(text, [](Recording&) { return std::string(); });
}

// What the recorder shows at this time of the page's clock: the running time,
// the interval whose count is asked for (the earliest ended one without an
// entry, so that a count typed late goes where it was counted) and its cue.
EMSCRIPTEN_KEEPALIVE const char* velkora_recording_clock(const char* text, double nowSeconds)
{
    JsonObject json;
    try {
        const Recording r = parseRecording(text);
        const double elapsed = nowSeconds - r.loadingEndedSeconds;
        const long ended = static_cast<long>(std::floor(elapsed / r.intervalSeconds));
        long asked = -1;
        for (long k = 0; k < ended && k < RecordingLimits::maxIntervals; ++k)
            if (!r.entries.count(static_cast<int>(k))) {
                asked = k;
                break;
            }
        json.field("ok", "true");
        json.field("clock", jsonString(durationText(elapsed)));
        json.field("asked", std::to_string(asked));
        json.field("running", std::to_string(ended));
        const double from = r.loadingEndedSeconds + static_cast<double>(asked) * r.intervalSeconds;
        json.field("cue", jsonString(asked < 0 ? std::string(web::measurement_texts::recordingWaiting)
                                               : web::measurement_texts::recordingCue(
                                                     asked + 1, clockText(from) + "–" + clockText(from + r.intervalSeconds),
                                                     r.readings)));
        json.field("secondsToNext", jsonNumber((ended + 1) * static_cast<double>(r.intervalSeconds) - elapsed));
    } catch (const MeasurementError& error) {
        json.field("ok", "false");
        json.field("error", jsonString(refusal(error)));
    }
    return answer(json);
}

} // extern "C"
