#pragma once
// Which model explains the counts: "Po-218 alone" (the loading of a charged
// balloon, ChainFit) against "all three members" (a filter, MembersFit). The
// first is the second with the amounts that a loading of Po-218 leaves, so
// the likelihood ratio
//   LR = 2 (NLL_Po-218 - NLL_all) >= 0
// follows a chi-square distribution with the difference in free parameters
// as its degrees of freedom, where the regularity conditions hold. They do
// not where an amplitude of the larger model lies at its bound 0, where the
// loading time lies at its lower bound or in saturation, or where no
// parameters are left over (a fitted delay); a parametric bootstrap from the
// fitted Po-218 model gives the p-value there. With the loading time given,
// Po-218 alone is the larger model with the supplies of Pb-214 and Bi-214 at
// their bound 0, where the ratio follows a mixture of chi-square
// distributions with 0, 1 and 2 degrees of freedom (ChiBarSquare), its
// weights from the correlation of those two supplies.

#include "fit/chain_fit.h"
#include "fit/members_fit.h"

#include <cstdint>

namespace velkora {

enum class ComparisonMethod { chiSquare, chiBarSquare, bootstrap };

// Why the chi-square tail is not fair for a comparison.
enum class ComparisonUnfairness { none, amplitudeAtZero, loadAtBound, noDegreesOfFreedom, suppliesAtBound };

struct ModelComparison {
    double likelihoodRatio = 0.0;
    int degreesOfFreedom = 0; // of the difference
    double pValue = 1.0;
    ComparisonMethod method = ComparisonMethod::chiSquare;
    ComparisonUnfairness unfairness = ComparisonUnfairness::none;
    int bootstrapReplicas = 0;
    double supplyCorrelation = 0.0; // of the chi-bar-square's weights

    static constexpr double level = 0.05;
    bool poAloneRejected() const { return pValue < level; }
};

// Both fits of the same data with the same settings (the Po-218 fit with its intervals).
ModelComparison compareModels(const ChainFit& poAlone, const MembersFit& allMembers,
                              const ChainFitSettings& settings);

} // namespace velkora
