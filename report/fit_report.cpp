#include "report/fit_report.h"

namespace velkora {

FitReport fitMeasurement(const std::string& file, const Measurement& measurement, const ChainFitSettings& settings,
                         bool sampleAll)
{
    FitReport report;
    report.file = file;
    report.columnsUsed = measurement.columnsUsed;
    report.reading = measurement.reading;
    report.pointMinutes = settings.pointMinutes;
    report.settings = settings;
    report.sampleAll = sampleAll;
    report.fit = fitChain(measurement.intervals, settings);
    report.members = fitMembers(measurement.intervals, settings);
    report.comparison = compareModels(report.fit, *report.members, settings);
    return report;
}

} // namespace velkora
