// The result a pupil can use: a few sentences above the details, each number
// with its range in words, which half-life is which and why they can differ,
// and one sentence on the model; and a line for each figure of the details
// that says what it means.

#include "report/fit_report.h"
#include "statistics/chi_square_tail.h"
#include "statistics/parametric_bootstrap.h"

#include "runtime/decimal_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace velkora {

namespace {

// "20,0 min (mit 68 % Sicherheit zwischen 18,6 und 21,5 min)"
std::string withRange(const Estimate& e, const std::string& unit, char sep, int decimals = 1)
{
    if (!std::isfinite(e.value) || !std::isfinite(e.low))
        return say(Text::notDeterminable);
    const std::string value = fixedText(e.value, decimals, sep) + " " + unit;
    if (std::isfinite(e.high))
        return say(Text::plainRange, {{"value", value},
                                      {"low", fixedText(e.low, decimals, sep)},
                                      {"high", fixedText(e.high, decimals, sep) + " " + unit}});
    return say(Text::plainAtLeast, {{"value", value}, {"low", fixedText(e.low, decimals, sep) + " " + unit}});
}

std::string minutesText(double minutes, char sep)
{
    return fixedText(minutes, minutes == std::floor(minutes) ? 0 : 1, sep) + " min";
}

// The lead model's loading time in words.
std::string loadSentence(const ChainFit& f, char sep)
{
    if (f.loadGiven)
        return std::isinf(f.loadMinutes.value)
                   ? say(Text::plainLoadGivenSaturated)
                   : say(Text::plainLoadGiven, {{"minutes", minutesText(f.loadMinutes.value, sep)}});
    if (f.sampleCompatibleWithZero)
        return say(Text::plainLoadSampleZero);
    if (f.loadSaturated)
        return say(Text::plainLoadSaturated, {{"low", fixedText(f.loadMinutes.low, 0, sep)}});
    return say(Text::plainLoad, {{"value", withRange(f.loadMinutes, "min", sep)}});
}

// The lines of the text an interval's counts were read from: "line 31", "lines 31 to 45".
std::string linesText(const CountInterval& interval)
{
    if (interval.lastLine <= interval.firstLine)
        return say(Text::intervalLine, {{"line", std::to_string(interval.firstLine)}});
    return say(Text::intervalLines,
               {{"first", std::to_string(interval.firstLine)}, {"last", std::to_string(interval.lastLine)}});
}

} // namespace


std::string unexplainedCounts(const FitReport& r, char sep)
{
    const ChainFit& f = r.fit;
    // A bootstrap's p cannot fall below 1/(N+1): at that floor the
    // chi-square tail of the deviance decides.
    const auto explains = [](double p, int replicas, int freedom, double deviance) {
        if (freedom <= 0)
            return true;
        if (atBootstrapFloor(p, replicas))
            return chiSquareUpperTail(freedom, deviance) >= unexplainedBelow;
        return p >= unexplainedBelow;
    };
    const bool leadPasses = explains(f.pValue, f.bootstrapReplicas, f.degreesOfFreedom, f.deviance);
    const bool membersPass = r.members && explains(r.members->pValue, r.members->bootstrapReplicas,
                                                   r.members->degreesOfFreedom, r.members->deviance);
    // One interval far outside says the same as a deviance too large, however small the rest keeps the sum.
    if ((leadPasses && !f.farOutside) || (membersPass && !r.members->farOutside))
        return "";
    std::string text = leadPasses || membersPass
                           ? say(Text::unexplainedFarOutside, {{"bound", fixedText(std::sqrt(farOutsideDeviance), 0, sep)}})
                           : say(Text::unexplained, {{"below", fixedText(unexplainedBelow, 3, sep)}});
    // Where to look: the interval far outside, else the one farthest from the fitted chain, a rise throughout, a fall too fast.
    std::optional<std::size_t> worst = f.farOutside;
    if (!worst) {
        double farthest = 5.0;
        for (std::size_t i = 0; i < f.data.size() && i < f.expected.size(); ++i) {
            const double residual = (f.data[i].counts - f.expected[i]) / std::sqrt(std::max(f.expected[i], 1.0));
            if (std::fabs(residual) > farthest) {
                farthest = std::fabs(residual);
                worst = i;
            }
        }
    }
    if (worst) {
        const CountInterval& at = f.data[*worst];
        text += say(at.firstLine > 0 ? Text::unexplainedFarthestAtLines : Text::unexplainedFarthest,
                    {{"start", minutesText(at.startMinutes, sep)},
                     {"end", minutesText(at.endMinutes, sep)},
                     {"counts", fixedText(at.counts, 0, sep)},
                     {"expected", fixedText(f.expected[*worst], 0, sep)},
                     {"lines", linesText(at)}});
        // A count typed in may be a typo; a logger's or a sound recording's is no typo.
        if (r.reading.program.empty() && r.reading.sound.empty())
            text += say(Text::unexplainedTypo);
    }
    if (f.risingThroughout)
        text += say(Text::unexplainedRising);
    if (f.fallsFasterThanTheChain)
        text += say(Text::unexplainedFalling);
    if (!worst && !f.risingThroughout && !f.fallsFasterThanTheChain)
        text += say(Text::unexplainedCheck);
    return text;
}

