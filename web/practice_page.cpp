// The page's practice data: what velkora-sim --counts makes from the form's
// three texts and the practice options, byte for byte, for a teacher to hand
// out as a link.

#include "fit/fit_settings.h"
#include "practice/synthetic_counts.h"
#include "measurement/text_dialect.h"
#include "model/field_texts.h"
#include "model/run_parameters.h"
#include "runtime/decimal_text.h"
#include "web/measurement_settings.h"
#include "web/module_json.h"

#include <emscripten/emscripten.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace velkora;
using web::answer;

// A number in [low, high] as velkora-sim's options take it; none for anything else.
std::optional<double> within(std::string_view text, double low, double high)
{
    const auto v = parseDecimal(text, true);
    if (!v || !(*v >= low && *v <= high))
        return std::nullopt;
    return v;
}

std::string rangeText(const char* what, double low, double high)
{
    return std::string(what) + ": " + shortestText(low) + " bis " + shortestText(high);
}

} // namespace

extern "C" {

// The form's LOAD, TOTAL and POINT texts (limited as velkora-sim limits them)
// and the practice options, one "key=value" a line: load (minutes, in place of
// LOAD), peak, background, interval, deadTime, seed. The CSV and its file
// name, or the first option that is wrong.
EMSCRIPTEN_KEEPALIVE const char* velkora_practice_counts(const char* load, const char* total, const char* point,
                                                         const char* optionsText)
{
    JsonObject json;
    RunParameters p;
    p.setDefaults();
    p.setLimitedFromTexts(fieldTextAsTaken(load), fieldTextAsTaken(total), fieldTextAsTaken(point));
    SyntheticCountsSettings s;
    s.loadMinutes = p.loadMinutes;
    s.totalMinutes = p.totalMinutes;
    std::string problem;
    for (const web::Setting& setting : web::settingLines(optionsText)) {
        const std::string_view key = setting.key, value = setting.value;
        if (!problem.empty())
            break;
        if (value.empty())
            continue;
        using L = SyntheticCountsLimits;
        auto take = [&](double& into, const char* what, double low, double high) {
            if (const auto v = within(value, low, high))
                into = *v;
            else
                problem = rangeText(what, low, high);
        };
        if (key == "load")
            take(s.loadMinutes, "Beladungszeit in min", FitLoadRange::minMinutes, FitLoadRange::maxMinutes);
        else if (key == "peak")
            take(s.peakCpm, "Zählrate im Maximum", L::minPeakCpm, L::maxPeakCpm);
        else if (key == "background")
            take(s.backgroundCpm, "Nullrate in Impulsen/min", 0.0, L::maxBackgroundCpm);
        else if (key == "interval")
            take(s.intervalSeconds, "Intervall in s", L::minIntervalSeconds, L::maxIntervalSeconds);
        else if (key == "deadTime")
            take(s.deadTimeSeconds, "Totzeit in s", 0.0, L::maxDeadTimeSeconds);
        else if (key == "seed") {
            const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), s.seed);
            if (error != std::errc() || stop != value.data() + value.size())
                problem = "Startwert: eine ganze Zahl von 0 bis 18446744073709551615";
        }
    }
    if (problem.empty() && s.intervalSeconds <= s.deadTimeSeconds)
        problem = "Die Totzeit muss kürzer als das Intervall sein.";
    if (!problem.empty()) {
        json.field("ok", "false");
        json.field("error", jsonString(problem));
        return answer(json);
    }
    json.field("ok", "true");
    json.field("csv", jsonString(syntheticCountsCsv(s, syntheticCounts(s))));
    json.field("name", jsonString("uebung-" + shortestText(s.loadMinutes) + "min-seed" + std::to_string(s.seed) + ".csv"));
    return answer(json);
}

} // extern "C"
