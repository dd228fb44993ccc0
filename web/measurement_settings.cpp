/*
 * Turns the settings text sent by the page into typed options for reading and fitting.
 * settingLines cuts the text into keys and values; parseMeasurementSettings goes through them in
 * order, picks the parser by the key and stores the result in one local MeasurementSettings. The
 * first refused value stops it: the caller's SettingsProblem gets the key and a message, and the
 * settings gathered so far are dropped.
 */
#include "web/measurement_settings.h"

#include "fit/fit_options.h"
#include "measurement/column_vocabulary.h"
#include "measurement/text_dialect.h"
#include "runtime/decimal_text.h"
#include "texts/texts.h"

#include <cmath>

namespace velkora::web {

namespace {

// "0 bis 0,1 s": an option's bounds as the page's messages name them.
std::string rangeText(const NumberOption& option)
{
    return say(Text::rangeOf,
               {{"low", numberText(option.low)}, {"high", numberText(option.high)}, {"unit", std::string(option.unit)}});
}

} // namespace

// Keys are cut from text without a copy, so text must outlive the result. They are not trimmed: "
// load=5" yields the key " load", which matches no branch of parseMeasurementSettings and is
// passed over.
std::vector<Setting> settingLines(std::string_view text)
{
    std::vector<Setting> settings;
    for (std::size_t begin = 0; begin < text.size();) {
        // A last line without a newline ends at text.size(); begin then lands one past it and the
        // loop stops. For two lines "a=1" and "b=2" the ends are 3 and 7, and begin goes 0, 4, 8.
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
        // The first equals sign splits, so a file name may hold more of them: "file=a=b.csv" gives
        // the value "a=b.csv".
        if (const auto equals = line.find('='); equals != std::string_view::npos)
            settings.push_back({line.substr(0, equals), trimmed(line.substr(equals + 1))});
    }
    return settings;
}

std::optional<MeasurementSettings> parseMeasurementSettings(std::string_view text, SettingsProblem& problem)
{
    MeasurementSettings s;
    auto fail = [&](std::string_view key, std::string message) {
        problem = {std::string(key), std::move(message)};
        return std::nullopt;
    };
    for (const Setting& setting : settingLines(text)) {
        const std::string_view key = setting.key, value = setting.value;
        if (key == "file") {
            if (!value.empty())
                s.file = std::string(value);
        } else if (value.empty()) {
            // Has to stay ahead of the branches below, or a field left empty would reach a parser
            // and could be refused.
            continue; // not chosen: the default
        } else if (key == "columns") {
            s.read.columns = splitColumnChoice(value);
        } else if (key == "loadingEnded") {
            s.read.loadingEnded = parseLoadingEnd(value);
            if (!s.read.loadingEnded)
                return fail(key, say(Text::settingLoadingEnded, {{"value", std::string(value)}}));
        } else if (key == "session") {
            s.read.session = sessionOption(value);
            if (!s.read.session)
                return fail(key, say(Text::settingSession));
        } else if (key == "interval") {
            const auto seconds = parseDecimal(value, true);
            // Written as a negated range so that NaN, which fails both comparisons, is refused
            // too; 1 and 3600 themselves pass.
            if (!seconds || !(*seconds >= 1.0 && *seconds <= 3600.0))
                return fail(key, say(Text::settingInterval));
            s.read.intervalSeconds = *seconds;
        } else if (key == "timeUnit") {
            s.read.timeUnitMinutes = timeUnitOption(value);
            if (!s.read.timeUnitMinutes)
                return fail(key, say(Text::settingTimeUnit));
        } else if (key == schema::load.key) {
            s.fit.loadMinutes = loadOption(value, true);
            if (!s.fit.loadMinutes)
                return fail(key, say(Text::settingLoad, {{"range", rangeText(schema::load)}}));
        } else if (key == schema::delay.key) {
            // The word sets a flag, a number sets delayMinutes. The word is compared first, so
            // numberOption gets just the other values.
            if (value == schema::fittedWord) {
                s.fit.fitDelay = true;
            } else if (const auto minutes = numberOption(schema::delay, value, true)) {
                s.fit.delayMinutes = *minutes;
            } else {
                return fail(key, say(Text::settingDelay, {{"range", rangeText(schema::delay)}}));
            }
        } else if (key == "background") {
            s.fit.background = backgroundOption(value, true);
            if (!s.fit.background)
                return fail(key, say(Text::settingBackground));
        } else if (key == schema::deadTime.key) {
            const auto seconds = numberOption(schema::deadTime, value, true);
            if (!seconds)
                return fail(key, say(Text::settingDeadTime, {{"range", rangeText(schema::deadTime)}}));
            s.fit.deadTimeSeconds = *seconds;
        } else if (key == schema::point.key) {
            const auto minutes = numberOption(schema::point, value, true);
            if (!minutes)
                return fail(key, say(Text::settingPoint));
            s.fit.pointMinutes = *minutes;
        } else if (key == "sample") {
            // The test below asks whether the choice was understood, not what it was: a valid
            // false passes and is stored.
            const auto all = sampleAllOption(value);
            if (!all)
                return fail(key, say(Text::settingSample));
            s.sampleAll = *all;
        }
    }
    return s;
}

} // namespace velkora::web
