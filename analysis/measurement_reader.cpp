/*
 * Reads a table of counts or rates from text and returns intervals in minutes after the end of
 * loading. readMeasurement drops blank and comment lines, takes the separator and the columns'
 * roles from the first line left, turns each later line into a Row and then joins the rows into
 * intervals. Columns are found by German or English names or by the caller's choice. The separator
 * also decides whether a comma may be a decimal sign. The first problem ends the reading with a
 * MeasurementError that says where it is, as far as it has one place.
 */
#include "analysis/measurement_reader.h"

#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace velkora {

MeasurementError::MeasurementError(std::size_t line, std::size_t column, std::string columnName,
                                   const std::string& message)
    : std::runtime_error(message), line_(line), column_(column), columnName_(std::move(columnName)),
      message_(message)
{
}

namespace {

// A rate becomes counts only once the length of its interval is known. A time is a lone time
// column, whose values the layout treats as interval ends.
enum class Role { none, start, end, time, counts, rate };

struct Column {
    std::size_t index = 0; // from 0
    std::string header;
    Role role = Role::none;
    // Times are multiplied by this and rates divided by it. For seconds it is 1/60: 90 s become
    // 1.5 min, and a rate of 2 per second over 10 min gives 2 * 10 / (1/60) = 1200 counts.
    double minutesPerUnit = 1.0; // times: the unit; rates: minutes per rate unit's time
};

// The number counts the skipped lines too, so that messages match the file. The text is a view
// into the caller's text and is not trimmed, because a leading tab may stand for an empty first
// field.
struct Line {
    std::size_t number;
    std::string_view text;
};

// The carriage return counts as blank, so lines that end in CR LF need no special case.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Lower case for ASCII and the German capitals with umlauts; umlauts become ae, oe, ue.
std::string folded(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // In UTF-8 these letters are two bytes, the first of them 0xC3. Both bytes are replaced,
        // so "Zählrate" becomes "zaehlrate", the spelling in the name lists. Other bytes beyond
        // ASCII pass through unchanged.
        if (c == 0xC3 && i + 1 < s.size()) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            const char* replacement = nullptr;
            if (d == 0xA4 || d == 0x84)
                replacement = "ae";
            else if (d == 0xB6 || d == 0x96)
                replacement = "oe";
            else if (d == 0xBC || d == 0x9C)
                replacement = "ue";
            else if (d == 0x9F)
                replacement = "ss";
            if (replacement) {
                out += replacement;
                ++i;
                continue;
            }
        }
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return out;
}

// Splits one line at the separator (' ' for runs of blanks), with quoted fields.
std::vector<std::string> splitFields(std::string_view line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    bool fieldStarted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // A doubled quote inside a quoted field stands for one quote; a single one closes the
            // field.
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only where nothing but blanks came before it; later in a
        // field it is an ordinary character.
        if (c == '"' && trimmed(field).empty()) {
            field.clear();
            quoted = true;
            fieldStarted = true;
            continue;
        }
        const bool splits = separator == ' ' ? isBlank(c) : c == separator;
        if (splits) {
            if (separator == ' ' && !fieldStarted && field.empty())
                continue; // runs of blanks are one separator
            fields.emplace_back(trimmed(field));
            field.clear();
            fieldStarted = false;
            continue;
        }
        field += c;
        fieldStarted = fieldStarted || !isBlank(c);
    }
    // With a real separator the text after the last one is a field even if empty, so "1;2;" gives
    // three. Blanks at the end of a blank-separated line add none.
    if (separator != ' ' || fieldStarted || !field.empty())
        fields.emplace_back(trimmed(field));
    return fields;
}

// Looks only at the header, outside quotes. A tab wins at once, then a semicolon, then a comma,
// and blanks are the last resort. The semicolon goes before the comma because a comma may be part
// of a name or a decimal sign.
char separatorOf(std::string_view header)
{
    bool quoted = false;
    bool semicolon = false;
    bool comma = false;
    for (char c : header) {
        if (c == '"')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == '\t')
            return '\t';
        semicolon = semicolon || c == ';';
        comma = comma || c == ',';
    }
    return semicolon ? ';' : comma ? ',' : ' ';
}

