// The fit's JSON: every figure with its unit, how the text was read, both
// models and their comparison.

#include "report/fit_report.h"

#include "runtime/decimal_text.h"
#include "runtime/json_text.h"
#include "texts/texts.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velkora {

namespace {

// An estimate need not be finite: the value of a given, saturated loading time is infinite, and
// shortestText would write that as inf, which is no JSON number. So these figures go through
// jsonNumber, while fitJsonText uses shortestText for its plain ones.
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

// The interval far outside the fitted model, with the lines it was read from (null where none).
std::string farOutsideJson(const CountSeries& data, const std::vector<double>& expected,
                           const std::optional<std::size_t>& index)
{
    if (!index)
        return "null";
    // The one index serves both lists, so `data` and `expected` must come from the same fit and
    // run in parallel; it is not checked against their sizes.
    const CountInterval& at = data[*index];
    const auto line = [](std::uint32_t l) { return l > 0 ? std::to_string(l) : std::string("null"); };
    JsonObject json(JsonObject::Layout::inline_);
    json.field("startMinutes", jsonNumber(at.startMinutes))
        .field("endMinutes", jsonNumber(at.endMinutes))
        .field("counts", jsonNumber(at.counts))
        .field("expected", jsonNumber(expected[*index]))
        .field("firstLine", line(at.firstLine))
        .field("lastLine", line(at.lastLine));
    return json.text();
}

// "19,6 min (68 %: 18,1 bis 21,2 min)"

const char* const memberKeys[3] = {"Po218", "Pb214", "Bi214"};

JsonObject readingJson(const MeasurementReading& reading)
{
    // Each element is finished as text before it is added: add() takes ready JSON, addString()
    // below takes plain text.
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
    // The separator is a single char and jsonString takes text, hence the terminated pair; a
    // separator of '\0' comes out as an empty string.
    const char separator[2] = {reading.separator, '\0'};
    JsonObject json(JsonObject::Layout::inline_);
    // Fields with nothing to tell become null instead of an empty or zero value: no program, no
    // sound recording, and sessionTaken 0, which means that no session was picked.
    json.field("encoding", jsonString(encodingName(reading.encoding)))
        .field("separator", jsonString(separator))
        .field("decimalMark", jsonString(reading.decimalComma ? "," : "."))
        .field("program", reading.program.empty() ? std::string("null") : jsonString(reading.program))
        .field("sound", reading.sound.empty() ? std::string("null") : jsonString(reading.sound))
        .field("columns", columns)
        .field("notes", notes)
        .field("approximateCounts", reading.approximateCounts ? "true" : "false")
        .field("session", reading.sessionTaken ? std::to_string(reading.sessionTaken) : std::string("null"))
        .field("sessions", sessions);
    return json;
}


} // namespace

