#pragma once
// The parametric bootstrap for the chain's fits: replicas of a fitted
// measurement, each refitted (without intervals or dead time) for its
// statistic; and the p-value of a fit's deviance, the chi-square tail where
// it is fair, else such refits.

#include "fit/chain_fit.h"

#include <functional>
#include <vector>

namespace velkora {

// A replica that the refit refuses counts as `ofRefused`.
double refitPValue(const CountSeries& fitted, const std::vector<double>& expected, double backgroundCpm,
                   const ChainFitSettings& settings, double measured,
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
