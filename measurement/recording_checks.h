#pragma once
// What the recorder asks before it stores: an entry that is no count says
// what is wrong with it; a count far from what the recording makes likely,
// a counter's reading that falls, or an end of loading far away on the clock
// is asked about once. The words are the page's; the rules are here.

#include "measurement/recording.h"

#include <string>
#include <string_view>

namespace velkora {

enum class EntryFault {
    none,
    empty,
    notANumber,   // "abc", "1e9"
    extraText,    // "400 Impulse": the number with words
    negative,     // "-5"
    notWhole,     // "12,5"
    digitGroups,  // "1.000", "1,000": a thousand, or one?
    tooLarge,
};

struct EntryReading {
    EntryFault fault = EntryFault::none;
    double value = 0.0;     // the count or reading, where there is no fault
    std::string number;     // extraText: the number it begins with; digitGroups: the digits alone
};

EntryReading readEntry(std::string_view text);

// What a pupil types for an interval whose count was not taken ("-", "x",
// "?", "verpasst", "fehlt", "missed"): the interval is marked as missed.
bool isMissedMark(std::string_view typed);

// A count far outside what the nearest entries make likely, or a reading below the one before.
struct EntryDoubt {
    enum class Kind { none, farFromNeighbours, readingFalls, beyondCounter } kind = Kind::none;
    double typical = 0.0;  // farFromNeighbours: the neighbours' median count per interval
    double previous = 0.0; // readingFalls: the reading before
    double most = 0.0;     // beyondCounter: the most a counter counts in the interval
};

struct EntryDoubtRule {
    static constexpr int neighbours = 5;      // the nearest entries on either side that are looked at
    static constexpr int neighboursNeeded = 1; // from the second entry on, against the first
    // Plausible: from typical / 3 - 4 sqrt(typical) to 3 typical + 4 sqrt(typical) + 10. The chain's
    // rate changes by far less between neighbouring intervals, Poisson noise by some sqrt(typical).
    static constexpr double factor = 3.0;
    static constexpr double sigmas = 4.0;
    static constexpr double slack = 10.0;
    // A Geiger-Müller tube stays dead some 100 µs after each count: beyond 10,000 a second no school's
    // counter counts, whatever the sample; the first entry is measured against that.
    static constexpr double mostPerSecond = 10000.0;
};

EntryDoubt doubtAbout(const Recording& recording, int index, double value);

struct StartDoubt {
    enum class Kind { none, longAgo, ahead } kind = Kind::none;
    double seconds = 0.0; // how far from now
};

struct StartDoubtRule {
    static constexpr double longAgoSeconds = 3600.0; // a class types the end of loading within the hour
    static constexpr double aheadSeconds = 60.0;     // a clock that runs a little fast
};

StartDoubt doubtAboutStart(double loadingEndedSeconds, double nowSeconds);

// A recording's name as it is kept: one line, its control bytes and outer blanks gone, at most 80 characters.
std::string recordingName(std::string_view typed);

} // namespace velkora
