#pragma once
// Sound of a Geiger counter for tests and a teacher's demonstration: clicks
// at given times in one of the shapes real counters make, heard directly or
// through a room's reflections, over white or pink room noise, speech-like
// babble and a door shut now and then, with a slow drift of the microphone's
// gain. Seeded: the same settings give the same samples in every build
// (+, -, *, / alone).
//
// Shapes:
//   tick      a loudspeaker's sharp tick that rings at 3.2 kHz for about 2 ms
//   beep      a piezo beeper's tone of 4 kHz, beepSeconds long (2 to 10 ms)
//   long-beep a counter's built-in beep of 2.7 kHz for 40 ms
//   spike     an earphone output into a microphone input: a 2-sample
//             negative spike to the click's level and a recovery of 0.7 ms

#include "measurement/count_interval.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace velkora::audio {

enum class ClickShape { tick, beep, longBeep, spike };
enum class NoiseColour { white, pink };

// A classroom between a loudspeaker and a microphone: the table's bounce
// 0.6 ms after the direct click at -5 dB, the walls' and the ceiling's
// reflections at 3 to 20 ms and -3 to -12 dB, and a diffuse tail 20 dB down
// that dies away within some 30 ms.
struct RoomReflection {
    double seconds;
    double level; // of the direct sound
};
std::vector<RoomReflection> classroomReflections();

std::optional<ClickShape> clickShapeNamed(std::string_view name);
const char* clickShapeName(ClickShape shape);

struct ClickSoundSettings {
    int sampleRate = 16000;
    ClickShape shape = ClickShape::tick;
    double beepSeconds = 0.005;
    double clickLevel = 0.5;      // the loudest click's peak, full scale 1
    double loudnessSpread = 0.5;  // clicks' peaks lie evenly between (1 - spread) and 1 times the level
    double noiseLevel = 0.002;    // room noise, RMS
    NoiseColour noiseColour = NoiseColour::white;
    bool room = false;            // heard through a classroom's reflections
    double babbleLevel = 0.0;     // speech-like babble of four voices, RMS
    double doorsPerMinute = 0.0;  // thumps of a door shut, at random times
    double gainAtEnd = 1.0;       // the gain grows (or falls) in a straight line from 1 to this
    std::uint64_t seed = 1;
};

// The samples of durationSeconds with clicks at the given times (seconds from the start).
std::vector<float> clickSound(const std::vector<double>& clickSeconds, double durationSeconds,
                              const ClickSoundSettings& settings);

// Times for the counts of intervals: each interval's counts at times drawn
// evenly within it, in seconds from the start of the first interval.
std::vector<double> clickTimesOf(const CountSeries& counts, std::uint64_t seed);

// Clicks of a Poisson process of ratePerMinute over durationSeconds.
std::vector<double> poissonClickTimes(double ratePerMinute, double durationSeconds, std::uint64_t seed);

} // namespace velkora::audio
