/*
 * Simulates the counts of a tube after loading and writes them as CSV. expectedSyntheticCounts
 * works out the mean of each interval, syntheticCounts replaces those means by random draws, and
 * syntheticCountsCsv puts the settings ahead of the rows. The settings are used as given; the
 * interval length is a divisor and has to be above 0.
 */
#include "practice/synthetic_counts.h"

#include "statistics/counts_generator.h"
#include "model/instruction_set.h"
#include "runtime/decimal_text.h"

#include <cmath>

#ifndef VELKORA_VERSION
// Must be a string literal, as it is joined to its neighbours in the first line of the CSV.
#define VELKORA_VERSION "unknown"
#endif

namespace velkora {

double recordedMean(double trueMean, double intervalSeconds, double deadTimeSeconds)
{
    // 6000 counts in 60 s are 100 per second; with a dead time of 0.001 s the divisor is 1.1 and
    // about 5455 are recorded. A dead time of 0 leaves the mean unchanged.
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
        // Both ends come from the index rather than from a running sum, so rounding errors do not
        // build up and an interval ends exactly where the next one starts.
        interval.startMinutes = static_cast<double>(i) * s.intervalSeconds / 60.0;
        interval.endMinutes = static_cast<double>(i + 1) * s.intervalSeconds / 60.0;
        // The interval lies delayMinutes after the end of loading (t + 0 is t, to the bit).
        const double mean = s.peakCpm * shape.countsBetween(interval.startMinutes + s.delayMinutes,
                                                            interval.endMinutes + s.delayMinutes) +
                            s.backgroundCpm * interval.minutes();
        // The loss applies to sample and background together, since a pulse of either kind blocks
        // the tube.
        interval.counts = recordedMean(mean, s.intervalSeconds, s.deadTimeSeconds);
        series.push_back(interval);
    }
    return series;
}

CountSeries syntheticCounts(const SyntheticCountsSettings& settings)
{
    CountSeries series = expectedSyntheticCounts(settings);
    CountsGenerator generator(settings.seed);
    // The mean is read from the field that the draw then overwrites. Draws follow the order of
    // time, so changing that order would give other counts for the same seed.
    for (CountInterval& interval : series)
        interval.counts = static_cast<double>(generator.poisson(interval.counts));
    return series;
}

std::string syntheticCountsCsv(const SyntheticCountsSettings& s, const CountSeries& counts)
{
    std::string out = "# velkora-sim " VELKORA_VERSION " synthetic counts after loading\n";
    out += "# load_minutes: " + shortestText(s.loadMinutes) + "\n";
    out += "# total_minutes: " + shortestText(s.totalMinutes) + "\n";
    out += "# peak_cpm: " + shortestText(s.peakCpm) + "\n";
    out += "# background_cpm: " + shortestText(s.backgroundCpm) + "\n";
    out += "# interval_seconds: " + shortestText(s.intervalSeconds) + "\n";
    out += "# dead_time_seconds: " + shortestText(s.deadTimeSeconds) + "\n";
    out += "# seed: " + std::to_string(s.seed) + "\n";
    // Only where they are not the defaults, so that a balloon's file stays as it was.
    if (s.delayMinutes != 0.0)
        out += "# delay_minutes: " + shortestText(s.delayMinutes) + "\n";
    if (!s.supply.poOnly())
        out += "# supply_po_pb_bi: " + shortestText(s.supply.po) + ":" + shortestText(s.supply.pb) + ":" +
               shortestText(s.supply.bi) + "\n";
    out += "start_minutes,end_minutes,counts\n";
    for (const CountInterval& interval : counts) {
        out += shortestText(interval.startMinutes);
        out += ',';
        out += shortestText(interval.endMinutes);
        out += ',';
        out += shortestText(interval.counts);
        out += '\n';
    }
    return out;
}

} // namespace velkora
