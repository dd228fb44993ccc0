#pragma once
// What each of the reader's formats hands on: the rows with their times, how
// they become intervals, and how the text was read so far. The rows' times
// are minutes after the end of loading, or, for timestamps, seconds since
// 1970 that are counted from the end of loading once the session is known.

#include "measurement/measurement_intervals.h"
#include "measurement/measurement_reader.h"

#include <functional>
#include <string>
#include <vector>

namespace velkora {

struct LoggedRows {
    std::vector<MeasuredRow> rows;
    IntervalRules rules;
    bool stampTimes = false;
    std::size_t headerLine = 0; // where an error of the whole table is named
    // The first time column, where an error about the times is named.
    std::size_t stampColumn = 0;
    std::string stampHeader;
    // The time of a row as the text writes it, for messages.
    std::function<std::string(const MeasuredRow&)> timeText;
    MeasurementReading reading;
    std::string columnsUsed;
};

// The rows into the measurement: a duplicated timestamp kept once, the
// sessions found and one chosen, its times counted from the end of loading,
// the intervals made and the notes on what was left out.
Measurement finishMeasurement(LoggedRows logged, const MeasurementReadOptions& options);

// The median of the steps by which the times move on (0 where none does): a logger's cycle.
double medianStep(const std::vector<double>& times);

// The fewest intervals that make a session worth fitting on its own.
inline constexpr std::size_t sessionMinIntervals = 10;

} // namespace velkora
