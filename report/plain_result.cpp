// The result a pupil can use: a few sentences above the details, each number
// with its range in words, which half-life is which and why they can differ,
// and one sentence on the model; and a line for each figure of the details
// that says what it means.

#include "report/fit_report.h"
#include "statistics/chi_square_tail.h"
#include "statistics/parametric_bootstrap.h"

#include "runtime/decimal_text.h"

#include <algorithm>
#include <cmath>

namespace velkora {

namespace {

// "20,0 min (mit 68 % Sicherheit zwischen 18,6 und 21,5 min)"
std::string withRange(const Estimate& e, const std::string& unit, char sep, int decimals = 1)
{
    if (!std::isfinite(e.value) || !std::isfinite(e.low))
        return "nicht bestimmbar";
    std::string out = fixedText(e.value, decimals, sep) + " " + unit;
    if (std::isfinite(e.high))
        return out + " (mit 68 % Sicherheit zwischen " + fixedText(e.low, decimals, sep) + " und " +
               fixedText(e.high, decimals, sep) + " " + unit + ")";
    return out + " (mit 68 % Sicherheit mindestens " + fixedText(e.low, decimals, sep) + " " + unit + ")";
}

std::string minutesText(double minutes, char sep)
{
    return fixedText(minutes, minutes == std::floor(minutes) ? 0 : 1, sep) + " min";
}

// The lead model's loading time in words.
std::string loadSentence(const ChainFit& f, char sep)
{
    if (f.loadGiven)
        return std::isinf(f.loadMinutes.value) ? "Beladungszeit: vorgegeben, gesättigt."
                                               : "Beladungszeit: vorgegeben, " + minutesText(f.loadMinutes.value, sep) + ".";
    if (f.sampleCompatibleWithZero)
        return "Beladungszeit: nicht bestimmbar, die Zählraten zeigen kaum mehr als die Nullrate.";
    if (f.loadSaturated)
        return "Beladungszeit: mindestens " + fixedText(f.loadMinutes.low, 0, sep) +
               " min. Die Probe war gesättigt: jede längere Beladung gäbe dieselben Zählraten.";
    return "Beladungszeit: " + withRange(f.loadMinutes, "min", sep) + ".";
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
    const bool leadFits = explains(f.pValue, f.bootstrapReplicas, f.degreesOfFreedom, f.deviance);
    const bool membersFit = r.members && explains(r.members->pValue, r.members->bootstrapReplicas,
                                                  r.members->degreesOfFreedom, r.members->deviance);
    if (leadFits || membersFit)
        return "";
    std::string text = "Keines der Modelle erklärt die Zählraten (p < " + fixedText(unexplainedBelow, 3, sep) +
                       "): die Werte unten sind kein Ergebnis über die Probe.";
    // Where to look: the interval farthest from the fitted chain, a rise throughout, a fall too fast.
    std::size_t worst = 0;
    double farthest = 0.0;
    for (std::size_t i = 0; i < f.data.size() && i < f.expected.size(); ++i) {
        const double residual = (f.data[i].counts - f.expected[i]) / std::sqrt(std::max(f.expected[i], 1.0));
        if (std::fabs(residual) > farthest) {
            farthest = std::fabs(residual);
            worst = i;
        }
    }
    if (farthest > 5.0)
        text += " Am weitesten ab liegt das Intervall von " + minutesText(f.data[worst].startMinutes, sep) + " bis " +
                minutesText(f.data[worst].endMinutes, sep) + ": " + fixedText(f.data[worst].counts, 0, sep) +
                " Impulse, die Kette erwartet " + fixedText(f.expected[worst], 0, sep) + "; ist es ein Tippfehler?";
    if (f.risingThroughout)
        text += " Die Zählrate steigt während der ganzen Messung: stimmen die Beladung und der Zeitnullpunkt?";
    if (f.fallsFasterThanTheChain)
        text += " Die Zählrate fällt schneller, als die Kette es kann: stimmt die Zeiteinheit?";
    if (farthest <= 5.0 && !f.risingThroughout && !f.fallsFasterThanTheChain)
        text += " Prüfen Sie die Einträge, die Zeiteinheit und die Nullrate.";
    return text;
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
        lines.push_back("Halbwertszeit der Betastrahlung " + at + " nach der Beladung, aus der angepassten Kette: " +
                        withRange(f.chainHalfLife.minutes, "min", sep) +
                        (explained ? ". Diesen Wert ins Laborbuch: er nutzt alle Messwerte." : "."));
    else
        lines.push_back("Halbwertszeit der Betastrahlung " + at + " nach der Beladung: aus der Kette nicht bestimmbar.");
    if (f.dataHalfLife && f.dataHalfLife->meaningful)
        lines.push_back("Aus den " + std::to_string(f.dataHalfLifeIntervals) + " Intervallen um " + at +
                        " allein abgelesen: " + withRange(f.dataHalfLife->minutes, "min", sep) +
                        ". Dieser Wert braucht kein Modell, misst aber die mittlere Steigung über diese Intervalle "
                        "statt genau bei " + at + " und ist unsicherer; darum kann er vom Wert der Kette abweichen, "
                        "auch wo die Kette passt.");
    if (!explained || !r.comparison) {
    } else if (r.comparison->poAloneRejected())
        lines.push_back("Die Zählraten verlangen mehr als Po-218 allein: die Probe enthielt auch Pb-214 oder Bi-214, "
                        "wie sie ein Filter sammelt.");
    else
        lines.push_back("Die Zählraten passen zu einer Probe aus Po-218 allein.");
    if (r.intervalsRead > 0)
        lines.push_back("Die " + std::to_string(r.intervalsRead) + " Zeilen der Datei sind für die Anpassung zu " +
                        std::to_string(f.data.size()) + " Intervallen zusammengefasst.");
    return lines;
}

} // namespace

std::vector<std::string> fitResultLines(const FitReport& r, char sep)
{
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
    (void)sep;
    std::vector<std::string> lines;
    lines.push_back("68 %: der Bereich, in dem der wahre Wert mit 68 % Wahrscheinlichkeit liegt (eine "
                    "Standardabweichung).");
    lines.push_back("Devianz und Freiheitsgrade: wie weit die Messwerte von der Kurve abweichen; etwa so groß wie "
                    "die Freiheitsgrade ist gut.");
    lines.push_back("p: wie oft der Zufall allein so große Abweichungen gäbe; unter 0,05 passt das Modell nicht gut.");
    if (r.comparison)
        lines.push_back("Vergleich (Likelihood-Quotient): ob das Modell aller drei Glieder die Zählraten deutlich besser "
                        "erklärt; ein p unter 0,05 heißt ja.");
    if (r.fit.bootstrapReplicas > 0 || (r.comparison && r.comparison->bootstrapReplicas > 0))
        lines.push_back("Bootstrap: p aus simulierten Messungen mit dem angepassten Modell, wo die Chi-Quadrat-"
                        "Verteilung kein fairer Maßstab ist.");
    return lines;
}

} // namespace velkora
