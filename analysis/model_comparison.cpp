/*
 * Weighs two fits of the same counts by their likelihood ratio and turns it into a p-value. The
 * chi-square tail serves when no reason against it is found; otherwise the ratio is ranked among
 * ratios from data sets drawn from the first fit, each refitted with both models.
 */
#include "analysis/model_comparison.h"

#include "analysis/counts_generator.h"
#include "model/instruction_set.h"

#include <algorithm>

namespace velkora {

namespace {

// Clamped at zero, since a fit that stops slightly short of its minimum could otherwise give a
// negative ratio.
double likelihoodRatio(const ChainFit& po, const MembersFit& all) { return std::max(0.0, 2.0 * (po.nll - all.nll)); }

} // namespace

ModelComparison compareModels(const ChainFit& po, const MembersFit& all,
                              const ChainFitSettings& settings)
{
    clearUpperVectorState(); // as in fitChain
    ModelComparison c;
    c.likelihoodRatio = likelihoodRatio(po, all);
    // A given loading time is not fitted and a fitted delay adds one: no given load but a fitted
    // delay makes 3 + 1 = 4.
    const int poParameters = (settings.loadMinutes ? 2 : 3) + (settings.fitDelay ? 1 : 0);
    c.degreesOfFreedom = membersFreeParameters - poParameters;
    // The first reason that applies is kept, and any of them leads to the bootstrap.
    if (c.degreesOfFreedom <= 0)
        c.unfairness = ComparisonUnfairness::noDegreesOfFreedom;
    else if (std::any_of(all.activitiesCpm.begin(), all.activitiesCpm.end(),
                         [](const Estimate& e) { return e.value <= 0.0 || e.lowAtBound; }))
        c.unfairness = ComparisonUnfairness::amplitudeAtZero;
    else if (!po.loadGiven && (po.loadMinutes.lowAtBound || po.loadSaturated))
        c.unfairness = ComparisonUnfairness::loadAtBound;
    if (c.unfairness == ComparisonUnfairness::none) {
        c.method = ComparisonMethod::chiSquare;
        c.pValue = chiSquareTail(c.degreesOfFreedom, c.likelihoodRatio);
        return c;
    }
    // Data sets drawn from the fitted Po-218 model, each fitted with both.
    c.method = ComparisonMethod::bootstrap;
    CountsGenerator generator(settings.bootstrapSeed);
    ChainFitSettings refit = settings;
    refit.intervals = false;
    // Replica counts are drawn straight from the expected counts, so the refits apply no dead
    // time.
    refit.deadTimeSeconds = 0.0;
    int atLeast = 0;
    for (int r = 0; r < settings.bootstrapReplicas; ++r) {
        CountSeries replica = po.data;
        for (std::size_t i = 0; i < replica.size(); ++i)
            replica[i].counts = static_cast<double>(generator.poisson(po.expected[i]));
        if (settings.background)
            refit.background->counts =
                static_cast<double>(generator.poisson(po.backgroundCpm.value * settings.background->minutes));
        double ratio = 0.0;
        try {
            ratio = likelihoodRatio(fitChain(replica, refit), fitMembers(replica, refit));
        } catch (const FitInputError&) {
            ratio = 0.0; // a replica without counts tells the models apart least of all
        }
        // Ties count, so a replica set to 0 adds to the tally only when the measured ratio is
        // itself 0.
        if (ratio >= c.likelihoodRatio)
            ++atLeast;
    }
    c.bootstrapReplicas = settings.bootstrapReplicas;
    c.pValue = (1.0 + atLeast) / (1.0 + settings.bootstrapReplicas);
    return c;
}

} // namespace velkora
