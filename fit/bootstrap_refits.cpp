/*
 * Finds p-values by refitting random replicas of a fitted measurement. testDeviance chooses
 * between the chi-square tail and such refits; refitPValue passes the bootstrap a callback that
 * puts each replica's counts into one reused series and calls the caller's statistic on it.
 */
#include "fit/bootstrap_refits.h"

#include "statistics/chi_square_tail.h"
#include "statistics/parametric_bootstrap.h"

namespace velkora {

double refitPValue(const CountSeries& fitted, const std::vector<double>& expected, double backgroundCpm,
                   const ChainFitSettings& settings, double measured,
                   const std::function<double(const CountSeries&, const ChainFitSettings&)>& statistic,
                   double ofRefused)
{
    ChainFitSettings refit = settings;
    // Without intervals, fitChain returns before its own deviance test, so no bootstrap starts
    // inside another. The fitted counts are already corrected, so the dead time must not be
    // applied again.
    refit.intervals = false;
    refit.deadTimeSeconds = 0.0;
    CountSeries series = fitted;
    std::optional<double> backgroundMean;
    if (settings.background)
        backgroundMean = backgroundCpm * settings.background->minutes;
    return parametricBootstrapPValue(
        expected, backgroundMean, {settings.bootstrapSeed, settings.bootstrapReplicas}, measured,
        [&](const BootstrapReplica& replica) -> std::optional<double> {
            // Only the counts change; the interval times stay those of the measurement.
            for (std::size_t i = 0; i < series.size(); ++i)
                series[i].counts = replica.counts[i];
            if (replica.backgroundCounts)
                refit.background->counts = *replica.backgroundCounts;
            try {
                return statistic(series, refit);
            } catch (const FitInputError&) {
                return std::nullopt;
            }
        },
        ofRefused);
}

DevianceTest testDeviance(const CountSeries& fitted, const std::vector<double>& expected, double backgroundCpm,
                          double deviance, int degreesOfFreedom, const ChainFitSettings& settings,
                          const std::function<double(const CountSeries&, const ChainFitSettings&)>& refitDeviance)
{
    DevianceTest t;
    t.smallIntervals = intervalsWithFewCounts(fitted);
    // With 20 intervals, 4 small ones are still fair (20 <= 20), 5 are not (25 > 20).
    t.chiSquareFair = t.smallIntervals * 5 <= fitted.size();
    if (degreesOfFreedom <= 0)
        return t;
    if (t.chiSquareFair) {
        t.pValue = chiSquareUpperTail(degreesOfFreedom, deviance);
    } else {
        t.pValue = refitPValue(fitted, expected, backgroundCpm, settings, deviance, refitDeviance, unbounded);
        t.bootstrapReplicas = settings.bootstrapReplicas;
    }
    return t;
}

} // namespace velkora