// A number as spreadsheets write it: sign, digits, one decimal point (or a
// comma where allowed), an exponent.
std::optional<double> parseNumber(std::string_view text, bool decimalComma)
{
    std::string s(trimmed(text));
    if (s.empty())
        return std::nullopt;
    // With the comma turned into a point, "1,5" reads as 1.5, but "1.234,5" becomes "1.234.5" and
    // is refused, so thousands separators are not accepted.
    if (decimalComma)
        std::replace(s.begin(), s.end(), ',', '.');
    const char* begin = s.data();
    // from_chars takes no leading plus sign, so it is stepped over here.
    if (*begin == '+')
        ++begin;
    double value = 0.0;
    const auto [end, error] = std::from_chars(begin, s.data() + s.size(), value);
    // The whole text must be used up, so "12 min" is no number; infinities and NaN are refused as
    // well.
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// These lists are compared with folded names, so entries must be in lower case with ae, oe, ue for
// umlauts; an entry spelled otherwise would never match.
const char* const startNames[] = {"start", "beginn", "anfang", "von", "from", "startzeit", "start time", "t start"};
const char* const endNames[] = {"end", "ende", "bis", "to", "stop", "endzeit", "end time", "t end"};
const char* const timeNames[] = {"t",          "zeit",     "time",     "timestamp", "zeitpunkt", "zeitstempel",
                                 "date time",  "datetime", "datum",    "uhrzeit",   "messzeit",  "date"};
const char* const countNames[] = {"impulse", "counts", "n",        "count",    "anzahl",    "zaehlung",
                                  "zaehlungen", "ereignisse", "events", "impulszahl", "zaehlimpulse", "pulses"};
const char* const rateNames[] = {"cpm",       "zaehlrate", "rate",           "count rate",
                                 "countrate", "impulsrate", "counts per minute", "impulse pro minute"};

template <std::size_t N>
bool among(const std::string& name, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

Role roleOfName(const std::string& name)
{
    if (among(name, startNames))
        return Role::start;
    if (among(name, endNames))
        return Role::end;
    if (among(name, timeNames))
        return Role::time;
    if (among(name, countNames))
        return Role::counts;
    if (among(name, rateNames))
        return Role::rate;
    return Role::none;
}

// Minutes per unit of a time unit; none for a text that is no time unit.
std::optional<double> minutesPerTimeUnit(const std::string& unit)
{
    static const char* const seconds[] = {"s", "sec", "sek", "sekunden", "seconds", "second", "sekunde"};
    static const char* const minutes[] = {"min", "minuten", "minutes", "minute", "m"};
    static const char* const hours[] = {"h", "std", "stunden", "hours", "hour", "stunde"};
    if (among(unit, seconds))
        return 1.0 / 60.0;
    if (among(unit, minutes))
        return 1.0;
    if (among(unit, hours))
        return 60.0;
    return std::nullopt;
}

// "1/min", "/min", "min^-1", "pro minute", "cpm" and the like: minutes per unit of the rate's time.
std::optional<double> rateUnit(const std::string& unit)
{
    std::string u = unit;
    for (const char* prefix : {"1/", "/", "pro ", "per ", "je "})
        if (u.rfind(prefix, 0) == 0) {
            u = u.substr(std::string_view(prefix).size());
            return minutesPerTimeUnit(u);
        }
    // The longer suffix has to be tried first: taking "-1" from "min^-1" would leave "min^", which
    // is no unit.
    for (const char* suffix : {"^-1", "-1"})
        if (u.size() > std::string_view(suffix).size() && u.ends_with(suffix)) {
            u = u.substr(0, u.size() - std::string_view(suffix).size());
            return minutesPerTimeUnit(u);
        }
    if (u == "cpm")
        return 1.0;
    if (u == "cps" || u == "bq")
        return 1.0 / 60.0;
    return std::nullopt;
}

// The name and unit of a header text: "Zeit (s)", "t in min", "t/s", "start_minutes".
std::pair<std::string, std::string> nameAndUnit(const std::string& header)
{
    std::string h = folded(trimmed(header));
    // Brackets come first, then " in ", a slash and the last underscore. The name is what stands
    // before the mark; text after a closing bracket is dropped.
    for (const auto& [open, close] : {std::pair{'(', ')'}, std::pair{'[', ']'}, std::pair{'{', '}'}}) {
        const auto o = h.find(open);
        const auto c = h.rfind(close);
        if (o != std::string::npos && c != std::string::npos && c > o)
            return {std::string(trimmed(h.substr(0, o))), std::string(trimmed(h.substr(o + 1, c - o - 1)))};
    }
    if (const auto in = h.find(" in "); in != std::string::npos)
        return {std::string(trimmed(h.substr(0, in))), std::string(trimmed(h.substr(in + 4)))};
    if (roleOfName(h) != Role::none)
        return {h, ""};
    // The slash stays at the front of the unit, which is how describeColumn tells "t/s" from "t
    // (s)".
    if (const auto slash = h.find('/'); slash != std::string::npos && slash > 0)
        return {std::string(trimmed(h.substr(0, slash))), std::string(trimmed(h.substr(slash)))};
    // Only the last underscore parts name and unit; earlier ones become blanks. "t_start_min"
    // gives "t start" and "min", and "t start" is a known name.
    if (const auto underscore = h.rfind('_'); underscore != std::string::npos && underscore > 0) {
        std::string name = h.substr(0, underscore);
        std::replace(name.begin(), name.end(), '_', ' ');
        return {name, h.substr(underscore + 1)};
    }
    return {h, ""};
}

// Works out what a column holds from its header alone. An unknown name leaves the role at none,
// and an unknown or absent unit leaves minutes, or a rate per minute.
Column describeColumn(std::size_t index, const std::string& header)
{
    Column column;
    column.index = index;
    column.header = header;
    auto [name, unit] = nameAndUnit(header);
    if (!unit.empty() && unit.front() == '/') {
        // "t/s" names a time in seconds; "Impulse/min" a rate.
        const std::string rest = unit.substr(1);
        // After a slash the same unit means different things: counts per unit are a rate, while
        // for a time it is simply the unit. Text that is no time unit falls through to the general
        // rules below.
        if (const auto perUnit = minutesPerTimeUnit(rest)) {
            const Role role = roleOfName(name);
            if (role == Role::counts || role == Role::rate) {
                column.role = Role::rate;
                column.minutesPerUnit = *perUnit;
            } else {
                column.role = role;
                column.minutesPerUnit = *perUnit;
            }
            return column;
        }
    }
    column.role = roleOfName(name);
    if (column.role == Role::none && name.size() > 1) {
        // "Zeit in s" with a noun before the unit, "Anzahl der Impulse": the last word may say it.
        const auto space = name.rfind(' ');
        if (space != std::string::npos)
            column.role = roleOfName(name.substr(space + 1));
    }
    if (column.role == Role::start || column.role == Role::end || column.role == Role::time) {
        if (const auto perUnit = minutesPerTimeUnit(unit))
            column.minutesPerUnit = *perUnit;
    } else if (column.role == Role::counts || column.role == Role::rate) {
        // A rate unit turns a column of counts into a rate: "Impulse (1/s)" is read as counts per
        // second, with 1/60 min per unit.
        if (const auto perUnit = rateUnit(unit)) {
            column.role = Role::rate;
            column.minutesPerUnit = *perUnit;
        }
    }
    return column;
}

bool isTimeRole(Role role) { return role == Role::start || role == Role::end || role == Role::time; }

std::string quotedText(std::string_view text) { return "\"" + visibleText(text) + "\""; }

// 1 for a column number ("3"), the header's index for a header text.
std::size_t chosenColumn(const std::string& choice, const std::vector<std::string>& headers)
{
    const std::string wanted = folded(trimmed(choice));
    // Up to five digits are a column number from 1, even if a header has the same text. Longer
    // runs of digits are looked up as header text, which also keeps stoul within its range.
    if (!wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos && wanted.size() < 6) {
        const std::size_t number = std::stoul(wanted);
        if (number < 1 || number > headers.size())
            throw MeasurementError(1, 0, "", "--columns names column " + wanted + ", but the header has " +
                                                 std::to_string(headers.size()));
        return number - 1;
    }
    // Both sides are folded, so case and umlaut spelling do not matter; the first of several equal
    // headers is taken.
    for (std::size_t i = 0; i < headers.size(); ++i)
        if (folded(trimmed(headers[i])) == wanted)
            return i;
    throw MeasurementError(1, 0, "", "--columns names " + quotedText(choice) + ", which the header does not have");
}

// Both ways of building a layout leave counts set and one of three forms of time: start with end,
// time alone, or start alone. intervalsOf relies on this.
struct Layout {
    std::optional<Column> start, end, time, counts;
};

// The order of the choice decides the roles, with the counts last. Headers still supply units, and
// for two columns they tell whether the times are starts or ends.
Layout layoutByChoice(const std::vector<std::string>& headers, const std::vector<std::string>& choice)
{
    if (choice.size() != 2 && choice.size() != 3)
        throw MeasurementError(0, 0, "", "--columns wants TIME,COUNTS or START,END,COUNTS");
    std::vector<Column> columns;
    for (const std::string& c : choice) {
        const std::size_t index = chosenColumn(c, headers);
        columns.push_back(describeColumn(index, headers[index]));
    }
    Layout layout;
    Column counts = columns.back();
    // The chosen column is taken as counts whatever its name says, unless its header marks it as a
    // rate.
    if (counts.role != Role::rate) {
        counts.role = Role::counts;
        counts.minutesPerUnit = 1.0;
    }
    layout.counts = counts;
    for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        Column& time = columns[i];
        // A unit read from a header that names no time does not apply to times, so such a column
        // is in minutes.
        if (!isTimeRole(time.role))
            time.minutesPerUnit = 1.0;
        if (columns.size() == 3)
            time.role = i == 0 ? Role::start : Role::end;
        else if (time.role != Role::start)
            time.role = Role::end;
    }
    if (columns.size() == 3) {
        layout.start = columns[0];
        layout.end = columns[1];
    } else if (columns[0].role == Role::start) {
        layout.start = columns[0];
    } else {
        layout.time = columns[0];
    }
    return layout;
}

Layout layoutByNames(const std::vector<std::string>& headers)
{
    Layout layout;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const Column column = describeColumn(i, headers[i]);
        // The first column of each role is kept and later ones are ignored.
        auto take = [&](std::optional<Column>& slot) {
            if (!slot)
                slot = column;
        };
        switch (column.role) {
        case Role::start: take(layout.start); break;
        case Role::end: take(layout.end); break;
        case Role::time: take(layout.time); break;
        case Role::counts:
        case Role::rate:
            // Counts win over a rate where a file has both.
            if (!layout.counts || (layout.counts->role == Role::rate && column.role == Role::counts))
                layout.counts = column;
            break;
        case Role::none: break;
        }
    }
    if (!layout.counts)
        throw MeasurementError(1, 0, "",
                               "no column of counts (Impulse, counts, N) or rates (cpm, Zaehlrate) in the header; "
                               "choose the columns with --columns");
    // Start and end together describe intervals fully and outrank a single time. Otherwise a lone
    // end column or a time column is read as interval ends, the end column preferred, and a start
    // column beside a time column is dropped.
    if (layout.start && layout.end) {
        layout.time.reset();
    } else if (layout.end || layout.time) {
        layout.time = layout.end ? layout.end : layout.time;
        layout.time->role = Role::end;
        layout.start.reset();
        layout.end.reset();
    } else if (!layout.start) {
        throw MeasurementError(1, 0, "",
                               "no column of times (t, Zeit, time, start, end) in the header; "
                               "choose the columns with --columns");
    }
    return layout;
}

