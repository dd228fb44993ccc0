#include "web/measurement_settings.h"

#include "measurement/column_vocabulary.h"
#include "practice/synthetic_counts.h"
#include "measurement/text_dialect.h"
#include "runtime/decimal_text.h"

#include <cmath>

namespace velkora::web {

namespace {

std::optional<double> number(std::string_view text)
{
    return parseDecimal(text, true);
}

} // namespace

std::vector<Setting> settingLines(std::string_view text)
{
    std::vector<Setting> settings;
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(begin, end - begin);
        begin = end + 1;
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
            continue; // not chosen: the default
        } else if (key == "columns") {
            s.read.columns = splitColumnChoice(value);
        } else if (key == "loadingEnded") {
            s.read.loadingEnded = parseLoadingEnd(value);
            if (!s.read.loadingEnded)
                return fail(key, "Ende der Beladung: eine Uhrzeit wie 10:30 oder ein Zeitpunkt wie "
                                 "2026-03-12 10:30, nicht „" + std::string(value) + "“");
        } else if (key == "session") {
            const auto chosen = number(value);
            if (!chosen || *chosen < 1.0 || *chosen > 1e6 || *chosen != std::floor(*chosen))
                return fail(key, "Sitzung: eine Nummer ab 1");
            s.read.session = static_cast<std::size_t>(*chosen);
        } else if (key == "timeUnit") {
            const auto minutes = minutesPerTimeUnit(std::string(value));
            if (!minutes)
                return fail(key, "Zeiteinheit: s, min oder h");
            s.read.timeUnitMinutes = minutes;
        } else if (key == "load") {
            if (value == "saturated") {
                s.fit.loadMinutes = unbounded;
            } else {
                const auto minutes = number(value);
                if (!minutes || *minutes < FitLoadRange::minMinutes || *minutes > FitLoadRange::maxMinutes)
                    return fail(key, "Beladungszeit: " + shortestText(FitLoadRange::minMinutes) + " bis " +
                                         shortestText(FitLoadRange::maxMinutes) + " min oder gesättigt");
                s.fit.loadMinutes = minutes;
            }
        } else if (key == "delay") {
            if (value == "fit") {
                s.fit.fitDelay = true;
            } else {
                const auto minutes = number(value);
                if (!minutes || *minutes < 0.0 || *minutes > SyntheticCountsLimits::maxDelayMinutes)
                    return fail(key, "Pause vor dem Zählen: 0 bis " + shortestText(SyntheticCountsLimits::maxDelayMinutes) +
                                         " min, oder anpassen");
                s.fit.delayMinutes = *minutes;
            }
        } else if (key == "background") {
            const auto slash = value.find('/');
            const auto counts = number(value.substr(0, slash));
            const auto minutes = slash == std::string_view::npos ? std::nullopt : number(value.substr(slash + 1));
            if (!counts || !minutes || *counts < 0.0 || *counts != std::floor(*counts) || !(*minutes > 0.0))
                return fail(key, "Nullrate: Impulse/Minuten, etwa 150/10");
            s.fit.background = BackgroundCount{*counts, *minutes};
        } else if (key == "deadTime") {
            const auto seconds = number(value);
            if (!seconds || *seconds < 0.0 || *seconds > 0.1)
                return fail(key, "Totzeit: 0 bis 0,1 s");
            s.fit.deadTimeSeconds = *seconds;
        } else if (key == "point") {
            const auto minutes = number(value);
            if (!minutes || *minutes < 0.0 || *minutes > 1e4)
                return fail(key, "Zeitpunkt: Minuten nach der Beladung");
            s.fit.pointMinutes = *minutes;
        } else if (key == "sample") {
            if (value != "po218" && value != "all")
                return fail(key, "Probe: po218 oder all");
            s.sampleAll = value == "all";
        }
    }
    return s;
}

} // namespace velkora::web
