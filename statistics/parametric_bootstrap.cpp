/*
 * Simulates data sets from the fitted expectations and counts those whose statistic reaches the
 * measured one. One generator and one replica buffer serve all rounds, so a statistic that keeps
 * data beyond its call must copy it.
 */
#include "statistics/parametric_bootstrap.h"

#include "statistics/counts_generator.h"

namespace velkora {

double parametricBootstrapPValue(const std::vector<double>& expected, std::optional<double> backgroundMean,
                                 BootstrapDraws draws, double measured,
                                 const std::function<std::optional<double>(const BootstrapReplica&)>& statistic,
                                 double ofRefused)
{
    CountsGenerator generator(draws.seed);
    BootstrapReplica replica;
    replica.counts.resize(expected.size());
    int atLeast = 0;
    for (int r = 0; r < draws.replicas; ++r) {
        // Each replica draws its intervals in order, then its background: the same counts in every build.
        for (std::size_t i = 0; i < expected.size(); ++i)
            replica.counts[i] = static_cast<double>(generator.poisson(expected[i]));
        if (backgroundMean)
            replica.backgroundCounts = static_cast<double>(generator.poisson(*backgroundMean));
        // A refused replica counts as extreme if ofRefused is at least the measured statistic;
        // either way it stays in the denominator.
        if (statistic(replica).value_or(ofRefused) >= measured)
            ++atLeast;
    }
    // With 999 replicas of which 49 reach the measured value, p = 50 / 1000 = 0.05. The added ones
    // keep p above 0.
    return (1.0 + atLeast) / (1.0 + draws.replicas);
}

} // namespace velkora
