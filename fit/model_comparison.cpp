/*
 * Tests whether the chain from Po-218 alone explains the counts as well as free amounts of all
 * three members do. Twice the difference of the two negative log-likelihoods becomes a p-value by
 * a chi-bar-square tail, a chi-square tail or, where a reason rules these out, refits of replicas.
 */
#include "fit/model_comparison.h"

#include "fit/bootstrap_refits.h"
#include "statistics/chi_bar_square.h"
#include "statistics/chi_square_tail.h"
#include "model/instruction_set.h"

#include <algorithm>

namespace velkora {

namespace {

// Held at 0 where an inexact minimum leaves po.nll slightly below all.nll.
double likelihoodRatio(const ChainFit& po, const MembersFit& all) { return std::max(0.0, 2.0 * (po.nll - all.nll)); }

} // namespace

ModelComparison compareModels(const ChainFit& po, const MembersFit& all,
                              const ChainFitSettings& settings)
{
    clearUpperVectorState(); // as in fitChain
    ModelComparison c;
    c.likelihoodRatio = likelihoodRatio(po, all);
    // A given loading time with the delay held leaves 4 - 2 = 2 degrees of freedom; fitting both
    // leaves 4 - 4 = 0.
    const int poParameters = (settings.loadMinutes ? 2 : 3) + (settings.fitDelay ? 1 : 0);
    c.degreesOfFreedom = membersFreeParameters - poParameters;
    // The first reason that applies is kept, and each of these three leads to the bootstrap.
    if (c.degreesOfFreedom <= 0)
        c.unfairness = ComparisonUnfairness::noDegreesOfFreedom;
    else if (std::any_of(all.activitiesCpm.begin(), all.activitiesCpm.end(),
                         [](const Estimate& e) { return e.value <= 0.0 || e.lowAtBound; }))
        c.unfairness = ComparisonUnfairness::amplitudeAtZero;
    else if (!po.loadGiven && (po.loadMinutes.lowAtBound || po.loadSaturated))
        c.unfairness = ComparisonUnfairness::loadAtBound;
    if (c.unfairness == ComparisonUnfairness::none && all.loadGiven) {
        // Where the information is singular there is no correlation, and the chi-square below is
        // used instead.
        if (const auto rho = daughterSupplyCorrelation(po.data, settings, po.expected, po.backgroundCpm.value)) {
            c.unfairness = ComparisonUnfairness::suppliesAtBound;
            c.method = ComparisonMethod::chiBarSquare;
            c.supplyCorrelation = *rho;
            c.pValue = chiBarSquareUpperTail(*rho, c.likelihoodRatio);
            return c;
        }
    }
    if (c.unfairness == ComparisonUnfairness::none) {
        c.method = ComparisonMethod::chiSquare;
        c.pValue = chiSquareUpperTail(c.degreesOfFreedom, c.likelihoodRatio);
        return c;
    }
    // Data sets drawn from the fitted Po-218 model, each fitted with both.
    c.method = ComparisonMethod::bootstrap;
    // A replica without counts tells the models apart least of all.
    c.pValue = refitPValue(
        po.data, po.expected, po.backgroundCpm.value, settings, c.likelihoodRatio,
        [](const CountSeries& replica, const ChainFitSettings& refit) {
            // The same statistic as for the data, so the replicas' values compare directly with
            // c.likelihoodRatio.
            return likelihoodRatio(fitChain(replica, refit), fitMembers(replica, refit));
        },
        0.0);
    c.bootstrapReplicas = settings.bootstrapReplicas;
    return c;
}

} // namespace velkora