std::string describeLayout(const Layout& layout)
{
    std::string out;
    for (const auto* column : {&layout.start, &layout.end, &layout.time, &layout.counts})
        if (*column) {
            if (!out.empty())
                out += ", ";
            out += (*column)->header;
        }
    return out;
}

// Times are in minutes after the end of loading; those the layout has no column for stay 0. The
// value is still as written, a count or a rate, because a single row does not always know its
// interval's length.
struct Row {
    std::size_t line;
    double start = 0.0;
    double end = 0.0;
    double time = 0.0;
    double value = 0.0;
};

// Turns one line into a Row by the layout. It keeps references to the layout and the options, so
// both must outlive it.
class RowReader {
public:
    // A comma may be a decimal sign only where it does not separate the fields.
    RowReader(const Layout& layout, char separator, const MeasurementReadOptions& options)
        : layout_(layout), separator_(separator), decimalComma_(separator != ','), options_(options)
    {
    }

    Row read(const Line& line) const
    {
        const std::vector<std::string> fields = splitFields(line.text, separator_);
        Row row;
        row.line = line.number;
        if (layout_.start)
            row.start = timeOf(line, fields, *layout_.start);
        if (layout_.end)
            row.end = timeOf(line, fields, *layout_.end);
        if (layout_.time)
            row.time = timeOf(line, fields, *layout_.time);
        const std::string& text = field(line, fields, *layout_.counts);
        const auto value = parseNumber(text, decimalComma_);
        if (!value)
            fail(line, *layout_.counts, quotedText(text) + " is not a number");
        if (*value < 0.0)
            fail(line, *layout_.counts, quotedText(text) + " is negative; counts cannot be");
        // Rates may have fractions here; intervalsOf checks them once they have been turned into
        // counts.
        if (layout_.counts->role == Role::counts && *value != std::floor(*value))
            fail(line, *layout_.counts, quotedText(text) + " is not a whole number of counts");
        row.value = *value;
        return row;
    }

