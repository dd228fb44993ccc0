// The page's practice data: what velkora-sim --counts makes from the form's
// three texts and the practice options, byte for byte, for a teacher to hand
// out as a link.

#include "fit/fit_options.h"
#include "measurement/text_dialect.h"
#include "model/field_texts.h"
#include "model/run_parameters.h"
#include "practice/synthetic_counts.h"
#include "runtime/decimal_text.h"
#include "texts/texts.h"
#include "web/entry_points.h"
#include "web/measurement_settings.h"
#include "web/module_json.h"
#include "web/page_address.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace velkora;
using web::answer;
using web::practiceMark;
using web::uriComponent;

// "Intervall in s: 0.1 bis 36000": an option's bounds as the page names them.
std::string rangeText(Text what, const NumberOption& option)
{
    return say(Text::practiceRange,
               {{"what", say(what)},
                {"range", say(Text::rangeWithoutUnit, {{"low", numberText(option.low)}, {"high", numberText(option.high)}})}});
}

// The practice options in the order a link carries them.
constexpr std::string_view practiceKeys[] = {schema::load.key, schema::peak.key, schema::backgroundRate.key,
                                             schema::interval.key, schema::deadTime.key, "seed"};
} // namespace

extern "C" {

// The practice options' keys and their defaults (velkora-sim --counts's), for the page's fields.
EMSCRIPTEN_KEEPALIVE const char* velkora_practice_defaults()
{
    const SyntheticCountsSettings d;
    JsonObject json;
    JsonArray keys;
    for (const std::string_view key : practiceKeys)
        keys.addString(std::string(key));
    json.field("keys", keys);
    json.field("defaults", JsonObject(JsonObject::Layout::inline_)
                               .field(std::string(schema::load.key), jsonString(""))
                               .field(std::string(schema::peak.key), jsonString(shortestText(d.peakCpm)))
                               .field(std::string(schema::backgroundRate.key), jsonString(shortestText(d.backgroundCpm)))
                               .field(std::string(schema::interval.key), jsonString(shortestText(d.intervalSeconds)))
                               .field(std::string(schema::deadTime.key), jsonString(shortestText(d.deadTimeSeconds)))
                               .field("seed", jsonString(std::to_string(d.seed)))
                               .text());
    return answer(json);
}

// The address fragment of a practice link: the form's three texts, then the
// practice options ("key=value" lines) as ";uebung=key:value,...".
EMSCRIPTEN_KEEPALIVE const char* velkora_practice_link(const char* load, const char* total, const char* point,
                                                       const char* optionsText)
{
    std::string practice;
    for (const web::Setting& setting : web::settingLines(optionsText))
        practice += (practice.empty() ? "" : ",") + std::string(setting.key) + ":" + std::string(setting.value);
    JsonObject json;
    json.field("fragment", jsonString(uriComponent(load) + "," + uriComponent(total) + "," + uriComponent(point) +
                                      std::string(practiceMark) + uriComponent(practice)));
    return answer(json);
}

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
        auto take = [&](double& into, Text what, const NumberOption& option) {
            if (const auto v = numberOption(option, value, true))
                into = *v;
            else
                problem = rangeText(what, option);
        };
        if (key == schema::load.key)
            take(s.loadMinutes, Text::practiceLoad, schema::load);
        else if (key == schema::peak.key)
            take(s.peakCpm, Text::practicePeak, schema::peak);
        else if (key == schema::backgroundRate.key)
            take(s.backgroundCpm, Text::practiceBackground, schema::backgroundRate);
        else if (key == schema::interval.key)
            take(s.intervalSeconds, Text::practiceInterval, schema::interval);
        else if (key == schema::deadTime.key)
            take(s.deadTimeSeconds, Text::practiceDeadTime, schema::deadTime);
        else if (key == "seed") {
            if (const auto seed = seedOption(value))
                s.seed = *seed;
            else
                problem = say(Text::practiceSeed);
        }
    }
    if (problem.empty() && s.intervalSeconds <= s.deadTimeSeconds)
        problem = say(Text::practiceDeadTimeTooLong);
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
