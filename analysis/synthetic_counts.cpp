#include "analysis/synthetic_counts.h"

#include "analysis/counts_generator.h"
#include "model/instruction_set.h"

#include <cmath>

namespace velkora {

double recordedMean(double trueMean, double intervalSeconds, double deadTimeSeconds)
{
    return trueMean / (1.0 + trueMean / intervalSeconds * deadTimeSeconds);
}

CountSeries expectedSyntheticCounts(const SyntheticCountsSettings& s)
{
    clearUpperVectorState(); // scalar SSE code, as the fit
    const ChainShape shape(s.loadMinutes * 60.0, s.supply);
    // Whole intervals only; a small allowance so that 180 min in 60-s steps gives 180.
    const auto count = static_cast<long long>(std::floor(s.totalMinutes * 60.0 / s.intervalSeconds + 1e-9));
    CountSeries series;
    series.reserve(static_cast<std::size_t>(count));
    for (long long i = 0; i < count; ++i) {
        CountInterval interval;
        interval.startMinutes = static_cast<double>(i) * s.intervalSeconds / 60.0;
        interval.endMinutes = static_cast<double>(i + 1) * s.intervalSeconds / 60.0;
        // The interval lies delayMinutes after the end of loading (t + 0 is t, to the bit).
        const double mean = s.peakCpm * shape.countsBetween(interval.startMinutes + s.delayMinutes,
                                                            interval.endMinutes + s.delayMinutes) +
                            s.backgroundCpm * interval.minutes();
        interval.counts = recordedMean(mean, s.intervalSeconds, s.deadTimeSeconds);
        series.push_back(interval);
    }
    return series;
}

CountSeries syntheticCounts(const SyntheticCountsSettings& settings)
{
    CountSeries series = expectedSyntheticCounts(settings);
    CountsGenerator generator(settings.seed);
    for (CountInterval& interval : series)
        interval.counts = static_cast<double>(generator.poisson(interval.counts));
    return series;
}

} // namespace velkora