    [[noreturn]] static void fail(const Line& line, const Column& column, const std::string& message)
    {
        throw MeasurementError(line.number, column.index + 1, column.header, message);
    }

private:
    const std::string& field(const Line& line, const std::vector<std::string>& fields, const Column& column) const
    {
        // A line may be longer than the columns need, but not end before one that is wanted.
        if (column.index >= fields.size())
            throw MeasurementError(line.number, column.index + 1, column.header,
                                   "the line ends after " + std::to_string(fields.size()) +
                                       (fields.size() == 1 ? " field" : " fields"));
        return fields[column.index];
    }

    double timeOf(const Line& line, const std::vector<std::string>& fields, const Column& column) const
    {
        const std::string& text = field(line, fields, column);
        // Numbers are tried first and count from the end of loading in the column's unit. A
        // timestamp is absolute, so it needs the end of loading: one 1800 s after it becomes 30
        // min.
        if (const auto number = parseNumber(text, decimalComma_))
            return *number * column.minutesPerUnit;
        if (const auto stamp = parseTimestamp(text)) {
            if (!options_.loadingEndedSeconds)
                fail(line, column, quotedText(text) + " is a timestamp; give the end of loading with --loading-ended");
            return (*stamp - *options_.loadingEndedSeconds) / 60.0;
        }
        fail(line, column, quotedText(text) + " is neither a time nor a timestamp");
    }

