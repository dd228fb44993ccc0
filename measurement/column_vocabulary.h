#pragma once
// The names and units of a measurement's columns, German and English, as
// teachers, spreadsheets and counters' programs write them: which column
// holds times, which counts, rates or a counter's readings, and in what unit.

#include "runtime/utf8_text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkora {

enum class ColumnRole {
    none,
    start,      // the start of each interval
    end,        // the end of each interval
    time,       // one time per row, read as starts or ends
    counts,     // counts in the interval
    rate,       // counts per unit of time
    cumulative, // a counter's reading: counts since it was last reset
    secondCount, // a GMC export's "#k(CPS)": the counts of the k-th second of the row's minute
    liveTime    // a click counter's live time: the part of the interval in which a count could be heard
};

struct Column {
    std::size_t index = 0; // from 0
    std::string header;
    ColumnRole role = ColumnRole::none;
    // Times: minutes per unit; rates: minutes per unit of the rate's time.
    double minutesPerUnit = 1.0;
    // A unit that the header gave, as it stands ("s", "1/min"); empty where none.
    std::string unit;
    // A unit that the header gave but that is no unit of time or of a rate the
    // reader knows ("ms?", "Imp"); such a column's numbers are not read by guess.
    std::string unknownUnit;
    // A time since a start (a stopwatch's): "12:30" is 12 min 30 s, not a clock time.
    bool elapsed = false;
    // A clock time by its name ("Uhrzeit"): "10.31" there is 10:31, not 10.31 minutes.
    bool clockTime = false;
    // Among columns of one role, the lower is taken: "date time" before a logger's "timestamp" of seconds.
    int rank = 0;
};

Column describeColumn(std::size_t index, const std::string& header);

bool isTimeRole(ColumnRole role);

// "Zeit", "Beginn", "Impulse", "Zählrate", "Zählerstand": what a role is, for the summary.
std::string roleName(ColumnRole role);

// The column that a choice names: a number from 1 ("3") or a header text (case
// and umlauts folded); none where the header lacks it.
std::optional<std::size_t> columnOfChoice(const std::string& choice, const std::vector<std::string>& headers);

// A unit of time and its minutes ("ms" 1/60000, "s", "Sek." and "in s" 1/60,
// "min" 1, "h" and "Std." 60); none for anything else.
std::optional<double> minutesPerTimeUnit(const std::string& unit);

} // namespace velkora
