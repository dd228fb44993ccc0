#pragma once
// velkora-sim's measured and synthetic counts: the --counts file, reading a
// measurement, and the fit's summary, JSON and picture.

#include "analysis/chain_fit.h"
#include "analysis/members_fit.h"
#include "analysis/model_comparison.h"
#include "analysis/measurement_reader.h"
#include "analysis/synthetic_counts.h"
#include "chart/fit_chart.h"

#include <optional>
#include <string>

namespace velkora::sim {

// The CSV of synthetic counts: the settings as '#' lines, then
// start_minutes,end_minutes,counts.
std::string countsCsvText(const SyntheticCountsSettings& settings, const CountSeries& counts);

// Reads FILE ("-": standard input). A file that cannot be read or holds a
// problem throws Failure with exit code 2 and "FILE:LINE: column C (NAME): what".
Measurement readMeasurementFile(const std::string& path, const MeasurementReadOptions& options);

// --loading-ended: a timestamp, or Failure with exit code 2.
double loadingEndedArgument(const std::string& text);

struct FitReport {
    std::string file;
    std::string columnsUsed;
    double pointMinutes = 0.0;
    ChainFitSettings settings;
    ChainFit fit;                             // Po-218 alone
    std::optional<MembersFit> members;        // all three members
    std::optional<ModelComparison> comparison;
    bool sampleAll = false;                   // the summary and the picture lead with all three
};

// The warnings that go with a fit, in German, as the summary (with its
// decimal separator) and the JSON (with '.') give them.
std::vector<std::string> fitWarnings(const FitReport& report, char separator);

// The summary in German, numbers with the given decimal separator.
std::string fitSummaryText(const FitReport& report, char separator);

// Every figure with its unit; each estimate {"value", "low", "high", "lowAtBound", "highAtBound"}.
std::string fitJsonText(const FitReport& report);

FitPlot fitPlot(const FitReport& report, char separator);

} // namespace velkora::sim
