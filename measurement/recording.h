#pragma once
// A measurement recorded in class, minute by minute: when loading ended, the
// length of the intervals, whether the class enters each interval's counts or
// the counter's readings, and the entries so far. It is kept as the CSV text
// that velkora-sim --fit reads back to the same intervals, its mark and
// column names in the language of the page that began it (in English:
// "# Velkora recording 1", "Start (min);End (min);Counts;Live time (s)",
// "Time (min);Reading"):
//   # Velkora-Aufnahme 1
//   # name: 7b, Gruppe 2         (where the class named it)
//   # loading_ended: 2026-03-12T10:30:00
//   # interval_seconds: 60
//   # entry: counts            (or: readings, with "# start_reading: N")
//   Beginn (min);Ende (min);Impulse        (readings: Zeit (min);Zählerstand)
//   0;1;312
// Where the microphone counted clicks, each row has its live time too:
//   Beginn (min);Ende (min);Impulse;Lebenszeit (s)
//   0;1;312;58.61
// An interval the class marked as missed is a row without a count ("3;4;",
// readings "4;"): a gap, never a zero, which every reader of the text skips.
// A stored text is read as carefully as any file: a text that is not such a
// recording, or whose rows do not fit its header, is refused with a message.

#include "texts/catalogue.h"

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace velkora {

struct Recording {
    Language language = Language::de; // of the file's mark and column names
    std::string name;         // the group, the sample: one line (recordingName)
    std::string loadingEnded; // "2026-03-12T10:30:00", the page's local clock
    double loadingEndedSeconds = 0.0;
    int intervalSeconds = 60;
    bool readings = false;    // the counter's readings in place of each interval's counts
    double startReading = 0.0; // the reading when loading ended
    std::map<int, double> entries; // by interval, from 0: counts, or the reading at its end
    std::set<int> missed;          // intervals marked as missed, none of them in entries
    // Seconds of each interval in which the microphone could hear a click; none where typed.
    std::map<int, double> liveSeconds;
};

struct RecordingLimits {
    static constexpr int minIntervalSeconds = 10;
    static constexpr int maxIntervalSeconds = 600;
    static constexpr int maxIntervals = 24 * 60 * 6; // a day of 10-s intervals
    // A day of 10-s intervals with live times is some 300 kB: a longer text is no recording.
    static constexpr std::size_t maxTextBytes = 1024 * 1024;
    // A count is asked for while its interval ended lately enough to have
    // been noted (three intervals, at least five minutes); after a longer
    // break the latest ended interval is asked for, and those between stay
    // gaps, to be filled in where they were noted.
    static constexpr int lateIntervals = 3;
    static constexpr int lateSeconds = 300;
};

std::string recordingText(const Recording& recording);

// The interval after the last row, entered or missed: the next whose count is wanted.
int nextInterval(const Recording& recording);

// Throws MeasurementError naming the line.
Recording parseRecording(std::string_view text);

// An entry as typed: a whole number of counts, or a reading; none where it is
// neither (readEntry of recording_checks.h says why).
bool parseEntry(std::string_view text, double& value);

} // namespace velkora
