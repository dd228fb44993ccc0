#pragma once
// The p-value of a statistic where no distribution of it is fair: data sets
// like the measured one drawn from a fitted model (Poisson counts of its
// expected counts per interval, and of a background measurement's expected
// counts where there is one), the statistic worked out on each, and
//   p = (1 + replicas whose statistic is at least the measured one) / (1 + replicas).
// The same seed gives the same replicas in every build (CountsGenerator).

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace velkora {

struct BootstrapReplica {
    std::vector<double> counts;           // one per interval
    std::optional<double> backgroundCounts; // where the measurement has a background measurement
};

struct BootstrapDraws {
    std::uint64_t seed = 0;
    int replicas = 0;
};

// `statistic` gets each replica; where it cannot be worked out (none), `ofRefused` stands for it.
double parametricBootstrapPValue(const std::vector<double>& expected, std::optional<double> backgroundMean,
                                 BootstrapDraws draws, double measured,
                                 const std::function<std::optional<double>(const BootstrapReplica&)>& statistic,
                                 double ofRefused);

// Whether p is the floor 1/(1 + replicas), where no replica reached the
// measured statistic: then p is an upper bound, not a value.
inline bool atBootstrapFloor(double p, int replicas) { return replicas > 0 && p <= 1.0 / (1.0 + replicas); }

} // namespace velkora
