#pragma once
// velkora-sim's measured and synthetic counts: the --counts file and reading a
// measurement.

#include "analysis/measurement_reader.h"
#include "analysis/synthetic_counts.h"

#include <string>

namespace velkora::sim {

// The CSV of synthetic counts: the settings as '#' lines, then
// start_minutes,end_minutes,counts.
std::string countsCsvText(const SyntheticCountsSettings& settings, const CountSeries& counts);

// Reads FILE ("-": standard input). A file that cannot be read or holds a
// problem throws Failure with exit code 2 and "FILE:LINE: column C (NAME): what".
Measurement readMeasurementFile(const std::string& path, const MeasurementReadOptions& options);

// --loading-ended: a timestamp or a clock time, or Failure with exit code 2.
LoadingEnd loadingEndedArgument(const std::string& text);

} // namespace velkora::sim
