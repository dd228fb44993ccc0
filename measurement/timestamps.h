#pragma once
// Dates and times as counters and spreadsheets write them, and the end of
// loading from which a measurement's times are counted.

#include <optional>
#include <string>
#include <string_view>

namespace velkora {

// Seconds since 1970-01-01 of an ISO 8601 date and time (2026-03-12T10:31:00,
// 2026-03-12 10:31, 2026/03/12 10:31:00) or a German one (12.03.2026 10:31:00);
// seconds are optional; with a UTC offset it is applied, without one the
// time is taken as it stands. None where the text is no such timestamp.
std::optional<double> parseTimestamp(std::string_view text);

// The UTC offset a timestamp carries, as written ("+01:00", "-0500", "Z");
// none where it carries none or is no timestamp.
std::optional<std::string> timestampOffset(std::string_view text);

// A stopwatch's time since a start: "12:30" (minutes and seconds) or
// "1:02:03" (hours, minutes, seconds), the seconds with an optional decimal
// point; in seconds. Minutes may exceed 59 in the first form ("75:00"); the
// later parts stay below 60. None for anything else.
std::optional<double> parseElapsedTime(std::string_view text);

// Seconds since midnight of a clock time without a date: "10:31", "10:31:15",
// "9:05". None for anything else.
std::optional<double> parseTimeOfDay(std::string_view text);

// When loading ended: a timestamp, or a clock time for a table of clock times.
struct LoadingEnd {
    double seconds = 0.0; // since 1970, or since midnight for a clock time
    bool timeOfDay = false;
    std::optional<std::string> offset; // a timestamp's UTC offset, as written
};

std::optional<LoadingEnd> parseLoadingEnd(std::string_view text);

constexpr double secondsPerDay = 86400.0;

// "2026-03-12 10:31:00" of seconds since 1970, rounded to the second (so a
// time just before midnight is midnight of the next day, never 24:00:00);
// with 'T' between date and time where asked.
std::string timestampText(double seconds, char between = ' ');

} // namespace velkora