// Each top-level key is written whatever the fit holds; a part that is absent or not meaningful
// gets null, so a reader can rely on the keys being there. The figures directly at the top level
// belong to r.fit, those of the three-member model stand under allMembers.
std::string fitJsonText(const FitReport& r)
{
    const ChainFit& f = r.fit;
    JsonObject json;
    // The value is generic because it may be ready JSON text, a nested object or an array. Plain
    // text has to pass through jsonString first, or it would land in the output without quotes.
    auto field = [&json](std::string_view name, const auto& value) { json.field(name, value); };
    // Keys and figures are the same in every language; the texts (notes, warnings) are in this one.
    field("language", jsonString(languageCode(textLanguage())));
    field("file", jsonString(r.file));
    field("columns", jsonString(r.columnsUsed));
    field("reading", readingJson(r.reading));
    field("intervals", std::to_string(f.data.size()));
    // intervalsRead is 0 unless a long log was merged. With 6000 intervals merged into 500, the
    // two keys say 500 and 6000; with 40 unmerged ones, both say 40.
    field("intervalsRead", std::to_string(r.intervalsRead > 0 ? r.intervalsRead : f.data.size()));
    // front() and back() need at least one interval, so a report without data must not get here.
    // The first and last minute also rely on the intervals being in time order.
    field("firstMinute", shortestText(f.data.front().startMinutes));
    field("lastMinute", shortestText(f.data.back().endMinutes));
    field("pointMinutes", shortestText(r.pointMinutes));
    field("deadTimeSeconds", shortestText(r.settings.deadTimeSeconds));
    // The measured background is given as its raw counts and minutes, not as a rate; the fitted
    // rate follows under backgroundCountsPerMinute.
    if (r.settings.background)
        field("measuredBackground", JsonObject(JsonObject::Layout::inline_)
                                        .field("counts", shortestText(r.settings.background->counts))
                                        .field("minutes", shortestText(r.settings.background->minutes)));
    else
        field("measuredBackground", "null");
    // Only names the model that the summary leads with. It does not change which figures follow.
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
    // text() gives both arms of the choice a common type, a string. Without the meaningful flag
    // the half-life is withheld altogether.
    field("chainHalfLifeMinutes", f.chainHalfLife.meaningful ? estimateJson(f.chainHalfLife.minutes).text() : "null");
    field("dataHalfLifeMinutes",
          f.dataHalfLife && f.dataHalfLife->meaningful ? estimateJson(f.dataHalfLife->minutes).text() : "null");
    field("dataHalfLifeIntervals", std::to_string(f.dataHalfLifeIntervals));
    field("deviance", shortestText(f.deviance));
    field("degreesOfFreedom", std::to_string(f.degreesOfFreedom));
    field("intervalsWithTenCountsOrFewer", std::to_string(f.smallIntervals));
    field("chiSquareFair", jsonBool(f.chiSquareFair));
    // With no degrees of freedom left there is nothing to test, so p is null, though the deviance
    // and the method are still written.
    field("pValue", f.degreesOfFreedom > 0 ? shortestText(f.pValue) : "null");
    // No replicas means that p came from the chi-square distribution; this also decides the name
    // in the members' fit below.
    field("pValueMethod", jsonString(f.bootstrapReplicas > 0 ? "parametric bootstrap" : "chi-square"));
    field("bootstrapReplicas", std::to_string(f.bootstrapReplicas));
    field("intervalFarOutside", farOutsideJson(f.data, f.expected, f.farOutside));
    if (r.members) {
        const MembersFit& m = *r.members;
        JsonObject activities(JsonObject::Layout::inline_);
        // memberKeys and activitiesCpm share one order, Po-218, Pb-214, Bi-214; changing it in one
        // place alone would put activities under the wrong nuclide.
        for (std::size_t k = 0; k < 3; ++k)
            activities.field(memberKeys[k], estimateJson(m.activitiesCpm[k]));
        JsonObject members(JsonObject::Layout::inline_);
        // The ratios are optional by themselves and can be null inside a members' fit that is
        // present. The far interval is looked up in this fit's own data and expected counts, not
        // in those of r.fit.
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
            .field("pValueMethod", jsonString(m.bootstrapReplicas > 0 ? "parametric bootstrap" : "chi-square"))
            .field("intervalFarOutside", farOutsideJson(m.data, m.expected, m.farOutside));
        field("allMembers", members);
    } else {
        field("allMembers", "null");
    }
    if (r.comparison) {
        const ModelComparison& c = *r.comparison;
        // Indexed by the numeric value of c.unfairness, as methods is by c.method: the order must
        // follow the enumerators, and a new one needs its text here, or the lookup reads past the
        // end. The texts stay English in every language.
        static const char* const reasons[] = {"none", "an amplitude at 0", "the loading time at its bound",
                                              "no degrees of freedom",
                                              "the supplies of Pb-214 and Bi-214 at their bound 0"};
        static const char* const methods[] = {"chi-square", "chi-bar-square", "parametric bootstrap"};
        field("modelComparison",
              JsonObject(JsonObject::Layout::inline_)
                  .field("likelihoodRatio", shortestText(c.likelihoodRatio))
                  .field("degreesOfFreedom", std::to_string(c.degreesOfFreedom))
                  .field("pValue", shortestText(c.pValue))
                  .field("pValueMethod", jsonString(methods[static_cast<int>(c.method)]))
                  .field("chiSquareUnfairBecause", jsonString(reasons[static_cast<int>(c.unfairness)]))
                  .field("poAloneRejected", jsonBool(c.poAloneRejected())));
    } else {
        field("modelComparison", "null");
    }
    // The warnings are sentences in the chosen language, so a program should decide by the keys
    // above, not by these texts.
    JsonArray warnings(JsonArray::Spacing::spaced);
    for (const std::string& w : fitWarnings(r, '.'))
        warnings.addString(w);
    field("warnings", warnings);
    return json.text();
}


} // namespace velkora
