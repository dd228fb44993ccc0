#pragma once
// Turns the rows of a measurement, their times already in minutes after the
// end of loading, into counting intervals: by start and end, by one time per
// row read as starts or as ends, by a logger's minute before or from each
// time, and counts, rates or a counter's readings into counts.

#include "measurement/count_interval.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace velkora {

enum class TimeReading {
    startsAndEnds, // a start and an end column
    starts,        // each time begins its interval, which reaches the next time
    ends,          // each time ends its interval, which began at the time before
    spanBefore,    // each time ends the row's span of counting (GeigerLog's minute, a bGeigie's 5 s)
    minuteFrom     // each time begins the row's span of counting (a GMC export's minute)
};

enum class ValueReading { counts, rate, cumulative };

// A number a cell may lack, in the room of the number: a long log's rows stay
// small. A cell that holds NaN is empty, so NaN stands for "none".
class OptionalNumber {
public:
    OptionalNumber() = default;
    OptionalNumber(double v) : v_(v) {}
    OptionalNumber(std::optional<double> v) : v_(v.value_or(none)) {}
    bool has_value() const { return !std::isnan(v_); }
    explicit operator bool() const { return has_value(); }
    double operator*() const { return v_; }
    operator std::optional<double>() const { return has_value() ? std::optional<double>(v_) : std::nullopt; }

private:
    static constexpr double none = std::numeric_limits<double>::quiet_NaN();
    double v_ = none;
};

// One row of a log; 48 bytes, as a log of millions of rows holds millions of them.
struct MeasuredRow {
    std::uint32_t line = 0;  // the text's lines are counted in 32 bits (splitLines refuses more)
    bool newSession = false; // a counter's new session: no interval ends at this row
    double start = 0.0;      // minutes; the row's one time where there is one
    double end = 0.0;
    OptionalNumber value;    // none: the cell is empty (NaN, blank)
    double minutes = 1.0;    // spanBefore, minuteFrom: the length counted (fewer seconds at a gap)
    OptionalNumber liveMinutes; // a click counter's live time in the interval
};

struct IntervalRules {
    TimeReading times = TimeReading::ends;
    ValueReading values = ValueReading::counts;
    double minutesPerRateUnit = 1.0;
    std::size_t timeColumn = 0; // from 1, for the errors
    std::string timeHeader;
    std::size_t valueColumn = 0;
    std::string valueHeader;
    std::size_t liveColumn = 0; // where a live time is read
    std::string liveHeader;
};

struct RowsAsIntervals {
    CountSeries intervals;
    std::size_t emptyRows = 0;               // left out: no count in them
    std::size_t overlappingRows = 0;         // left out: a span that overlaps the one before
    std::size_t beforeLoadingEndRows = 0;    // left out: counted before the sample was there
    std::vector<std::size_t> resetLines;     // a counter's reading fell or a new session began
    // Times of regular steps with some missing: each gap kept as a gap, the
    // interval beside it one step long, not stretched over the gap.
    std::size_t gapsKept = 0;
    // A counter's empty readings between two that hold one: the interval across them is kept.
    std::size_t bridgedReadings = 0;
    double regularStep = 0.0; // minutes, where gaps were kept
};

// Steps are regular where three in four of them, and at least four, are the median step, to a part in a thousand.
struct RegularSteps {
    static constexpr double share = 0.75;
    static constexpr std::size_t atLeast = 4;
    static constexpr double tolerance = 1e-3;
    static constexpr double gapFrom = 1.5; // a step this many times the regular one is a gap
};

// Throws MeasurementError at the row of an interval that runs backwards, begins
// before the end of loading, overlaps the one before or gives no whole counts.
RowsAsIntervals intervalsOfRows(const std::vector<MeasuredRow>& rows, const IntervalRules& rules);

} // namespace velkora
