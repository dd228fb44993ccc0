/*
 * Reads dates with a clock, times of day and elapsed times from text into seconds, and writes
 * seconds back as a date. Scanner walks the text; clockSeconds reads the clock part both for
 * scanTimestamp and for parseTimeOfDay, and most public readers wrap these two. Text that does not
 * fit the form from start to end gives an empty optional instead of an exception.
 */
#include "measurement/timestamps.h"

#include "measurement/text_dialect.h"
#include "runtime/utf8_text.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace velkora {

namespace {

// take() and digits() move the place forward when they succeed and leave it alone when they fail,
// which lets a caller try one form and then another.
class Scanner {
public:
    explicit Scanner(std::string_view s) : s_(s) {}
    bool done() const { return i_ >= s_.size(); }
    bool take(char c)
    {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    std::optional<int> digits(std::size_t count)
    {
        if (i_ + count > s_.size())
            return std::nullopt;
        int value = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const char c = s_[i_ + k];
            if (c < '0' || c > '9')
                return std::nullopt;
            value = value * 10 + (c - '0');
        }
        i_ += count;
        return value;
    }
    // One or two digits, as clocks write hours.
    std::optional<int> oneOrTwoDigits()
    {
        const auto first = digits(1);
        if (!first)
            return std::nullopt;
        if (const auto second = digits(1))
            return *first * 10 + *second;
        return first;
    }
    // Gives 0 where no digit follows, so "12:00:05." is read as 12:00:05.
    double fraction()
    {
        double value = 0.0;
        double scale = 0.1;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
            value += (s_[i_] - '0') * scale;
            scale /= 10.0;
            ++i_;
        }
        return value;
    }
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }
    std::string_view rest() const { return s_.substr(std::min(i_, s_.size())); }

private:
    std::string_view s_;
    std::size_t i_ = 0;
};

// hh:mm[:ss[.fff]] from the scanner's place; none where it is not there.
std::optional<double> clockSeconds(Scanner& s, bool oneDigitHour)
{
    const auto hour = oneDigitHour ? s.oneOrTwoDigits() : s.digits(2);
    if (!hour || !s.take(':'))
        return std::nullopt;
    const auto minute = s.digits(2);
    // Hour 24 passes here and is narrowed down to 24:00 below; the seconds may reach 60, as in a
    // leap second.
    if (!minute || *hour > 24 || *minute > 59)
        return std::nullopt;
    double second = 0.0;
    if (s.take(':')) {
        const auto whole = s.digits(2);
        if (!whole || *whole > 60)
            return std::nullopt;
        second = *whole;
        if (s.take('.') || s.take(','))
            second += s.fraction();
    }
    // 24:00 is the end of the day; 24:31 is no time of it, not the next day's 00:31.
    if (*hour == 24 && (*minute != 0 || second != 0.0))
        return std::nullopt;
    return *hour * 3600.0 + *minute * 60.0 + second;
}

// A timestamp's seconds since 1970 and its UTC offset as written, if any.
struct Timestamp {
    double seconds = 0.0;
    std::optional<std::string> offset;
};

std::optional<Timestamp> scanTimestamp(std::string_view text)
{
    Scanner s(trimmed(text));
    std::optional<int> year, month, day;
    // Four digits with '-' or '/' after them start a year-first date; for all else a new scanner
    // tries dd.mm.yyyy from the beginning. The mark must be the same both times, so 2026-01/02 is
    // refused.
    if (const auto first = s.digits(4); first && (s.peek() == '-' || s.peek() == '/')) {
        const char mark = s.peek();
        s.take(mark);
        year = first;
        month = s.digits(2);
        if (!month || !s.take(mark))
            return std::nullopt;
        day = s.digits(2);
    } else {
        Scanner german(trimmed(text));
        day = german.digits(2);
        if (!day || !german.take('.'))
            return std::nullopt;
        month = german.digits(2);
        if (!month || !german.take('.'))
            return std::nullopt;
        year = german.digits(4);
        s = german;
    }
    if (!year || !month || !day)
        return std::nullopt;
    // A date of the calendar: 31.02.2026 is none.
    const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    if (!date.ok())
        return std::nullopt;
    // A date without a clock is no timestamp.
    if (!s.take('T') && !s.take(' '))
        return std::nullopt;
    while (s.take(' ')) {
    }
    const auto clock = clockSeconds(s, false);
    if (!clock)
        return std::nullopt;
    double offsetMinutes = 0.0;
    std::optional<std::string> written;
    // Copied before the offset is consumed, to keep it as the file wrote it; if the rest turns out
    // malformed, the whole timestamp is refused anyway.
    if (s.peek() == 'Z' || s.peek() == '+' || s.peek() == '-')
        written = std::string(s.rest());
    if (s.take('Z')) {
    } else if (s.peek() == '+' || s.peek() == '-') {
        // The comma expression consumes the '+' and yields 1.0.
        const double sign = s.take('-') ? -1.0 : (s.take('+'), 1.0);
        const auto oh = s.digits(2);
        if (!oh)
            return std::nullopt;
        s.take(':');
        // The minutes may be missing: "+02" means 120 minutes. The sign covers both parts, so
        // "-05:30" is -330.
        const auto om = s.done() ? std::optional<int>(0) : s.digits(2);
        if (!om)
            return std::nullopt;
        offsetMinutes = sign * (*oh * 60 + *om);
    }
    if (!s.done())
        return std::nullopt;
    const auto days = std::chrono::sys_days{date}.time_since_epoch().count();
    // Subtracting the offset leads to UTC: 1970-01-01T03:00+02:00 is 10800 - 7200 = 3600. Without
    // an offset the clock is taken as it stands.
    return Timestamp{static_cast<double>(days) * secondsPerDay + *clock - offsetMinutes * 60.0, std::move(written)};
}

} // namespace

