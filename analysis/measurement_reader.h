#pragma once
// Reads the counts of a measurement from the CSV or TSV text that loggers and
// spreadsheets write.
//
// - A header row names the columns; blank lines and lines that begin with #
//   are skipped anywhere. A UTF-8 byte order mark and CR LF line ends are fine.
// - The separator is a tab, ';' or ',' (the first of these that the header
//   holds), or runs of blanks. Fields may be quoted ("1,5"). Where the
//   separator is not ',', numbers may have a decimal comma.
// - Columns are found by their names, German or English (t, Zeit, time,
//   start/Beginn, end/Ende, Impulse, counts, N, cpm, Zaehlrate, ...) with a
//   unit in brackets, after "in", after '/' or after '_' ("t (s)", "Zeit in
//   min", "t/s", "start_minutes"), or chosen by name or number.
// - Times are minutes after the end of loading, seconds or hours where the
//   unit says so, or timestamps (2026-03-12T10:31:00, 2026-03-12 10:31:00,
//   12.03.2026 10:31:00, with an optional UTC offset) counted from the end of
//   loading.
// - An interval is given by a start and an end column, or by one time column:
//   each time then ends its interval, which begins at the time before it (the
//   first interval is as long as the second). A column named start/Beginn
//   alone begins each interval instead (the last as long as the one before).
// - A rate (cpm, Zaehlrate, Impulse/min) is turned into counts with the
//   interval's length.
//
// Every problem throws MeasurementError with the line and column; nothing is
// returned from a text that was read only in part.

#include "analysis/count_interval.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velkora {

class MeasurementError : public std::runtime_error {
public:
    // line and column count from 1; 0 where the problem is of the whole text or line.
    MeasurementError(std::size_t line, std::size_t column, std::string columnName, const std::string& message);

    std::size_t line() const { return line_; }
    std::size_t column() const { return column_; }
    const std::string& columnName() const { return columnName_; }
    const std::string& message() const { return message_; }

private:
    std::size_t line_;
    std::size_t column_;
    std::string columnName_;
    std::string message_;
};

struct MeasurementReadOptions {
    // Two columns (time, counts) or three (start, end, counts), each a header
    // text (case does not matter) or a column number from 1; empty: by name.
    std::vector<std::string> columns;
    // The end of loading in seconds of the timestamps' own scale, for timestamp columns.
    std::optional<double> loadingEndedSeconds;
};

struct Measurement {
    CountSeries intervals;
    // How the columns were read, for the summary: "Beginn (min), Ende (min), Impulse".
    std::string columnsUsed;
};

Measurement readMeasurement(std::string_view text, const MeasurementReadOptions& options = {});

// Seconds since 1970-01-01 of an ISO 8601 (or German dd.mm.yyyy) date and
// time; with a UTC offset it is applied, without one the time is taken as it
// stands. None where the text is no such timestamp.
std::optional<double> parseTimestamp(std::string_view text);

// The two or three entries of a --columns text, split at ','.
std::vector<std::string> splitColumnChoice(std::string_view text);

} // namespace velkora
