#pragma once
// The counts of a sound recording: its clicks counted in intervals from the
// end of loading, each with its live time, as a measurement to fit.

#include "audio/click_detector.h"
#include "audio/sound_track.h"
#include "measurement/count_interval.h"
#include "measurement/measurement_reader.h"

#include <optional>
#include <string>
#include <vector>

namespace velkora::audio {

struct ClickCounts {
    CountSeries intervals;     // minutes after the end of loading, with their live shares
    double intervalSeconds = 60.0;
    double loadingEndedSeconds = 0.0; // into the recording
    double recordingSeconds = 0.0;
    std::int64_t clicksHeard = 0;     // in the whole recording
    std::int64_t clicksCounted = 0;   // in the intervals
    double deadShare = 0.0;           // of the intervals' time, in which no click could be heard
    double countsPerMinute = 0.0;     // counted over live time
    std::vector<std::string> notes;   // in the chosen language
};

// Whole intervals of intervalSeconds from loadingEndedSeconds into the
// recording on; the part of an interval left at the end is not counted.
// Throws std::invalid_argument where the recording holds no whole interval
// (naming a shorter interval that it holds), or no sound at all.
ClickCounts countClicks(const SoundTrack& track, double intervalSeconds, double loadingEndedSeconds = 0.0);

// The first sample of the intervals, loadingEndedSeconds into a recording of
// recordingSeconds; throws std::invalid_argument where that lies outside it.
std::int64_t firstIntervalSample(double loadingEndedSeconds, double recordingSeconds, double sampleRate);

// Below this share of live time an interval's counts over live time are a guess, and said so.
inline constexpr double lowLiveShare = 0.3;

// The note on the intervals whose live share is below lowLiveShare; empty where none is.
std::string lowLiveShareNote(const CountSeries& intervals);
// The same for `low` such intervals, the least of their shares `least`.
std::string lowLiveShareNote(std::size_t low, double least);

// Where the tube's dead time is made up for: velkora-sim's option, the page's field.
enum class DeadTimeSetting { option, field };

// The counts of a detector that has heard a whole recording, block by block;
// notes: what reading the sound file decided.
ClickCounts finishClickCounts(const ClickDetector& detector, double recordingSeconds, double loadingEndedSeconds,
                              std::vector<std::string> notes, DeadTimeSetting deadTime = DeadTimeSetting::option);

// The counts as a measurement to fit, with the recording described ("WAV,
// PCM 16 bit, 48000 Hz, 1 Kanal, 12,0 min").
Measurement clickMeasurement(const ClickCounts& counts, const std::string& soundDescription);
std::string soundDescription(const std::string& container, const SoundTrack& format, double seconds);

// A time into a recording as people write it: seconds ("90", "90s") or
// [H:]MM:SS ("1:30", "1:02:03"); none for anything else.
std::optional<double> parseRecordingOffset(const std::string& text);

// The intervals that a detector has finished, in minutes from its first interval.
CountSeries countSeriesOf(const ClickDetector& detector);

// Where the clicks come so fast that many are lost: a note with the share of
// the time the counter was deaf (the clicks' length) and the share a tube of
// 100 to 300 microseconds loses at the rate heard; empty where both are small.
std::string clickLossWarning(double deadShare, double countsPerMinute, DeadTimeSetting deadTime);

// The CSV that velkora-sim --clicks writes and --fit reads back:
// start_minutes,end_minutes,counts,live_seconds after '#' lines on the recording.
std::string clickCountsCsv(const ClickCounts& counts, const std::string& soundName);

} // namespace velkora::audio