namespace {

// The run's counts and counting minutes, where it shows no sample and a
// model explains it (counts that no model explains are said to be so first).
std::optional<std::pair<double, double>> backgroundRun(const FitReport& r)
{
    const ChainFit& f = r.fit;
    if (!f.sampleCompatibleWithZero || f.loadGiven || (r.members && !r.members->sampleCompatibleWithZero) ||
        !unexplainedCounts(r, '.').empty())
        return std::nullopt;
    double counts = 0.0, minutes = 0.0;
    for (const CountInterval& interval : f.data) {
        counts += interval.counts;
        minutes += (interval.endMinutes - interval.startMinutes) * interval.liveShare;
    }
    return std::pair{counts, minutes};
}

} // namespace

std::optional<std::string> backgroundOffer(const FitReport& r)
{
    const auto run = backgroundRun(r);
    if (!run)
        return std::nullopt;
    return shortestText(run->first) + "/" + shortestText(run->second);
}

namespace {

// The values, and which model explains the counts. Where none does, the
// warning stands before them (it says that they are no result about the
// sample): the verdict is left out, and no value is offered for the lab book.
std::vector<std::string> resultLinesOfFit(const FitReport& r, char sep, bool explained)
{
    const ChainFit& f = r.fit;
    std::vector<std::string> lines;
    lines.push_back(loadSentence(f, sep));
    const std::string at = minutesText(r.pointMinutes, sep);
    if (f.chainHalfLife.meaningful && !f.sampleCompatibleWithZero)
        lines.push_back(say(explained ? Text::plainHalfLifeChainLabBook : Text::plainHalfLifeChain,
                            {{"at", at}, {"value", withRange(f.chainHalfLife.minutes, "min", sep)}}));
    else
        lines.push_back(say(Text::plainHalfLifeNone, {{"at", at}}));
    if (f.dataHalfLife && f.dataHalfLife->meaningful)
        lines.push_back(say(Text::plainHalfLifeData, f.dataHalfLifeIntervals,
                            {{"at", at}, {"value", withRange(f.dataHalfLife->minutes, "min", sep)}}));
    if (!explained || !r.comparison) {
    } else if (r.comparison->poAloneRejected())
        lines.push_back(say(Text::plainMixture));
    else
        lines.push_back(say(Text::plainPoAlone));
    if (r.intervalsRead > 0)
        lines.push_back(say(Text::plainMerged, r.intervalsRead, {{"intervals", std::to_string(f.data.size())}}));
    return lines;
}

} // namespace

std::vector<std::string> fitResultLines(const FitReport& r, char sep)
{
    // No sample: the background with its range and the offer, no loading time, no verdict on a sample.
    if (const auto run = backgroundRun(r)) {
        const Estimate& b = r.fit.backgroundCpm;
        std::vector<std::string> lines{
            say(Text::plainBackgroundOnly, {{"value", fixedText(b.value, 1, sep)},
                                            {"low", fixedText(b.low, 1, sep)},
                                            {"high", fixedText(b.high, 1, sep)}}),
            say(Text::plainBackgroundOffer, {{"counts", fixedText(run->first, 0, sep)},
                                             {"minutes", fixedText(run->second, 1, sep)}})};
        if (r.intervalsRead > 0)
            lines.push_back(say(Text::plainMerged, r.intervalsRead, {{"intervals", std::to_string(r.fit.data.size())}}));
        return lines;
    }
    const std::string unexplained = unexplainedCounts(r, sep);
    if (unexplained.empty())
        return resultLinesOfFit(r, sep, true);
    std::vector<std::string> lines{unexplained};
    for (std::string& line : resultLinesOfFit(r, sep, false))
        lines.push_back(std::move(line));
    return lines;
}

std::vector<std::string> fitDetailMeanings(const FitReport& r, char sep)
{
    const std::string limit = fixedText(0.05, 2, sep);
    std::vector<std::string> lines;
    lines.push_back(say(Text::meaningRange));
    lines.push_back(say(Text::meaningDeviance));
    lines.push_back(say(Text::meaningP, {{"limit", limit}}));
    if (r.comparison)
        lines.push_back(say(Text::meaningComparison, {{"limit", limit}}));
    if (r.fit.bootstrapReplicas > 0 || (r.comparison && r.comparison->bootstrapReplicas > 0))
        lines.push_back(say(Text::meaningBootstrap));
    return lines;
}

} // namespace velkora
