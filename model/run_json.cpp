/*
 * Turns a decay run and its parameters into JSON: named fields added to an object of the caller's,
 * and the beta samples as an array of their own.
 */
#include "model/run_json.h"

#include "runtime/decimal_text.h"
#include "runtime/integer_text.h"

namespace velkora {

// The fields are added in this order to the caller's object, which can get other fields before or
// after them.
void addRunFields(JsonObject& json, const RunParameters& p, const DecayRun& run, char separator)
{
    json.field("loadMinutes", intToText(p.loadMinutes));
    json.field("totalMinutes", intToText(p.totalMinutes));
    json.field("pointMinutes", intToText(p.pointMinutes));
    json.field("loadSeconds", shortestText(p.loadSeconds));
    json.field("endSeconds", intToText(p.endSeconds));
    json.field("pointSeconds", intToText(p.pointSeconds));
    json.field("lastSampleIndex", shortestText(run.lastSampleIndex));
    const auto peak = run.peakSampleIndex();
    // The bare word null stands for the JSON value, unlike the half-life text below, which goes
    // through jsonString.
    json.field("peakSampleIndex", peak ? std::to_string(*peak) : "null");
    json.field("betaPeak", shortestText(run.betaPeak));
    json.field("betaBefore", shortestText(run.betaBefore));
    json.field("betaAfter", shortestText(run.betaAfter));
    json.field("halfLifeMinutes", shortestText(run.halfLifeMinutes));
    // The separator may be any byte.
    json.field("halfLifeText", jsonString(run.halfLifeText(separator)));
}

JsonArray betaSamplesJson(const DecayRun& run)
{
    JsonArray list;
    for (std::size_t j = 0; j < run.sampleCount(); ++j)
        list.add(shortestText(run.betaSamples[j]));
    return list;
}

} // namespace velkora
