// The page's practice data: what velkora-sim --counts makes from the form's
// three texts and the practice options, byte for byte, for a teacher to hand
// out as a link.

#include "fit/fit_options.h"
#include "practice/synthetic_counts.h"
#include "measurement/text_dialect.h"
#include "model/field_texts.h"
#include "model/run_parameters.h"
#include "runtime/decimal_text.h"
#include "texts/texts.h"
#include "web/measurement_settings.h"
#include "web/module_json.h"

#include <emscripten/emscripten.h>

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace velkora;
using web::answer;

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
constexpr std::string_view practiceMark = ";uebung=";
constexpr std::string_view languageMark = ";lang=";

// As a browser's encodeURIComponent: all but A-Z a-z 0-9 - _ . ! ~ * ' ( ) as %XX of its UTF-8 bytes.
std::string uriComponent(std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') ||
            std::string_view("-_.!~*'()").find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out;
}

// %XX back to its byte; a '%' without two hex digits stays as it is.
std::string fromUriComponent(std::string_view text)
{
    auto value = [](char c) -> int {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    };
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && value(text[i + 1]) >= 0 && value(text[i + 2]) >= 0) {
            out += static_cast<char>(value(text[i + 1]) * 16 + value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::vector<std::string_view> splitAt(std::string_view text, char mark)
{
    std::vector<std::string_view> parts;
    for (std::size_t begin = 0;;) {
        const auto end = text.find(mark, begin);
        parts.push_back(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
        if (end == std::string_view::npos)
            return parts;
        begin = end + 1;
    }
}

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

// The address of the values in use ("#15,45,30"), with the language where one was chosen (";lang=en").
EMSCRIPTEN_KEEPALIVE const char* velkora_address(const char* load, const char* total, const char* point,
                                                 const char* language)
{
    static std::string address;
    address = "#" + uriComponent(load) + "," + uriComponent(total) + "," + uriComponent(point);
    if (const auto chosen = languageOfCode(language))
        address += std::string(languageMark) + std::string(languageCode(*chosen));
    return address.c_str();
}

// The parts of an address fragment (without '#'): the form's texts where it
// names three, the practice options where it carries them, as "key=value"
// lines, and the language where it names one (";lang=en").
EMSCRIPTEN_KEEPALIVE const char* velkora_link_parts(const char* fragment)
{
    std::string rest(fragment);
    std::string language;
    if (const auto at = rest.find(languageMark); at != std::string::npos) {
        const auto end = rest.find(';', at + 1);
        language = rest.substr(at + languageMark.size(), end == std::string::npos ? std::string::npos
                                                                                  : end - at - languageMark.size());
        rest.erase(at, end == std::string::npos ? std::string::npos : end - at);
    } else if (rest.starts_with(languageMark.substr(1))) { // "#lang=en" alone
        language = rest.substr(languageMark.size() - 1);
        rest.clear();
    }
    const std::string_view text(rest);
    const auto mark = text.find(practiceMark);
    const std::string_view formPart = text.substr(0, mark);
    JsonObject json;
    JsonArray form;
    if (!formPart.empty()) {
        const std::string decoded = fromUriComponent(formPart);
        const std::vector<std::string_view> texts = splitAt(decoded, ',');
        if (texts.size() == 3)
            for (const std::string_view t : texts)
                form.addString(std::string(t));
    }
    json.field("form", form);
    const auto named = languageOfCode(language);
    json.field("language", jsonString(named ? std::string(languageCode(*named)) : std::string()));
    if (mark == std::string_view::npos) {
        json.field("practice", "null");
    } else {
        std::string lines;
        const std::string decoded = fromUriComponent(text.substr(mark + practiceMark.size()));
        for (const std::string_view pair : splitAt(decoded, ',')) {
            const auto colon = pair.find(':');
            if (colon != std::string_view::npos)
                lines += std::string(pair.substr(0, colon)) + "=" + std::string(pair.substr(colon + 1)) + "\n";
        }
        json.field("practice", jsonString(lines));
    }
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