    const Layout& layout_;
    char separator_;
    bool decimalComma_;
    const MeasurementReadOptions& options_;
};

std::string minutesText(double minutes)
{
    // Rounded to a millionth of a minute so that messages do not show the digits of binary
    // rounding.
    return shortestText(std::round(minutes * 1e6) / 1e6) + " min";
}

// Tolerance for times that should meet: a millionth of a minute.
constexpr double timeTolerance = 1e-6;

// Builds one interval per row, which must be in order of time. Gaps between intervals are allowed;
// overlaps, reversed intervals and starts before the end of loading are refused.
CountSeries intervalsOf(const std::vector<Row>& rows, const Layout& layout)
{
    CountSeries series;
    const std::size_t n = rows.size();
    // Two rows are the least that a single column of times can work with, as the length of the
    // interval at one end is borrowed from its neighbour.
    if (layout.time && n < 2)
        throw MeasurementError(rows.front().line, 0, "",
                               "one time gives no interval; with a single time column each time ends the "
                               "interval that began at the time before it");
    if (layout.start && !layout.end && n < 2)
        throw MeasurementError(rows.front().line, 0, "", "one start time gives no interval");
    for (std::size_t i = 0; i < n; ++i) {
        CountInterval interval;
        if (layout.start && layout.end) {
            interval.startMinutes = rows[i].start;
            interval.endMinutes = rows[i].end;
        } else if (layout.time) {
            interval.endMinutes = rows[i].time;
            // The first interval has no time before it and takes the length of the second: ends at
            // 10, 20, 30 give 0-10, 10-20, 20-30.
            interval.startMinutes = i > 0 ? rows[i - 1].time : rows[0].time - (rows[1].time - rows[0].time);
        } else {
            interval.startMinutes = rows[i].start;
            // Here the last interval lacks its end and takes the length of the one before: starts
            // at 0, 10, 20 give 20-30 as the last.
            interval.endMinutes = i + 1 < n ? rows[i + 1].start : rows[i].start + (rows[i].start - rows[i - 1].start);
        }
        const Line line{rows[i].line, {}};
        const Column& timeColumn = layout.time ? *layout.time : layout.end ? *layout.end : *layout.start;
        if (!(interval.endMinutes > interval.startMinutes))
            RowReader::fail(line, timeColumn,
                            "the interval from " + minutesText(interval.startMinutes) + " to " +
                                minutesText(interval.endMinutes) + " runs backwards or has no length");
        if (interval.startMinutes < -timeTolerance)
            RowReader::fail(line, timeColumn,
                            "the interval begins at " + minutesText(interval.startMinutes) +
                                ", before the end of loading");
        // Rows out of order are caught here as well, since a row from earlier would begin before
        // the previous end.
        if (!series.empty() && interval.startMinutes < series.back().endMinutes - timeTolerance)
            RowReader::fail(line, timeColumn,
                            "the interval from " + minutesText(interval.startMinutes) + " overlaps the one before, "
                                "which ends at " + minutesText(series.back().endMinutes));
        // A start that is negative only within the tolerance is moved to exactly 0, so that no
        // interval begins before the end of loading.
        interval.startMinutes = std::max(interval.startMinutes, 0.0);
        double counts = rows[i].value;
        if (layout.counts->role == Role::rate) {
            // 120 per minute over 0.5 min gives 60 counts. The product must be whole to within a
            // millionth, relative for larger counts, and is then rounded; 12.34 per minute over 10
            // min gives 123.4 and is refused.
            counts = rows[i].value * interval.minutes() / layout.counts->minutesPerUnit;
            const double whole = std::round(counts);
            if (std::fabs(counts - whole) > 1e-6 * std::max(1.0, whole))
                RowReader::fail(line, *layout.counts,
                                "the rate " + shortestText(rows[i].value) + " over " + minutesText(interval.minutes()) +
                                    " gives " + shortestText(counts) + " counts, not a whole number");
            counts = whole;
        }
        interval.counts = counts;
        series.push_back(interval);
    }
    return series;
}

} // namespace

