#pragma once
// The likelihood of a measurement as a function of the loading time L (and
// the delay D before counting), with the peak rate A and the background B at
// their best for each (AmplitudeFit): the grid of loading times the fit
// searches, the search for the best L at a given D, and the profile
// intervals of L, A and B there, each with the other parameters at their
// best. A bound of a parameter is reported as reached where the interval runs
// into it; an interval of L that reaches saturation has no upper end.

#include "fit/amplitude_fit.h"
#include "fit/fit_settings.h"
#include "fit/chain_shape.h"

#include <vector>

namespace velkora {

// 0.1 min apart from the range's start to 45 min, where the profile changes
// fast, then 1 % apart to the range's end, then the saturated chain (+infinity).
const std::vector<double>& loadGrid();
inline constexpr double fineGridEndMinutes = 45.0;
int gridPoints();
int lastFinitePoint();
double gridLoad(int j);

// The likelihood of the data as a function of L and D, with A and B at their best.
class LikelihoodProfile {
public:
    LikelihoodProfile(const CountSeries& data, const std::optional<BackgroundCount>& background);
    // Its terms point at its own counts and lengths.
    LikelihoodProfile(const LikelihoodProfile&) = delete;
    LikelihoodProfile& operator=(const LikelihoodProfile&) = delete;

    const PoissonTerms& terms() const { return terms_; }

    // The chain's counts per interval at a peak rate of 1 per minute.
    std::vector<double> shapes(double loadMinutes, double delayMinutes) const;

    // A and B at their best for this L and D; a start near the answer saves iterations.
    LinearFit at(double loadMinutes, double delayMinutes, const LinearFit* start = nullptr) const;

private:
    IntervalBasis basis_;
    std::vector<double> counts_, lengths_;
    PoissonTerms terms_;
};

struct LoadProfile {
    double best = 0.0;
    LinearFit fit;
    std::vector<double> gridNll; // at every grid point, where L is fitted with its intervals
};

// The best L at this delay: given, or over the grid and refined by golden section.
LoadProfile profileLoad(const LikelihoodProfile& profile, const ChainFitSettings& settings, double delay);

// The profile intervals of L, and of A (which = 0) or B (which = 1), at this delay.
Estimate loadInterval(const LikelihoodProfile& profile, const LoadProfile& load, double delay);
Estimate linearInterval(const LikelihoodProfile& profile, const LoadProfile& load, int which, double delay);

// The apparent half-life of the chain at a time after loading over an interval of L.
HalfLifeEstimate chainHalfLifeOver(const Estimate& load, double pointMinutesAfterLoading);

} // namespace velkora
