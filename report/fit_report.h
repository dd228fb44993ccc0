#pragma once
// The fit of a measurement as the program reports it, on the command line and
// in the page alike: both models and their comparison, the German summary and
// the JSON, with the notes that go with them.

#include "fit/chain_fit.h"
#include "fit/members_fit.h"
#include "fit/model_comparison.h"
#include "measurement/measurement_reader.h"

#include <optional>
#include <string>
#include <vector>

namespace velkora {

struct FitReport {
    std::string file;
    std::string columnsUsed;
    MeasurementReading reading;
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

// Both fits of the measurement and their comparison. Throws FitInputError
// where the counts cannot be fitted.
FitReport fitMeasurement(const std::string& file, const Measurement& measurement, const ChainFitSettings& settings,
                         bool sampleAll);

} // namespace velkora
