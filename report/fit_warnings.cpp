// The warnings that go with a fit: where the counts cannot tell, where a
// measure is not fair, where the data look wrong.

#include "report/fit_report.h"

#include "model/decay_run.h"
#include "runtime/decimal_text.h"

#include <cmath>

namespace velkora {

std::vector<std::string> fitWarnings(const FitReport& r, char separator)
{
    std::vector<std::string> warnings;
    const ChainFit& f = r.fit;
    if (r.reading.approximateCounts)
        warnings.push_back("Die Impulse sind aus einer geglätteten Zählrate genähert, nicht gezählt: die Bereiche "
                           "gelten nur ungefähr, die p-Werte sind nicht verlässlich.");
    // Where the sample's part is compatible with none, its loading time says nothing.
    if (!f.loadGiven && f.loadMinutes.lowAtBound && !f.sampleCompatibleWithZero)
        warnings.push_back("Die Beladungszeit liegt an der Grenze von " + shortestText(FitLoadRange::minMinutes) +
                           " min: kürzere kann das Modell nicht prüfen.");
    if (!f.loadGiven && f.loadSaturated && !f.sampleCompatibleWithZero)
        warnings.push_back("Die Kette ist gesättigt: jede Beladung ab " + shortestText(std::round(f.loadMinutes.low)) +
                           " min erklärt die Zählraten gleich gut, eine obere Grenze gibt es nicht.");
    if (f.delayUnresolved)
        warnings.push_back("Die Messung trennt die Wartezeit vor dem Zählen kaum von der Beladungszeit: die "
                           "Wartezeit kann zwischen " + fixedText(f.delayMinutes.low, 1, separator) + " und " +
                           fixedText(f.delayMinutes.high, 1, separator) + " min liegen, eine längere Messung trennt sie.");
    if (f.sampleCompatibleWithZero)
        warnings.push_back("Der Anteil der Probe ist mit 0 verträglich: eine Halbwertszeit aus der Kette lässt sich "
                           "nicht angeben.");
    if (f.fallsFasterThanTheChain)
        warnings.push_back("Die Zählrate fällt schneller, als es eine Probe der Kette kann (schneller als Bi-214 "
                           "allein, " + fixedText(DecayChain::biHalfLifeSeconds / 60.0, 1, separator) +
                           " min): die Zeiteinheit, die Nullrate oder das Nuklid scheinen falsch.");
    if (r.sampleAll && r.members && r.members->poCompatibleWithZero)
        warnings.push_back("Im Modell aller drei Glieder ist Po-218 mit 0 verträglich: die Messung bestimmt es nicht, "
                           "die Verhältnisse zu Po-218 haben keine obere Grenze.");
    if (r.comparison && r.comparison->method == ComparisonMethod::chiBarSquare)
        warnings.push_back("Für den Vergleich der Modelle ist die Chi-Quadrat-Verteilung mit 2 Freiheitsgraden kein "
                           "fairer Maßstab (Po-218 allein heißt: keine Zufuhr von Pb-214 und Bi-214, und die liegt an "
                           "ihrer Grenze 0): p kommt aus der Mischung der Chi-Quadrat-Verteilungen mit 0, 1 und 2 "
                           "Freiheitsgraden, die eine solche Grenze gibt.");
    if (r.comparison && r.comparison->method == ComparisonMethod::bootstrap) {
        const char* why = r.comparison->unfairness == ComparisonUnfairness::amplitudeAtZero
                              ? "eine Aktivität des Modells aller drei Glieder liegt an ihrer Grenze 0"
                          : r.comparison->unfairness == ComparisonUnfairness::loadAtBound
                              ? "die Beladungszeit liegt an ihrer Grenze oder in der Sättigung"
                              : "beide Modelle haben gleich viele freie Parameter";
        warnings.push_back(std::string("Für den Vergleich der Modelle ist die Chi-Quadrat-Verteilung kein fairer "
                                       "Maßstab (") + why + "): p kommt aus " +
                           std::to_string(r.comparison->bootstrapReplicas) + " simulierten Messungen.");
    }
    if (f.risingThroughout)
        warnings.push_back("Die Zählrate steigt während der ganzen Messung: die Beladung oder der Zeitnullpunkt "
                           "scheinen falsch.");
    if (f.backgroundCpm.value <= 0.0 && !r.settings.background && !f.sampleCompatibleWithZero)
        warnings.push_back("Die Nullrate ist 0: die Messung enthält keinen Hinweis auf eine Nullrate.");
    if (!f.chiSquareFair)
        warnings.push_back(std::to_string(f.smallIntervals) + " von " + std::to_string(f.data.size()) +
                           " Intervallen haben 10 Impulse oder weniger: die Chi-Quadrat-Verteilung ist dafür kein "
                           "fairer Maßstab, p kommt aus " + std::to_string(f.bootstrapReplicas) +
                           " simulierten Messungen (parametrischer Bootstrap).");
    if (!f.dataHalfLife)
        warnings.push_back("Um den Zeitpunkt liegen zu wenige Intervalle für eine Halbwertszeit aus den Daten.");
    return warnings;
}


} // namespace velkora
