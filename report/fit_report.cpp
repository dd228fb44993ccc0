/*
 * Runs one measurement through merging, the chain fit, the members fit and their comparison, and
 * gathers it all in one report. Both fits must use the same merged series, since the comparison
 * sets them against each other.
 */
#include "report/fit_report.h"

#include "fit/merged_intervals.h"

namespace velkora {

FitReport fitMeasurement(const std::string& file, const Measurement& measurement, const ChainFitSettings& settings,
                         bool sampleAll, const std::function<void(double)>& progress)
{
    const auto done = [&progress](double share) {
        if (progress)
            progress(share);
    };
    FitReport report;
    report.file = file;
    report.columnsUsed = measurement.columnsUsed;
    report.reading = measurement.reading;
    report.pointMinutes = settings.pointMinutes;
    report.settings = settings;
    report.sampleAll = sampleAll;
    const CountSeries series = mergedForFit(measurement.intervals);
    // A differing size shows that intervals were merged; otherwise intervalsRead stays 0, which
    // the texts take as not merged.
    if (series.size() != measurement.intervals.size())
        report.intervalsRead = measurement.intervals.size();
    report.fit = fitChain(series, settings);
    done(0.4);
    report.members = fitMembers(series, settings);
    done(0.7);
    report.comparison = compareModels(report.fit, *report.members, settings);
    done(1.0);
    return report;
}

} // namespace velkora
