#pragma once
// The fit of a measurement as the program reports it, on the command line and
// in the page alike: both models and their comparison, the summary and
// the JSON, with the notes that go with them.

#include "fit/chain_fit.h"
#include "fit/members_fit.h"
#include "fit/model_comparison.h"
#include "measurement/measurement_reader.h"

#include <functional>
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
    // The intervals as read, where a long log was fitted in merged intervals (fit/merged_intervals.h); 0 otherwise.
    std::size_t intervalsRead = 0;
};

// The warnings that go with a fit, in the chosen language, as the summary (with its
// decimal separator) and the JSON (with '.') give them.
std::vector<std::string> fitWarnings(const FitReport& report, char separator);

// The result in a few sentences a pupil can copy: the loading time, the
// half-life at the point from the chain and from the counts nearby, which
// model explains the counts.
std::vector<std::string> fitResultLines(const FitReport& report, char separator);

// A run that shows no sample (the sample's part of the fit compatible with
// zero, in both models): a measurement of the background, offered to be taken
// as the measured background of the next fit, as that field takes it
// ("2752/141": the counts over the minutes); none for a run with a sample.
std::optional<std::string> backgroundOffer(const FitReport& report);

// Where neither model explains the counts (p below unexplainedBelow for
// both): that first, and where to look (the interval farthest from the
// chain, a rise throughout, a fall too fast); empty where a model fits.
inline constexpr double unexplainedBelow = 0.001;
std::string unexplainedCounts(const FitReport& report, char separator);

// What each figure of the details means, one line each.
std::vector<std::string> fitDetailMeanings(const FitReport& report, char separator);

// The summary in the chosen language, numbers with the given decimal separator.
std::string fitSummaryText(const FitReport& report, char separator);

// Every figure with its unit; each estimate {"value", "low", "high", "lowAtBound", "highAtBound"}.
std::string fitJsonText(const FitReport& report);

// Both fits of the measurement and their comparison, a long log in merged
// intervals; `progress` hears the share done after each stage. Throws
// FitInputError where the counts cannot be fitted.
FitReport fitMeasurement(const std::string& file, const Measurement& measurement, const ChainFitSettings& settings,
                         bool sampleAll, const std::function<void(double)>& progress = {});

} // namespace velkora
