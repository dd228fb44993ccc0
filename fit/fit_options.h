#pragma once
// The options of a fit and of practice data as velkora-sim and the page take
// them: each option's names, bounds and unit stand here once, and each is
// parsed here; a front end only words the message for its own means (an
// option on the command line, a field on the page).

#include "fit/fit_settings.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velkora {

// A number within [low, high].
struct NumberOption {
    std::string_view option; // velkora-sim's name: "dead-time"
    std::string_view key;    // the page's setting: "deadTime"
    double low = 0.0;
    double high = 0.0;
    std::string_view unit;   // "min", "s", "1/min"; empty for a plain number
};

namespace schema {

// The fit's: a known loading time (or "saturated"), the delay before counting
// (or "fit"), the tube's dead time and the time point of the half-life.
inline constexpr NumberOption load{"load", "load", FitLoadRange::minMinutes, FitLoadRange::maxMinutes, "min"};
inline constexpr NumberOption delay{"delay", "delay", FitDelayRange::minMinutes, FitDelayRange::maxGivenMinutes, "min"};
inline constexpr NumberOption deadTime{"dead-time", "deadTime", 0.0, 0.1, "s"};
inline constexpr NumberOption point{"point", "point", 0.0, 1e4, "min"};
inline constexpr std::string_view saturatedWord = "saturated";
inline constexpr std::string_view fittedWord = "fit";
// A background measurement: whole counts over minutes above 0.
inline constexpr double maxBackgroundCounts = 1e12;
inline constexpr double maxBackgroundMinutes = 1e6;

// The practice data's: the peak rate, the background rate, the counting interval.
inline constexpr NumberOption peak{"peak-cpm", "peak", 0.001, 1e8, "1/min"};
inline constexpr NumberOption backgroundRate{"background-cpm", "background", 0.0, 1e8, "1/min"};
inline constexpr NumberOption interval{"interval", "interval", 0.1, 36000.0, "s"};

} // namespace schema

// The number of the text (with a decimal comma where allowed) within the option's bounds; none else.
std::optional<double> numberOption(const NumberOption& option, std::string_view text, bool decimalComma);

// A loading time, +infinity for "saturated".
std::optional<double> loadOption(std::string_view text, bool decimalComma);

// "COUNTS/MINUTES": 150/10; or "15", a rate per minute, weighed as 15 counts in one minute.
std::optional<BackgroundCount> backgroundOption(std::string_view text, bool decimalComma);

// The unit of numeric times: minutes per "s", "min" or "h".
std::optional<double> timeUnitOption(std::string_view text);

// "po218" (false) or "all" (true): the model to lead with.
std::optional<bool> sampleAllOption(std::string_view text);

// A session's number, from 1.
std::optional<std::size_t> sessionOption(std::string_view text);

// A seed: a whole number from 0 to 2^64 - 1.
std::optional<std::uint64_t> seedOption(std::string_view text);

} // namespace velkora
