#pragma once
// The chain fitted to measured counts by the Poisson likelihood.
//
// The expected count of interval i is mu_i = A S_i(L) + B d_i: A the peak rate
// of the sample in counts per minute (S_i from ChainShape, peak rate 1 per
// minute), B the background in counts per minute, d_i the interval's length
// in minutes, L the loading time. For each L, A and B come from the convex
// Poisson likelihood (AmplitudeFit); L is given or profiled over FitLoadRange
// on a grid (0.1 min up to 45 min, then steps of 1 % up to 600 min, then the
// saturated chain), refined by golden section. Each
// interval is a profile-likelihood interval, 2 (NLL - NLL_min) <= 1 with the
// other parameters at their best; a bound of a parameter is reported as reached
// where the interval runs into it.
//
// Counting may begin a delay D after the end of loading (the sample is
// carried to the counter): the intervals then lie at t + D. D is given, or
// fitted as a second nonlinear parameter over FitDelayRange: then L and D
// are profiled together, each interval with the other parameters at their
// best.
//
// Goodness of fit: the deviance against the chi-square distribution with
// (intervals [+ 1 for a measured background] - free parameters) degrees of
// freedom; where more than a fifth of the intervals hold 10 counts or fewer,
// that approximation is not fair and a parametric bootstrap gives the p-value.

#include "fit/amplitude_fit.h"
#include "measurement/count_interval.h"
#include "fit/fit_estimates.h"
#include "fit/fit_settings.h"
#include "fit/local_halflife.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velkora {

struct ChainFit {
    CountSeries data; // as fitted: dead time corrected
    Estimate loadMinutes; // value and high +infinity where saturated
    bool loadGiven = false;
    bool loadSaturated = false; // the interval runs into saturation: "at least low"
    Estimate delayMinutes;
    bool delayFitted = false;
    Estimate peakCpm;
    Estimate backgroundCpm;
    HalfLifeEstimate chainHalfLife;
    std::optional<HalfLifeEstimate> dataHalfLife; // none where too few intervals lie around the point
    std::size_t dataHalfLifeIntervals = 0;
    std::vector<double> expected; // mu_i of the fitted chain
    double deviance = 0.0;
    int degreesOfFreedom = 0;
    std::size_t smallIntervals = 0; // intervals with 10 counts or fewer
    bool chiSquareFair = true;
    double pValue = 0.0;
    int bootstrapReplicas = 0; // 0: the p-value is the chi-square tail
    bool risingThroughout = false;
    // The counts fall faster than any sample of the chain can (Bi-214 alone):
    // the unit of time, the background or the nuclide may be wrong.
    bool fallsFasterThanTheChain = false;
    // The peak rate's interval reaches 0: the sample's part is compatible with none.
    bool sampleCompatibleWithZero = false;
    // A fitted delay whose interval spans a third of its range or more: the
    // counts hardly tell the delay from the loading time (a short measurement).
    bool delayUnresolved = false;
    double nll = 0.0; // the negative log-likelihood, for the comparison with another model
    // An interval farther from the fitted chain than counting noise puts one.
    std::optional<std::size_t> farOutside;
};

// How much deviance one interval may add before the fit is said not to
// describe the counts, whatever the deviance as a whole says: 36, a
// deviance residual of 6, which counting noise gives less than once in
// 10^8 intervals. A single wrong entry among many stays unseen in the sum.
inline constexpr double farOutsideDeviance = 36.0;

// The interval that adds the most deviance, where it adds more than farOutsideDeviance.
std::optional<std::size_t> intervalFarOutside(const CountSeries& data, const std::vector<double>& expected);

// Throws FitInputError for data that cannot be fitted: fewer intervals than
// parameters plus one, all counts zero, a measured background at or above
// every count, a dead time that the counts exceed.
ChainFit fitChain(const CountSeries& data, const ChainFitSettings& settings);

// The checks of fitChain, for any model with this many free parameters.
void checkFitInput(const CountSeries& data, const ChainFitSettings& settings, int freeParameters);

// The half-life that the data give around the point, above this background.
std::optional<HalfLifeEstimate> dataHalfLifeAround(const CountSeries& data, double pointMinutes, double background,
                                                   std::size_t& intervals);

// Intervals with 10 counts or fewer: where more than a fifth are, the
// chi-square distribution is no fair measure of a deviance.
std::size_t intervalsWithFewCounts(const CountSeries& data);

// Counts as a counter would have recorded them without losses: first a click
// counter's counts over its live time (n / live share), then without a
// non-paralysable dead time: n / (1 - n tau / dt).
CountSeries deadTimeCorrected(const CountSeries& data, double deadTimeSeconds);

} // namespace velkora
