#pragma once
// A run's values as JSON fields, as velkora-sim --json and the page give
// them: one list of names, in one order, in one form.

#include "model/decay_run.h"
#include "model/run_parameters.h"
#include "runtime/json_text.h"

#include <string>

namespace velkora {

// loadMinutes, totalMinutes, pointMinutes, loadSeconds, endSeconds,
// pointSeconds, lastSampleIndex, peakSampleIndex (null without one),
// betaPeak, betaBefore, betaAfter, halfLifeMinutes and halfLifeText with
// this decimal separator; every number in its shortest round-trip text.
void addRunFields(JsonObject& json, const RunParameters& p, const DecayRun& run, char separator);

// The samples 0 .. lastSampleIndex as a JSON array.
JsonArray betaSamplesJson(const DecayRun& run);

} // namespace velkora
