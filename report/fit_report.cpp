#include "report/fit_report.h"

#include "model/decay_run.h"
#include "runtime/decimal_text.h"
#include "runtime/json_text.h"
#include "runtime/visible_text.h"

#include <cmath>

namespace velkora {

namespace {

JsonObject estimateJson(const Estimate& e)
{
    JsonObject json(JsonObject::Layout::inline_);
    json.field("value", jsonNumber(e.value))
        .field("low", jsonNumber(e.low))
        .field("high", jsonNumber(e.high))
        .field("lowAtBound", jsonBool(e.lowAtBound))
        .field("highAtBound", jsonBool(e.highAtBound));
    return json;
}

// "19,6 min (68 %: 18,1 bis 21,2 min)"
std::string estimateText(const Estimate& e, int decimals, const std::string& unit, char separator)
{
    const std::string high = std::isfinite(e.high) ? fixedText(e.high, decimals, separator) : "unbegrenzt";
    return fixedText(e.value, decimals, separator) + unit + " (68 %: " + fixedText(e.low, decimals, separator) + " bis " +
           high + unit + ")";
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

std::string pValueText(double p, int replicas, char separator)
{
    return "p = " + fixedText(p, 3, separator) + (replicas > 0 ? " (Bootstrap)" : " (Chi-Quadrat)");
}

const char* const memberNames[3] = {"Po-218", "Pb-214", "Bi-214"};
const char* const memberKeys[3] = {"Po218", "Pb214", "Bi214"};

std::string minutesWord(double minutes, char separator)
{
    return fixedText(minutes, minutes == std::floor(minutes) ? 0 : 1, separator) + " min";
}

// How the text was read: what the page shows before the fit.
JsonObject readingJson(const MeasurementReading& reading)
{
    JsonArray columns;
    for (const ReadColumn& c : reading.columns)
        columns.add(JsonObject(JsonObject::Layout::inline_)
                        .field("number", std::to_string(c.number))
                        .field("header", jsonString(c.header))
                        .field("role", jsonString(c.role))
                        .field("unit", jsonString(c.unit))
                        .text());
    JsonArray notes;
    for (const std::string& note : reading.notes)
        notes.addString(note);
    JsonArray sessions;
    for (const MeasurementSession& session : reading.sessions)
        sessions.add(JsonObject(JsonObject::Layout::inline_)
                         .field("number", std::to_string(session.number))
                         .field("start", jsonString(session.start))
                         .field("minutes", shortestText(session.minutes))
                         .field("intervals", std::to_string(session.intervals))
                         .field("counts", shortestText(session.counts))
                         .field("firstLine", std::to_string(session.firstLine))
                         .field("lastLine", std::to_string(session.lastLine))
                         .text());
    const char separator[2] = {reading.separator, '\0'};
    JsonObject json(JsonObject::Layout::inline_);
    json.field("encoding", jsonString(encodingName(reading.encoding)))
        .field("separator", jsonString(separator))
        .field("decimalMark", jsonString(reading.decimalComma ? "," : "."))
        .field("program", reading.program.empty() ? std::string("null") : jsonString(reading.program))
        .field("columns", columns)
        .field("notes", notes)
        .field("approximateCounts", reading.approximateCounts ? "true" : "false")
        .field("session", reading.sessionTaken ? std::to_string(reading.sessionTaken) : std::string("null"))
        .field("sessions", sessions);
    return json;
}

} // namespace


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

std::string fitSummaryText(const FitReport& r, char sep)
{
    const ChainFit& f = r.fit;
    std::string out;
    out += "Messung: " + visibleText(r.file) + ", " + std::to_string(f.data.size()) + " Intervalle von " +
           minutesWord(f.data.front().startMinutes, sep) + " bis " + minutesWord(f.data.back().endMinutes, sep) +
           (f.delayFitted || f.delayMinutes.value > 0.0 ? " ab Beginn des Zählens" : " nach Beladung") + " (Spalten: " + visibleText(r.columnsUsed) + ")\n";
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
            all += std::string(name) + ": " + (e ? estimateText(*e, 2, "", sep) : std::string("nicht bestimmbar")) + "\n";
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
               (c.poAloneRejected() ? "Po-218 allein erklärt die Zählraten nicht; die Probe enthielt auch Pb-214 "
                                      "oder Bi-214 (ein Filter sammelt alle drei)."
                                    : "Po-218 allein erklärt die Zählraten.") +
               "\n";
    }
    for (const std::string& warning : fitWarnings(r, sep))
        out += "Hinweis: " + warning + "\n";
    return out;
}

std::string fitJsonText(const FitReport& r)
{
    const ChainFit& f = r.fit;
    JsonObject json;
    auto field = [&json](std::string_view name, const auto& value) { json.field(name, value); };
    field("file", jsonString(r.file));
    field("columns", jsonString(r.columnsUsed));
    field("reading", readingJson(r.reading));
    field("intervals", std::to_string(f.data.size()));
    field("firstMinute", shortestText(f.data.front().startMinutes));
    field("lastMinute", shortestText(f.data.back().endMinutes));
    field("pointMinutes", shortestText(r.pointMinutes));
    field("deadTimeSeconds", shortestText(r.settings.deadTimeSeconds));
    if (r.settings.background)
        field("measuredBackground", JsonObject(JsonObject::Layout::inline_)
                                        .field("counts", shortestText(r.settings.background->counts))
                                        .field("minutes", shortestText(r.settings.background->minutes)));
    else
        field("measuredBackground", "null");
    field("leadingModel", jsonString(r.sampleAll ? "allMembers" : "po218"));
    field("loadGiven", jsonBool(f.loadGiven));
    field("loadMinutes", estimateJson(f.loadMinutes));
    field("loadSaturated", jsonBool(f.loadSaturated));
    field("delayFitted", jsonBool(f.delayFitted));
    field("delayMinutes", estimateJson(f.delayMinutes));
    field("peakCountsPerMinute", estimateJson(f.peakCpm));
    field("backgroundCountsPerMinute", estimateJson(f.backgroundCpm));
    field("sampleCompatibleWithZero", jsonBool(f.sampleCompatibleWithZero));
    field("fallsFasterThanTheChain", jsonBool(f.fallsFasterThanTheChain));
    field("chainHalfLifeMinutes", f.chainHalfLife.meaningful ? estimateJson(f.chainHalfLife.minutes).text() : "null");
    field("dataHalfLifeMinutes",
          f.dataHalfLife && f.dataHalfLife->meaningful ? estimateJson(f.dataHalfLife->minutes).text() : "null");
    field("dataHalfLifeIntervals", std::to_string(f.dataHalfLifeIntervals));
    field("deviance", shortestText(f.deviance));
    field("degreesOfFreedom", std::to_string(f.degreesOfFreedom));
    field("intervalsWithTenCountsOrFewer", std::to_string(f.smallIntervals));
    field("chiSquareFair", jsonBool(f.chiSquareFair));
    field("pValue", f.degreesOfFreedom > 0 ? shortestText(f.pValue) : "null");
    field("pValueMethod", jsonString(f.bootstrapReplicas > 0 ? "parametric bootstrap" : "chi-square"));
    field("bootstrapReplicas", std::to_string(f.bootstrapReplicas));
    if (r.members) {
        const MembersFit& m = *r.members;
        JsonObject activities(JsonObject::Layout::inline_);
        for (std::size_t k = 0; k < 3; ++k)
            activities.field(memberKeys[k], estimateJson(m.activitiesCpm[k]));
        JsonObject members(JsonObject::Layout::inline_);
        members.field("loadGiven", jsonBool(m.loadGiven))
            .field("activitiesCountsPerMinute", activities)
            .field("backgroundCountsPerMinute", estimateJson(m.backgroundCpm))
            .field("ratioPb214ToPo218", m.pbToPo ? estimateJson(*m.pbToPo).text() : "null")
            .field("ratioBi214ToPo218", m.biToPo ? estimateJson(*m.biToPo).text() : "null")
            .field("chainHalfLifeMinutes", m.chainHalfLife.meaningful ? estimateJson(m.chainHalfLife.minutes).text() : "null")
            .field("dataHalfLifeMinutes",
                   m.dataHalfLife && m.dataHalfLife->meaningful ? estimateJson(m.dataHalfLife->minutes).text() : "null")
            .field("deviance", shortestText(m.deviance))
            .field("degreesOfFreedom", std::to_string(m.degreesOfFreedom))
            .field("pValue", m.degreesOfFreedom > 0 ? shortestText(m.pValue) : "null")
            .field("pValueMethod", jsonString(m.bootstrapReplicas > 0 ? "parametric bootstrap" : "chi-square"));
        field("allMembers", members);
    } else {
        field("allMembers", "null");
    }
    if (r.comparison) {
        const ModelComparison& c = *r.comparison;
        static const char* const reasons[] = {"none", "an amplitude at 0", "the loading time at its bound",
                                              "no degrees of freedom"};
        field("modelComparison",
              JsonObject(JsonObject::Layout::inline_)
                  .field("likelihoodRatio", shortestText(c.likelihoodRatio))
                  .field("degreesOfFreedom", std::to_string(c.degreesOfFreedom))
                  .field("pValue", shortestText(c.pValue))
                  .field("pValueMethod", jsonString(c.method == ComparisonMethod::bootstrap ? "parametric bootstrap"
                                                                                            : "chi-square"))
                  .field("chiSquareUnfairBecause", jsonString(reasons[static_cast<int>(c.unfairness)]))
                  .field("poAloneRejected", jsonBool(c.poAloneRejected())));
    } else {
        field("modelComparison", "null");
    }
    JsonArray warnings(JsonArray::Spacing::spaced);
    for (const std::string& w : fitWarnings(r, '.'))
        warnings.addString(w);
    field("warnings", warnings);
    return json.text();
}

FitReport fitMeasurement(const std::string& file, const Measurement& measurement, const ChainFitSettings& settings,
                         bool sampleAll)
{
    FitReport report;
    report.file = file;
    report.columnsUsed = measurement.columnsUsed;
    report.reading = measurement.reading;
    report.pointMinutes = settings.pointMinutes;
    report.settings = settings;
    report.sampleAll = sampleAll;
    report.fit = fitChain(measurement.intervals, settings);
    report.members = fitMembers(measurement.intervals, settings);
    report.comparison = compareModels(report.fit, *report.members, settings);
    return report;
}

} // namespace velkora
