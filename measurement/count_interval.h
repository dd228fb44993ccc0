#pragma once
// One counting interval of a measurement: its start and end in minutes after
// the end of loading, the counts recorded in it, and the share of it in which
// a count could be recorded (below 1 where a click counter was deaf while
// clicks rang: the rate is counts over the live time); and the lines of the
// text its counts were read from, so that a message can point at them.

#include <cstdint>
#include <vector>

namespace velkora {

struct CountInterval {
    double startMinutes = 0.0;
    double endMinutes = 0.0;
    double counts = 0.0;
    double liveShare = 1.0;
    std::uint32_t firstLine = 0; // 0: not read from a text (a sound, practice data)
    std::uint32_t lastLine = 0;

    double minutes() const { return endMinutes - startMinutes; }
};

using CountSeries = std::vector<CountInterval>;

// The most counts an interval can hold: 2^53, beyond which a double holds no
// longer every whole number, so that no count read as one is a count.
inline constexpr double maxIntervalCounts = 9007199254740992.0;

} // namespace velkora
