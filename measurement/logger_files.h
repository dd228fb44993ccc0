#pragma once
// The files of counters' programs that are no plain table, read as what their
// values are:
//
// - GeigerLog's logs and CSV files: comment lines above the rows that name
//   the logging cycle and mode of each segment, a legend among the comments
//   or none (rows "index, timestamp, value"). A CPM value is the counter's
//   count of the 60 s before its time: at a shorter cycle only rows a minute
//   apart give separate minutes. In mode CPS a value is the second's count
//   times 60; a one-second history of multiples of 60 is taken as such.
// - Safecast bGeigie logs: $BMRDD sentences with a checksum, read as the
//   count of the 5 s before each time (in UTC).
// - Radiacode tracks: a smoothed rate per second, summed over whole minutes
//   to approximate counts, and said so.

#include "measurement/logged_rows.h"
#include "measurement/text_dialect.h"

#include <optional>
#include <vector>

namespace velkora {

// The rows of a logger's file, or none where the text is none of these.
// Throws MeasurementError at the line and column of a bad value.
std::optional<LoggedRows> readLoggerFile(const std::vector<TextLine>& lines, const std::vector<TextLine>& comments,
                                         const MeasurementReadOptions& options);

} // namespace velkora
