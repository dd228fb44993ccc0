// The summary of a fit, in the language chosen: the measurement, each estimate with its
// range, both models and what their comparison says.

#include "report/fit_report.h"
#include "statistics/parametric_bootstrap.h"

#include "fit/merged_intervals.h"

#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>

namespace velkora {

namespace {

// "19,6 min (68 %: 18,1 bis 21,2 min)"; an open end "(68 %: mindestens 18,1 min)" or
// "(68 %: bis 21,2 min)"; a value that is no number "nicht bestimmbar". Never "inf" or "nan".
std::string estimateText(const Estimate& e, int decimals, const std::string& unit, char separator)
{
    // An infinite or undefined value is caught here, before any formatting, so loads that may be
    // infinite need loadText instead.
    if (!std::isfinite(e.value))
        return say(Text::notDeterminable);
    // With an empty unit the space goes too, so a ratio reads "0,85" with nothing trailing.
    const auto withUnit = [&](double x) { return fixedText(x, decimals, separator) + (unit.empty() ? "" : " " + unit); };
    const std::string value = withUnit(e.value);
    const bool low = std::isfinite(e.low), high = std::isfinite(e.high);
    if (low && high)
        return say(Text::estimateRange,
                   {{"value", value}, {"low", fixedText(e.low, decimals, separator)}, {"high", withUnit(e.high)}});
    // Only one end is finite from here on, so that end carries the unit itself; in the two-sided
    // form the upper end carries it for both.
    if (low)
        return say(Text::estimateAtLeast, {{"value", value}, {"low", withUnit(e.low)}});
    if (high)
        return say(Text::estimateUpTo, {{"value", value}, {"high", withUnit(e.high)}});
    return say(Text::estimateNoRange, {{"value", value}});
}

// A loading time whose interval runs into saturation: "mindestens 212,4 min (gesättigt)".
std::string loadText(const ChainFit& f, char separator)
{
    // A saturated load is held as infinity; estimateText would call it not determinable, so it
    // gets its own word here.
    const auto loadValue = [&](double minutes) {
        return std::isinf(minutes) ? say(Text::saturated) : fixedText(minutes, 1, separator) + " min";
    };
    // A supplied load is tested first: it was not estimated, so it is shown without a range.
    if (f.loadGiven)
        return say(Text::givenValue, {{"value", loadValue(f.loadMinutes.value)}});
    // The lower bound leads and the best value follows, since that value may itself be infinite.
    if (f.loadSaturated)
        return say(Text::loadSaturatedRange, {{"low", fixedText(f.loadMinutes.low, 1, separator) + " min"},
                                              {"best", loadValue(f.loadMinutes.value)}});
    return estimateText(f.loadMinutes, 1, "min", separator);
}

// A bootstrap's p at its floor, 1/(N+1), is an upper bound: "p < 1/201".
std::string pValueText(double p, int replicas, char separator)
{
    // Must come before the plain form: with 200 replicas the floor 1/201 would be rounded to 0,005
    // and read like a measured p.
    if (atBootstrapFloor(p, replicas))
        return say(Text::pBelowFloor, {{"floor", std::to_string(replicas + 1)}});
    // Zero replicas mean that no bootstrap was run and p comes from the chi-square distribution.
    return say(replicas > 0 ? Text::pBootstrap : Text::pChiSquare, {{"p", fixedText(p, 3, separator)}});
}

// The order must match the indices of activitiesCpm, because the summary pairs name and activity
// by position.
const char* const memberNames[3] = {"Po-218", "Pb-214", "Bi-214"};

// Whole minutes lose their decimal: 90.0 gives "90 min", 90.5 gives "90,5 min".
std::string minutesWord(double minutes, char separator)
{
    return fixedText(minutes, minutes == std::floor(minutes) ? 0 : 1, separator) + " min";
}

// Shared by both models, so that their deviances read alike and can be compared line by line.
std::string devianceLine(double deviance, int degreesOfFreedom, double pValue, int replicas, char separator)
{
    // The count is clamped before it becomes unsigned; a negative one, such as -1, would otherwise
    // wrap to a huge number.
    std::string line = say(Text::summaryDeviance, static_cast<unsigned long long>(std::max(degreesOfFreedom, 0)),
                           {{"deviance", fixedText(deviance, 1, separator)}});
    // Without degrees of freedom there is nothing to test the deviance against, so no p is given.
    if (degreesOfFreedom > 0)
        line += ", " + pValueText(pValue, replicas, separator);
    return line + "\n";
}

// The half-life line of both models. A sample compatible with zero comes first, because a
// half-life of nothing has no meaning, whatever the estimate holds.
std::string chainHalfLifeText(bool sampleZero, const HalfLifeEstimate& h, char separator)
{
    return sampleZero     ? say(Text::notDeterminableSampleZero)
           : h.meaningful ? estimateText(h.minutes, 1, "min", separator)
                          : say(Text::notMeaningful);
}

} // namespace

// Builds the text in three parts: the measurement with its settings, the two model blocks, then
// the comparison and the notes. The model blocks are written into separate strings because their
// order depends on sampleAll.
std::string fitSummaryText(const FitReport& r, char sep)
{
    const ChainFit& f = r.fit;
    const std::string perMinute = say(Text::unitCountsPerMinute);
    std::string out;
    // The number of intervals is the one read from the log, if it was merged, while start and end
    // come from the fitted data. The data must hold at least one interval, as front and back are
    // read unchecked.
    out += say(Text::summaryMeasurement,
               {{"file", visibleText(r.file)},
                {"intervals", std::to_string(r.intervalsRead > 0 ? r.intervalsRead : f.data.size())},
                {"from", minutesWord(f.data.front().startMinutes, sep)},
                {"to", minutesWord(f.data.back().endMinutes, sep)},
                {"since", say(f.delayFitted || f.delayMinutes.value > 0.0 ? Text::summaryFromCounting
                                                                           : Text::summaryAfterLoading)},
                {"columns", visibleText(r.columnsUsed)}}) +
           "\n";
    // Gives the number actually fitted: a log of 3600 intervals merged to 360 shows 3600 in the
    // line above and 360 here.
    if (r.intervalsRead > 0)
        out += say(Text::summaryMerged, {{"intervals", std::to_string(f.data.size())},
                                         {"seconds", numberText(MergedIntervals::shortestMinutes * 60.0)}}) +
               "\n";
    // Kept for two uses: the caution near the top and the verdict at the end, which must agree.
    const std::string unexplained = unexplainedCounts(r, sep);
    if (!unexplained.empty())
        out += say(Text::summaryCaution, {{"what", unexplained}}) + "\n";
    // The setting is in seconds and the line in microseconds: 0.0001 s becomes 100.
    if (r.settings.deadTimeSeconds > 0.0)
        out += say(Text::summaryDeadTime, {{"microseconds", numberText(r.settings.deadTimeSeconds * 1e6)}}) + "\n";
    if (r.settings.background)
        out += say(Text::summaryBackgroundMeasured, {{"counts", numberText(r.settings.background->counts)},
                                                     {"minutes", minutesWord(r.settings.background->minutes, sep)}}) +
               "\n";
    // The chain fit for Po-218 alone goes into po, the fit with three members into all.
    std::string po, all;
    po += say(Text::summaryPoModel) + "\n";
    po += say(Text::summaryLoad, {{"value", loadText(f, sep)}}) + "\n";
    // A fitted delay has a range, a given one is marked as given, and a delay of zero gets no
    // line.
    if (f.delayFitted)
        po += say(Text::summaryDelay, {{"value", estimateText(f.delayMinutes, 1, "min", sep)}}) + "\n";
    else if (f.delayMinutes.value > 0.0)
        po += say(Text::summaryDelay,
                  {{"value", say(Text::givenValue, {{"value", fixedText(f.delayMinutes.value, 1, sep) + " min"}})}}) +
              "\n";
    po += say(Text::summaryPeak, {{"value", estimateText(f.peakCpm, 1, perMinute, sep)}}) + "\n";
    po += say(Text::summaryBackground, {{"value", estimateText(f.backgroundCpm, 1, perMinute, sep)}}) + "\n";
    const std::string at = minutesWord(r.pointMinutes, sep);
    po += say(Text::summaryHalfLifeChain,
              {{"minutes", at}, {"value", chainHalfLifeText(f.sampleCompatibleWithZero, f.chainHalfLife, sep)}}) +
          "\n";
    // Two different failures are kept apart: an estimate that exists but is not meaningful, and no
    // estimate from the counts at all.
    if (f.dataHalfLife)
        po += say(Text::summaryHalfLifeData, f.dataHalfLifeIntervals,
                  {{"minutes", at},
                   {"value", f.dataHalfLife->meaningful ? estimateText(f.dataHalfLife->minutes, 1, "min", sep)
                                                        : say(Text::notMeaningful)}});
    else
        po += say(Text::summaryHalfLifeNoData, {{"minutes", at}});
    po += "\n";
    po += devianceLine(f.deviance, f.degreesOfFreedom, f.pValue, f.bootstrapReplicas, sep);
    // Without a members fit, all stays empty and adds nothing when the blocks are joined.
    if (r.members) {
        const MembersFit& m = *r.members;
        all += say(m.loadGiven ? Text::summaryMembersModelSupplied : Text::summaryMembersModel) + "\n";
        for (std::size_t k = 0; k < 3; ++k)
            all += say(Text::summaryMember,
                       {{"member", memberNames[k]}, {"value", estimateText(m.activitiesCpm[k], 1, perMinute, sep)}}) +
                   "\n";
        all += say(Text::summaryBackground, {{"value", estimateText(m.backgroundCpm, 1, perMinute, sep)}}) + "\n";
        // A missing ratio is explained by its cause: either the sample is compatible with zero, or
        // the ratio cannot be determined for another reason.
        auto ratio = [&](Text line, const std::optional<Estimate>& e) {
            all += say(line, {{"value", e                          ? estimateText(*e, 2, "", sep)
                                        : m.sampleCompatibleWithZero ? say(Text::notDeterminableSampleZero)
                                                                     : say(Text::notDeterminable)}}) +
                   "\n";
        };
        ratio(Text::summaryRatioPb, m.pbToPo);
        ratio(Text::summaryRatioBi, m.biToPo);
        all += say(Text::summaryHalfLifeChain,
                   {{"minutes", at}, {"value", chainHalfLifeText(m.sampleCompatibleWithZero, m.chainHalfLife, sep)}}) +
               "\n";
        all += devianceLine(m.deviance, m.degreesOfFreedom, m.pValue, m.bootstrapReplicas, sep);
    }
    // The model the user chose as the sample leads; the other follows in full.
    out += r.sampleAll ? all + po : po + all;
    if (r.comparison) {
        const ModelComparison& c = *r.comparison;
        // The comparison only weighs one model against the other, so it could favour one that fits
        // badly. Unexplained counts therefore override it, and only then does the rejection of
        // Po-218 alone decide between mixture and single member.
        const Text verdict = !unexplained.empty()   ? Text::verdictNone
                             : c.poAloneRejected() ? Text::verdictMixture
                                                   : Text::verdictPoAlone;
        out += say(Text::summaryComparison, {{"ratio", fixedText(c.likelihoodRatio, 2, sep)},
                                             {"p", pValueText(c.pValue, c.bootstrapReplicas, sep)},
                                             {"verdict", say(verdict)}}) +
               "\n";
    }
    // The notes come last and use the same separator, so their numbers match the figures above.
    for (const std::string& warning : fitWarnings(r, sep))
        out += say(Text::summaryNote, {{"what", warning}}) + "\n";
    return out;
}

} // namespace velkora
