#pragma once
// The chain fitted to measured counts by the Poisson likelihood.
//
// The expected count of interval i is mu_i = A S_i(L) + B d_i: A the peak rate
// of the sample in counts per minute (S_i from ChainShape, peak rate 1 per
// minute), B the background in counts per minute, d_i the interval's length
// in minutes, L the loading time. For each L, A and B come from the convex
// Poisson likelihood (AmplitudeFit); L is given or profiled over FitLoadRange
// on a grid of 0.1 min, then refined by golden section. Each
// interval is a profile-likelihood interval, 2 (NLL - NLL_min) <= 1 with the
// other parameters at their best; a bound of a parameter is reported as reached
// where the interval runs into it.
//
// Goodness of fit: the deviance against the chi-square distribution with
// (intervals [+ 1 for a measured background] - free parameters) degrees of
// freedom; where more than a fifth of the intervals hold 10 counts or fewer,
// that approximation is not fair and a parametric bootstrap gives the p-value.

#include "analysis/amplitude_fit.h"
#include "analysis/count_interval.h"
#include "analysis/local_halflife.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace velkora {

// Data that no fit can be made from: the message says why.
class FitInputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ChainFitSettings {
    std::optional<double> loadMinutes; // given: not fitted
    std::optional<BackgroundCount> background;
    double deadTimeSeconds = 0.0;
    double pointMinutes = 30.0;
    std::uint64_t bootstrapSeed = 1;
    int bootstrapReplicas = 200;
    // Profile intervals and the half-lives; off for the bootstrap's refits.
    bool intervals = true;
};

struct Estimate {
    double value = 0.0;
    double low = 0.0;
    double high = 0.0;
    bool lowAtBound = false;
    bool highAtBound = false;
};

// The loading times in minutes that the fit considers, for a given one too:
// the fit's own range, which need not be the window's.
struct FitLoadRange {
    static constexpr double minMinutes = 1.0;
    static constexpr double maxMinutes = 45.0;

    static constexpr bool holds(double minutes) { return minutes >= minMinutes && minutes <= maxMinutes; }
};
inline constexpr double unbounded = std::numeric_limits<double>::infinity();

struct HalfLifeEstimate {
    // Minutes; high is `unbounded` where the interval reaches a rate of 0.
    Estimate minutes;
    bool meaningful = false; // a positive half-life below 10000 min at the value
};

struct ChainFit {
    CountSeries data; // as fitted: dead time corrected
    Estimate loadMinutes;
    bool loadGiven = false;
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
};

// Throws FitInputError for data that cannot be fitted: fewer intervals than
// parameters plus one, all counts zero, a measured background at or above
// every count, a dead time that the counts exceed.
ChainFit fitChain(const CountSeries& data, const ChainFitSettings& settings);

// Counts as a counter with this non-paralysable dead time would have
// recorded them without it: n / (1 - n tau / dt).
CountSeries deadTimeCorrected(const CountSeries& data, double deadTimeSeconds);

} // namespace velkora
