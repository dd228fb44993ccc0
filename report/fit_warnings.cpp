// The warnings that go with a fit: where the counts cannot tell, where a
// measure is not fair, where the data look wrong.

#include "report/fit_report.h"

#include "model/decay_run.h"
#include "runtime/decimal_text.h"
#include "texts/texts.h"

#include <cmath>

namespace velkora {

// The checks are independent of one another unless a condition says otherwise, so one fit can
// collect several warnings; they are listed in the order of the checks.
std::vector<std::string> fitWarnings(const FitReport& r, char separator)
{
    std::vector<std::string> warnings;
    const ChainFit& f = r.fit;
    if (r.reading.approximateCounts)
        warnings.push_back(say(Text::warnApproximateCounts));
    // Where the sample's part is compatible with none, its loading time says nothing.
    if (!f.loadGiven && f.loadMinutes.lowAtBound && !f.sampleCompatibleWithZero)
        warnings.push_back(say(Text::warnLoadAtLowBound, {{"low", numberText(FitLoadRange::minMinutes)}}));
    // The lower bound is rounded to whole minutes, so 212.4 is given as 212, while the summary
    // keeps the decimal.
    if (!f.loadGiven && f.loadSaturated && !f.sampleCompatibleWithZero)
        warnings.push_back(say(Text::warnSaturated, {{"low", numberText(std::round(f.loadMinutes.low))}}));
    if (f.delayUnresolved)
        warnings.push_back(say(Text::warnDelayUnresolved, {{"low", fixedText(f.delayMinutes.low, 1, separator)},
                                                           {"high", fixedText(f.delayMinutes.high, 1, separator)}}));
    // This one stands in for the two loading time warnings above, which are held back in the same
    // case.
    if (f.sampleCompatibleWithZero)
        warnings.push_back(say(Text::warnSampleZero));
    // The constant is in seconds and the text speaks of minutes, hence the division by 60.
    if (f.fallsFasterThanTheChain)
        warnings.push_back(
            say(Text::warnFallsFaster, {{"bi", fixedText(DecayChain::biHalfLifeSeconds / 60.0, 1, separator)}}));
    // Matters only where the three members lead the report; with Po-218 alone in front the note is
    // left out.
    if (r.sampleAll && r.members && r.members->poCompatibleWithZero)
        warnings.push_back(say(Text::warnPoZero));
    if (r.comparison && r.comparison->method == ComparisonMethod::chiBarSquare)
        warnings.push_back(say(Text::warnChiBarSquare));
    if (r.comparison && r.comparison->method == ComparisonMethod::bootstrap) {
        // The last choice covers every remaining reason, so a new value of ComparisonUnfairness
        // would be reported as unfairSameParameters until it gets its own branch.
        const Text why = r.comparison->unfairness == ComparisonUnfairness::amplitudeAtZero ? Text::unfairAmplitudeAtZero
                         : r.comparison->unfairness == ComparisonUnfairness::loadAtBound   ? Text::unfairLoadAtBound
                                                                                           : Text::unfairSameParameters;
        warnings.push_back(say(Text::warnComparisonBootstrap,
                               {{"why", say(why)}, {"replicas", std::to_string(r.comparison->bootstrapReplicas)}}));
    }
    if (f.risingThroughout)
        warnings.push_back(say(Text::warnRising));
    // A background of zero is worth a note only if it was fitted: a measured one is left alone,
    // and so is a sample compatible with zero.
    if (f.backgroundCpm.value <= 0.0 && !r.settings.background && !f.sampleCompatibleWithZero)
        warnings.push_back(say(Text::warnNoBackground));
    // The number of small intervals is passed as the count of the message, next to the total and
    // the bootstrap replicas.
    if (!f.chiSquareFair)
        warnings.push_back(say(Text::warnFewCounts, f.smallIntervals,
                               {{"intervals", std::to_string(f.data.size())},
                                {"replicas", std::to_string(f.bootstrapReplicas)}}));
    if (!f.dataHalfLife)
        warnings.push_back(say(Text::warnNoDataHalfLife));
    return warnings;
}


} // namespace velkora
