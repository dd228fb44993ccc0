#pragma once
// Practice data as a class would record them: the counts of a Geiger tube in
// equal intervals after loading, with counting noise, background and, where
// given, the dead time of the tube.
//
// The mean count of an interval of dt minutes is
//   mu = peakCpm * S(L) + backgroundCpm * dt      (S: ChainShape::countsBetween)
// with the supply's members in their ratio during the loading, and the
// intervals delayMinutes after its end (the times still count from the
// start of counting).
// and, with a non-paralysable dead time tau, a tube records on average
//   mu / (1 + (mu / dt_seconds) tau)
// of them; the recorded count is drawn as a Poisson count of that mean.

#include "fit/chain_shape.h"
#include "fit/fit_options.h"
#include "measurement/count_interval.h"
#include "model/run_parameters.h"

#include <cstdint>
#include <string>

namespace velkora {

struct SyntheticCountsSettings {
    // The form's defaults, where velkora-sim's texts do not give them.
    double loadMinutes = RunParameters::defaultMinutes(0);
    double totalMinutes = RunParameters::defaultMinutes(1);
    double peakCpm = 500.0;
    double backgroundCpm = 15.0;
    double intervalSeconds = 60.0;
    double deadTimeSeconds = 0.0;
    std::uint64_t seed = 1;
    double delayMinutes = 0.0;
    SupplyRatio supply;
};

// What practice data may be made with; velkora-sim and the page refuse the rest
// (fit/fit_options.h: the delay, peak, background, interval and dead time;
// the dead time shorter than the interval, too.)

// The whole intervals from the end of loading to totalMinutes, with their
// mean recorded counts in `counts`.
CountSeries expectedSyntheticCounts(const SyntheticCountsSettings& settings);

// The same intervals with Poisson counts drawn from the seed.
CountSeries syntheticCounts(const SyntheticCountsSettings& settings);

// The CSV of practice data, as velkora-sim --counts writes it and the page
// makes it: the settings as '#' lines, then start_minutes,end_minutes,counts.
std::string syntheticCountsCsv(const SyntheticCountsSettings& settings, const CountSeries& counts);

// The mean a non-paralysable counter records of a true mean count.
double recordedMean(double trueMean, double intervalSeconds, double deadTimeSeconds);

} // namespace velkora
