#pragma once
// velkora-sim's sound recordings: a WAV file read as the page reads it, and
// every other that FFmpeg's libraries decode (a phone's AAC in MP4, MP3,
// Opus, Ogg, FLAC, AIFF, ...), read block by block into the click counter,
// so that two hours at 96 kHz need no more memory than a second of them.

#include "audio/click_counts.h"

#include <optional>
#include <string>

namespace velkora::sim {

// The file is a sound recording (not a table of counts).
bool isSoundFile(const std::string& path);

// The clicks of the recording in intervals from loadingEndedSeconds into it;
// Failure (exit code 2) for a file that cannot be read whole.
audio::ClickCounts countClicksInFile(const std::string& path, double intervalSeconds, double loadingEndedSeconds,
                                     std::string* description = nullptr);

// --loading-ended for a recording: a time into it, "90", "90s", "1:30" or "1:02:03".
double recordingOffsetArgument(const std::string& text);

} // namespace velkora::sim
