#pragma once
// The p-value of a statistic where no distribution of it is fair: data sets
// like the measured one drawn from a fitted model (Poisson counts of its
// expected counts per interval, and of its background over the measured
// background's time), the statistic worked out on each, and
//   p = (1 + replicas whose statistic is at least the measured one) / (1 + replicas).
// The same seed gives the same replicas in every build (CountsGenerator).

#include "analysis/chain_fit.h"

#include <functional>
#include <vector>

namespace velkora {

// `statistic` gets each replica with the settings to refit it by (no
// intervals, no dead time); where the refit refuses a replica, `ofRefused`
// stands for its statistic.
double parametricBootstrapPValue(const CountSeries& fitted, const std::vector<double>& expected,
                                 double backgroundCpm, const ChainFitSettings& settings, double measured,
                                 const std::function<double(const CountSeries&, const ChainFitSettings&)>& statistic,
                                 double ofRefused);

// The p-value of a fit's deviance: the chi-square tail where at most a fifth
// of the intervals hold 10 counts or fewer, else the parametric bootstrap with
// `refitDeviance` (a replica that cannot be fitted fits worse than any).
struct DevianceTest {
    std::size_t smallIntervals = 0;
    bool chiSquareFair = true;
    double pValue = 0.0;       // 0 where there are no degrees of freedom
    int bootstrapReplicas = 0; // 0: the chi-square tail
};
DevianceTest testDeviance(const CountSeries& fitted, const std::vector<double>& expected, double backgroundCpm,
                          double deviance, int degreesOfFreedom, const ChainFitSettings& settings,
                          const std::function<double(const CountSeries&, const ChainFitSettings&)>& refitDeviance);

} // namespace velkora
