#include "analysis/parametric_bootstrap.h"

#include "analysis/counts_generator.h"

namespace velkora {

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
    return (1.0 + atLeast) / (1.0 + settings.bootstrapReplicas);
}

} // namespace velkora
