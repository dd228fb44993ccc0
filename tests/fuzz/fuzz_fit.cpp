// Fuzzes the fits with counts of any size and shape (bursts, zeros, counts
// near 1e10, a few or many intervals) and the settings a user can give:
// every fit is refused with a FitInputError or gives estimates whose 68 %
// intervals hold their values, and a summary without "inf", "nan" or an
// open end shown as a number.

#include "tests/fuzz/fuzz_require.h"
#include "fit/fit_estimates.h"
#include "report/fit_report.h"

#include <cmath>
#include <cstdint>
#include <string>

using velkora::fuzz::require;

namespace {

void requireHolds(const velkora::Estimate& e)
{
    require(!std::isnan(e.value) && !std::isnan(e.low) && !std::isnan(e.high));
    require(e.low <= e.value && e.value <= e.high);
}

void requireHolds(const velkora::HalfLifeEstimate& h)
{
    if (h.meaningful)
        requireHolds(h.minutes);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The first byte: the settings; then two bytes an interval, a count of
    // its mantissa times 10 to the power its top bits give (up to 1e10).
    const std::uint8_t flags = data[0];
    velkora::Measurement m;
    for (std::size_t i = 1; i + 1 < size && m.intervals.size() < 48; i += 2) {
        const unsigned word = static_cast<unsigned>(data[i]) << 8 | data[i + 1];
        const double counts = static_cast<double>(word & 0x1fff) * std::pow(10.0, static_cast<double>((word >> 13) & 7));
        const double start = static_cast<double>(m.intervals.size());
        m.intervals.push_back({start, start + 1.0, std::round(std::fmin(counts, 1e10)), 1.0});
    }
    velkora::ChainFitSettings settings;
    settings.bootstrapReplicas = 5;
    if (flags & 1)
        settings.loadMinutes = (flags & 2) ? velkora::unbounded : 20.0;
    settings.fitDelay = (flags & 4) != 0;
    if (flags & 8)
        settings.background = velkora::BackgroundCount{150.0, 10.0};
    settings.pointMinutes = (flags & 16) ? 5.0 : 30.0;
    velkora::FitReport report;
    try {
        report = velkora::fitMeasurement("fuzz.csv", m, settings, (flags & 32) != 0, {});
    } catch (const velkora::FitInputError&) {
        return 0;
    }
    const velkora::ChainFit& f = report.fit;
    if (!f.loadGiven)
        requireHolds(f.loadMinutes);
    if (f.delayFitted)
        requireHolds(f.delayMinutes);
    requireHolds(f.peakCpm);
    requireHolds(f.backgroundCpm);
    requireHolds(f.chainHalfLife);
    if (f.dataHalfLife)
        requireHolds(*f.dataHalfLife);
    if (report.members) {
        for (const velkora::Estimate& a : report.members->activitiesCpm)
            requireHolds(a);
        requireHolds(report.members->backgroundCpm);
    }
    require(f.pValue >= 0.0 && f.pValue <= 1.0);
    if (report.comparison)
        require(report.comparison->pValue >= 0.0 && report.comparison->pValue <= 1.0);
    const std::string text = velkora::fitSummaryText(report, ',');
    for (const char* bad : {"inf", "nan", "unbegrenzt min"})
        require(text.find(bad) == std::string::npos);
    return 0;
}
