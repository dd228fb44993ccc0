#pragma once
// What each of the reader's formats hands on: the rows with their times, how
// they become intervals, and how the text was read so far. The rows' times
// are minutes after the end of loading, or, for timestamps, seconds since
// 1970 that are counted from the end of loading once the session is known.

#include "measurement/measurement_intervals.h"
#include "measurement/measurement_reader.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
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

// A logger's rows as the intervals are made of them: the session chosen, its
// times in minutes after the end of loading. Nothing of the text is needed any more.
struct CountedRows {
    std::vector<MeasuredRow> rows;
    IntervalRules rules;
    std::size_t headerLine = 0;
    MeasurementReading reading;
    std::string columnsUsed;
};

// The rows counted from the end of loading: out of order put in order, a
// duplicated timestamp kept once, the sessions found and one chosen. Uses the
// text (through timeText) for its messages.
CountedRows countRows(LoggedRows logged, const MeasurementReadOptions& options);

// The counted rows into the measurement: the intervals made and the notes on
// what was left out.
Measurement measurementOf(CountedRows counted);

// The median of the steps by which the times move on (0 where none does): a logger's cycle.
double medianStep(const std::vector<double>& times);
// The median of the steps forward themselves (0 where there are none).
double medianOfSteps(std::vector<double> steps);

// Rows in time order whose time is that of the row before are copies (a
// reading fetched twice, a track appended to itself): the first is kept, in
// place. The notes say how many were left out, and how many of them say
// another value than the one kept (which is right, the file does not say),
// from which line on. `stamp` and `value` read a row's time and value.
void noteRepeatedStamps(std::size_t twice, std::size_t differing, std::size_t firstDiffering,
                        std::vector<std::string>& notes);
template <typename Row, typename Stamp, typename Value>
void leaveOutRepeatedStamps(std::vector<Row>& rows, Stamp stamp, Value value, std::vector<std::string>& notes)
{
    std::size_t kept = 0, twice = 0, differing = 0, firstDiffering = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (kept > 0 && stamp(rows[i]) == stamp(rows[kept - 1])) {
            ++twice;
            if (value(rows[i]) != value(rows[kept - 1]))
                firstDiffering = differing++ == 0 ? rows[i].line : firstDiffering;
            continue;
        }
        if (kept != i)
            rows[kept] = std::move(rows[i]);
        ++kept;
    }
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(kept), rows.end());
    noteRepeatedStamps(twice, differing, firstDiffering, notes);
}

// The fewest intervals that make a session worth fitting on its own.
inline constexpr std::size_t sessionMinIntervals = 10;

} // namespace velkora
