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

} // namespace velkora
