// The German summary of a fit: the measurement, each estimate with its
// range, both models and what their comparison says.

#include "report/fit_report.h"
#include "statistics/parametric_bootstrap.h"

#include "fit/merged_intervals.h"

#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"

#include <cmath>

namespace velkora {

namespace {

// "19,6 min (68 %: 18,1 bis 21,2 min)"; an open end "(68 %: mindestens 18,1 min)" or
// "(68 %: bis 21,2 min)"; a value that is no number "nicht bestimmbar". Never "inf" or "nan".
std::string estimateText(const Estimate& e, int decimals, const std::string& unit, char separator)
{
    if (!std::isfinite(e.value))
        return "nicht bestimmbar";
    const std::string value = fixedText(e.value, decimals, separator) + unit;
    const bool low = std::isfinite(e.low), high = std::isfinite(e.high);
    if (low && high)
        return value + " (68 %: " + fixedText(e.low, decimals, separator) + " bis " +
               fixedText(e.high, decimals, separator) + unit + ")";
    if (low)
        return value + " (68 %: mindestens " + fixedText(e.low, decimals, separator) + unit + ")";
    if (high)
        return value + " (68 %: bis " + fixedText(e.high, decimals, separator) + unit + ")";
    return value + " (68 %: nicht bestimmbar)";
}

// A loading time whose interval runs into saturation: "mindestens 212,4 min (gesättigt)".
std::string loadText(const ChainFit& f, char separator)
{
    if (f.loadGiven)
        return (std::isinf(f.loadMinutes.value) ? std::string("gesättigt")
                                                 : fixedText(f.loadMinutes.value, 1, separator) + " min") +
               " (vorgegeben)";
    if (f.loadSaturated) {
        const std::string best =
            std::isinf(f.loadMinutes.value) ? std::string("gesättigt") : fixedText(f.loadMinutes.value, 1, separator) + " min";
        return "mindestens " + fixedText(f.loadMinutes.low, 1, separator) + " min (gesättigt; bester Wert " + best + ")";
    }
    return estimateText(f.loadMinutes, 1, " min", separator);
}

// A bootstrap's p at its floor, 1/(N+1), is an upper bound: "p < 1/201".
std::string pValueText(double p, int replicas, char separator)
{
    if (atBootstrapFloor(p, replicas))
        return "p < 1/" + std::to_string(replicas + 1) + " (Bootstrap)";
    return "p = " + fixedText(p, 3, separator) + (replicas > 0 ? " (Bootstrap)" : " (Chi-Quadrat)");
}


const char* const memberNames[3] = {"Po-218", "Pb-214", "Bi-214"};

std::string minutesWord(double minutes, char separator)
{
    return fixedText(minutes, minutes == std::floor(minutes) ? 0 : 1, separator) + " min";
}

// How the text was read: what the page shows before the fit.

} // namespace

std::string fitSummaryText(const FitReport& r, char sep)
{
    const ChainFit& f = r.fit;
    std::string out;
    out += "Messung: " + visibleText(r.file) + ", " + std::to_string(r.intervalsRead > 0 ? r.intervalsRead : f.data.size()) + " Intervalle von " +
           minutesWord(f.data.front().startMinutes, sep) + " bis " + minutesWord(f.data.back().endMinutes, sep) +
           (f.delayFitted || f.delayMinutes.value > 0.0 ? " ab Beginn des Zählens" : " nach Beladung") + " (Spalten: " + visibleText(r.columnsUsed) + ")\n";
    if (r.intervalsRead > 0)
        out += "Für die Anpassung zusammengefasst zu " + std::to_string(f.data.size()) + " Intervallen von je höchstens " + shortestText(MergedIntervals::shortestMinutes * 60.0) + " s" +
               " (ab einer Viertelstunde 1/60 der Zeit nach Beladung): so schnell ändert sich die Kette nicht, die "
               "Anpassung verliert dabei nichts Nennenswertes.\n";
    const std::string unexplained = unexplainedCounts(r, sep);
    if (!unexplained.empty())
        out += "Achtung: " + unexplained + "\n";
    if (r.settings.deadTimeSeconds > 0.0)
        out += "Totzeit: " + shortestText(r.settings.deadTimeSeconds * 1e6) + " µs, korrigiert\n";
    if (r.settings.background)
        out += "Gemessene Nullrate: " + shortestText(r.settings.background->counts) + " Impulse in " +
               minutesWord(r.settings.background->minutes, sep) + "\n";
    std::string po, all;
    po += "Modell Po-218 allein (Beladung mit Po-218):\n";
    po += "Beladungszeit: " + loadText(f, sep) + "\n";
    if (f.delayFitted)
        po += "Wartezeit vor dem Zählen: " + estimateText(f.delayMinutes, 1, " min", sep) + "\n";
    else if (f.delayMinutes.value > 0.0)
        po += "Wartezeit vor dem Zählen: " + fixedText(f.delayMinutes.value, 1, sep) + " min (vorgegeben)\n";
    po += "Zählrate im Maximum: " + estimateText(f.peakCpm, 1, " Impulse/min", sep) + "\n";
    po += "Nullrate: " + estimateText(f.backgroundCpm, 1, " Impulse/min", sep) + "\n";
    const std::string at = "Halbwertszeit Betastrahlung bei " + minutesWord(r.pointMinutes, sep);
    po += at + ", aus der Kette: " +
          (f.sampleCompatibleWithZero ? std::string("nicht bestimmbar (Probe mit 0 verträglich)")
           : f.chainHalfLife.meaningful ? estimateText(f.chainHalfLife.minutes, 1, " min", sep)
                                        : std::string("nicht sinnvoll")) +
          "\n";
    po += at + ", aus den Daten";
    if (f.dataHalfLife)
        po += " (" + std::to_string(f.dataHalfLifeIntervals) + " Intervalle, ohne Nullrate): " +
              (f.dataHalfLife->meaningful ? estimateText(f.dataHalfLife->minutes, 1, " min", sep)
                                          : "nicht sinnvoll");
    else
        po += ": nicht sinnvoll";
    po += "\n";
    po += "Devianz: " + fixedText(f.deviance, 1, sep) + " bei " + std::to_string(f.degreesOfFreedom) +
          " Freiheitsgraden";
    if (f.degreesOfFreedom > 0)
        po += ", " + pValueText(f.pValue, f.bootstrapReplicas, sep);
    po += "\n";
    if (r.members) {
        const MembersFit& m = *r.members;
        all += "Modell aller drei Glieder (Aktivitäten zu Beginn des Zählens, in Impulsen/min des Zählers";
        all += m.loadGiven ? ", aus gleichmäßiger Zufuhr während der Beladung):\n" : "):\n";
        for (std::size_t k = 0; k < 3; ++k)
            all += std::string(memberNames[k]) + ": " + estimateText(m.activitiesCpm[k], 1, " Impulse/min", sep) + "\n";
        all += "Nullrate: " + estimateText(m.backgroundCpm, 1, " Impulse/min", sep) + "\n";
        auto ratio = [&](const char* name, const std::optional<Estimate>& e) {
            all += std::string(name) + ": " +
                   (e                          ? estimateText(*e, 2, "", sep)
                    : m.sampleCompatibleWithZero ? std::string("nicht bestimmbar (Probe mit 0 verträglich)")
                                                 : std::string("nicht bestimmbar")) +
                   "\n";
        };
        ratio("Verhältnis Pb-214/Po-218", m.pbToPo);
        ratio("Verhältnis Bi-214/Po-218", m.biToPo);
        all += at + ", aus der Kette: " +
               (m.sampleCompatibleWithZero ? std::string("nicht bestimmbar (Probe mit 0 verträglich)")
                : m.chainHalfLife.meaningful ? estimateText(m.chainHalfLife.minutes, 1, " min", sep)
                                             : std::string("nicht sinnvoll")) +
               "\n";
        all += "Devianz: " + fixedText(m.deviance, 1, sep) + " bei " + std::to_string(m.degreesOfFreedom) +
               " Freiheitsgraden";
        if (m.degreesOfFreedom > 0)
            all += ", " + pValueText(m.pValue, m.bootstrapReplicas, sep);
        all += "\n";
    }
    out += r.sampleAll ? all + po : po + all;
    if (r.comparison) {
        const ModelComparison& c = *r.comparison;
        out += "Vergleich: Likelihood-Quotient " + fixedText(c.likelihoodRatio, 2, sep) + ", " +
               pValueText(c.pValue, c.bootstrapReplicas, sep) + ": " +
               (!unexplained.empty() ? "kein Urteil über die Probe, da keines der Modelle die Zählraten erklärt."
                : c.poAloneRejected() ? "Po-218 allein erklärt die Zählraten nicht; die Probe enthielt auch Pb-214 "
                                      "oder Bi-214 (ein Filter sammelt alle drei)."
                                    : "Po-218 allein erklärt die Zählraten.") +
               "\n";
    }
    for (const std::string& warning : fitWarnings(r, sep))
        out += "Hinweis: " + warning + "\n";
    return out;
}


} // namespace velkora
