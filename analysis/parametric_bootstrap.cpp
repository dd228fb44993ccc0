/*
 * Estimates p-values by simulation: counts are drawn from a fitted expectation, the caller's
 * statistic is computed on each replica, and the share reaching the measured value is returned.
 * The deviance test uses this when too many intervals have few counts for the chi-square tail.
 */
#include "analysis/parametric_bootstrap.h"

#include "analysis/counts_generator.h"

namespace velkora {

// expected needs an entry for each interval of fitted. A replica whose statistic throws
// FitInputError takes the value ofRefused, which thus decides whether it counts as extreme.
double parametricBootstrapPValue(const CountSeries& fitted, const std::vector<double>& expected,
                                 double backgroundCpm, const ChainFitSettings& settings, double measured,
                                 const std::function<double(const CountSeries&, const ChainFitSettings&)>& statistic,
                                 double ofRefused)
{
    CountsGenerator generator(settings.bootstrapSeed);
    ChainFitSettings refit = settings;
    refit.intervals = false;
    refit.deadTimeSeconds = 0.0;
    int atLeast = 0;
    for (int r = 0; r < settings.bootstrapReplicas; ++r) {
        CountSeries replica = fitted;
        for (std::size_t i = 0; i < replica.size(); ++i)
            replica[i].counts = static_cast<double>(generator.poisson(expected[i]));
        // The background is redrawn too, so its own scatter enters the statistic: 2 cpm over 30
        // minutes gives a mean of 60.
        if (settings.background)
            refit.background->counts =
                static_cast<double>(generator.poisson(backgroundCpm * settings.background->minutes));
        double value = ofRefused;
        try {
            value = statistic(replica, refit);
        } catch (const FitInputError&) {
        }
        if (value >= measured)
            ++atLeast;
    }
    // Adding one to both keeps the result above zero: 9 of 199 replicas give 10 / 200 = 0.05.
    return (1.0 + atLeast) / (1.0 + settings.bootstrapReplicas);
}

DevianceTest testDeviance(const CountSeries& fitted, const std::vector<double>& expected, double backgroundCpm,
                          double deviance, int degreesOfFreedom, const ChainFitSettings& settings,
                          const std::function<double(const CountSeries&, const ChainFitSettings&)>& refitDeviance)
{
    DevianceTest t;
    t.smallIntervals = intervalsWithFewCounts(fitted);
    // Fair up to one small interval in five: 4 of 20 passes, 5 of 20 does not.
    t.chiSquareFair = t.smallIntervals * 5 <= fitted.size();
    if (degreesOfFreedom <= 0)
        return t;
    if (t.chiSquareFair) {
        t.pValue = chiSquareTail(degreesOfFreedom, deviance);
    } else {
        t.pValue = parametricBootstrapPValue(fitted, expected, backgroundCpm, settings, deviance, refitDeviance,
                                             unbounded);
        t.bootstrapReplicas = settings.bootstrapReplicas;
    }
    return t;
}

} // namespace velkora