std::vector<std::string> splitColumnChoice(std::string_view text)
{
    // Parts are trimmed and empty ones kept, so an empty text gives one empty part, not none.
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const auto comma = text.find(',', begin);
        parts.emplace_back(trimmed(text.substr(begin, comma - begin)));
        if (comma == std::string_view::npos)
            break;
        begin = comma + 1;
    }
    return parts;
}

Measurement readMeasurement(std::string_view text, const MeasurementReadOptions& options)
{
    // A UTF-8 byte order mark would otherwise stick to the first header and keep its name from
    // being recognised.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    std::vector<Line> lines;
    std::size_t number = 0;
    // The condition allows begin to equal the size, so text after the last line break is seen.
    // After a final line break that is one empty line, which is dropped as blank.
    for (std::size_t begin = 0; begin <= text.size();) {
        auto end = text.find('\n', begin);
        if (end == std::string_view::npos)
            end = text.size();
        ++number;
        const std::string_view line = text.substr(begin, end - begin);
        if (line.find('\0') != std::string_view::npos)
            throw MeasurementError(number, 0, "", "the line holds a NUL byte: this is no text file");
        const std::string_view content = trimmed(line);
        // Skipped lines have already been counted. A header line that itself starts with '#' is
        // taken for a comment.
        if (!content.empty() && content.front() != '#')
            lines.push_back({number, line});
        begin = end + 1;
    }
    if (lines.empty())
        throw MeasurementError(0, 0, "", "the file holds no header and no measurements");
    const Line& headerLine = lines.front();
    const char separator = separatorOf(headerLine.text);
    const std::vector<std::string> headers = splitFields(headerLine.text, separator);
    // Without this check, a file without a header would lose its first measurement to the header's
    // place. Commas count as decimal signs here, whatever the separator is.
    if (std::all_of(headers.begin(), headers.end(), [](const std::string& h) { return parseNumber(h, true).has_value(); }))
        throw MeasurementError(headerLine.number, 0, "",
                               "the first line holds numbers, not the names of the columns; add a header "
                               "such as \"t;Impulse\"");
    const Layout layout =
        options.columns.empty() ? layoutByNames(headers) : layoutByChoice(headers, options.columns);
    if (lines.size() < 2)
        throw MeasurementError(headerLine.number, 0, "", "the file has a header but no measurements");

    // The reader refers to the layout above, which stays alive until the rows are read.
    const RowReader reader(layout, separator, options);
    std::vector<Row> rows;
    rows.reserve(lines.size() - 1);
    for (std::size_t i = 1; i < lines.size(); ++i)
        rows.push_back(reader.read(lines[i]));
    return {intervalsOf(rows, layout), describeLayout(layout)};
}

