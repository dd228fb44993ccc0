#pragma once
// velkora-sim's measurements: reading a file, and the end of loading.

#include "measurement/measurement_reader.h"
#include "practice/synthetic_counts.h"

#include <string>

namespace velkora::sim {

// Reads FILE ("-": standard input). A file that cannot be read or holds a
// problem throws Failure with exit code 2 and "FILE:LINE: column C (NAME): what".
Measurement readMeasurementFile(const std::string& path, const MeasurementReadOptions& options);

// --loading-ended: a timestamp or a clock time, or Failure with exit code 2.
LoadingEnd loadingEndedArgument(const std::string& text);

} // namespace velkora::sim