std::optional<double> parseTimestamp(std::string_view text)
{
    if (auto stamp = scanTimestamp(text))
        return stamp->seconds;
    return std::nullopt;
}

std::optional<double> parseTimeOfDay(std::string_view text)
{
    Scanner s(trimmed(text));
    const auto clock = clockSeconds(s, true);
    // 24:00 and 23:59:60 come to a full day and are refused here, though scanTimestamp accepts
    // them after a date.
    if (!clock || !s.done() || *clock >= secondsPerDay)
        return std::nullopt;
    return clock;
}

// Empty both for a text that is no timestamp and for one without an offset; a caller that must
// tell them apart needs parseTimestamp too.
std::optional<std::string> timestampOffset(std::string_view text)
{
    if (auto stamp = scanTimestamp(text))
        return std::move(stamp->offset);
    return std::nullopt;
}

// The flag is true when there was a clock without a date; the seconds then count from midnight,
// not from 1970.
std::optional<LoadingEnd> parseLoadingEnd(std::string_view text)
{
    if (auto stamp = scanTimestamp(text))
        return LoadingEnd{stamp->seconds, false, std::move(stamp->offset)};
    if (const auto clock = parseTimeOfDay(text))
        return LoadingEnd{*clock, true, std::nullopt};
    return std::nullopt;
}

std::string timestampText(double seconds, char between)
{
    using namespace std::chrono;
    const auto whole = static_cast<long long>(std::llround(seconds));
    // Integer division rounds toward zero, so seconds before 1970 are rounded down by hand: -1
    // gives day -1, and inDay becomes -1 + 86400 = 86399, which is 23:59:59 on 1969-12-31.
    const sys_days day{days{whole >= 0 ? whole / 86400 : -((-whole + 86399) / 86400)}};
    const long long inDay = whole - static_cast<long long>(day.time_since_epoch().count()) * 86400;
    const year_month_day date{day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u%c%02lld:%02lld:%02lld", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), between, inDay / 3600,
                  inDay / 60 % 60, inDay % 60);
    return text;
}

// The parts are h:mm:ss or m:ss. The first has no upper limit, so "90:00" is 5400 seconds, and
// "1:02:03.5" is 3600 + 120 + 3.5 = 3723.5.
std::optional<double> parseElapsedTime(std::string_view text)
{
    const std::string_view t = trimmed(text);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    double parts[3] = {0, 0, 0};
    int count = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = t.find(':', from);
        const bool last = colon == std::string_view::npos;
        const std::string_view part = t.substr(from, last ? std::string_view::npos : colon - from);
        const std::size_t point = part.find('.');
        const std::string_view whole = part.substr(0, point);
        // Whole numbers but for the seconds; the parts after the first of two digits.
        if (count == 3 || whole.empty() || !std::all_of(whole.begin(), whole.end(), isDigit) ||
            (point != std::string_view::npos && !last) || (count > 0 && whole.size() != 2))
            return std::nullopt;
        const auto v = parseDecimal(part, false);
        if (!v || (count > 0 && *v >= 60.0))
            return std::nullopt;
        // A fourth part was refused above, so the index stays within the array.
        parts[count++] = *v;
        if (last)
            break;
        from = colon + 1;
    }
    if (count == 2)
        return parts[0] * 60.0 + parts[1];
    if (count == 3)
        return parts[0] * 3600.0 + parts[1] * 60.0 + parts[2];
    // A single number without a colon ends up here and is refused, since nothing says which unit
    // it is in.
    return std::nullopt;
}

} // namespace velkora