namespace {

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar (H. Hinnant's algorithm).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February count to the year before, so that a year starts in March and the leap
    // day comes at its end.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 makes the division round down for
    // negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Months count from March as 0. For 1970-01-01 the year is 1969, era 4, yoe 369; January is
    // month 10, so doy is 306 and doe 135080. 4 * 146097 + 135080 - 719468 = 0, as it should be.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Reads a text from left to right. take and digits move on only if they succeed, so a caller can
// try another form at the same place.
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

private:
    std::string_view s_;
    std::size_t i_ = 0;
};

} // namespace

std::optional<double> parseTimestamp(std::string_view text)
{
    Scanner s(trimmed(text));
    std::optional<int> year, month, day;
    // Four digits and a hyphen mean year-month-day. Anything else is tried as day.month.year with
    // a new scanner from the start, which then replaces the first.
    if (const auto first = s.digits(4); first && s.take('-')) {
        year = first;
        month = s.digits(2);
        if (!month || !s.take('-'))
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
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    // A date alone is not enough: hours and minutes must follow, after a T or blanks.
    if (!s.take('T') && !s.take(' '))
        return std::nullopt;
    while (s.take(' ')) {
    }
    const auto hour = s.digits(2);
    if (!hour || !s.take(':'))
        return std::nullopt;
    const auto minute = s.digits(2);
    if (!minute || *hour > 24 || *minute > 59)
        return std::nullopt;
    double second = 0.0;
    if (s.take(':')) {
        const auto whole = s.digits(2);
        if (!whole || *whole > 60)
            return std::nullopt;
        second = *whole;
        // The fraction may follow a point or a comma, as 12:30:05.25 or 12:30:05,25.
        if (s.take('.') || s.take(','))
            second += s.fraction();
    }
    double offsetMinutes = 0.0;
    if (s.take('Z')) {
    } else if (s.peek() == '+' || s.peek() == '-') {
        const double sign = s.take('-') ? -1.0 : (s.take('+'), 1.0);
        const auto oh = s.digits(2);
        if (!oh)
            return std::nullopt;
        s.take(':');
        // The minutes of an offset may be left out: +02, +0230 and +02:30 are all accepted.
        const auto om = s.done() ? std::optional<int>(0) : s.digits(2);
        if (!om)
            return std::nullopt;
        offsetMinutes = sign * (*oh * 60 + *om);
    }
    // Any text left over makes the timestamp invalid.
    if (!s.done())
        return std::nullopt;
    const auto days = daysFromCivil(*year, static_cast<unsigned>(*month), static_cast<unsigned>(*day));
    // Clocks with a positive offset run ahead of UTC, so the offset is subtracted:
    // 1970-01-02T00:00+01:00 gives 86400 - 3600 = 82800. A time without an offset is taken as UTC,
    // so mixing stamps with and without one shifts them against each other.
    return static_cast<double>(days) * 86400.0 + *hour * 3600.0 + *minute * 60.0 + second - offsetMinutes * 60.0;
}

} // namespace velkora
