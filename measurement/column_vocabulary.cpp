/*
 * Turns a column's header text into a role, a unit and a factor to minutes by lookup in fixed
 * German and English word lists. describeColumn splits the header with nameAndUnit, takes the role
 * from the name through roleOfName and the factor from the unit through minutesPerTimeUnit or
 * rateUnit. The unit can still change the role: counts with a unit per time become a rate. The
 * lists are written in folded spelling and compared as whole strings, so text has to be folded
 * before it is looked up. An unknown name ends as the role none, an unknown unit of a time or a
 * rate in unknownUnit.
 */
#include "measurement/column_vocabulary.h"

#include "measurement/text_dialect.h"
#include "texts/texts.h"

#include <algorithm>
#include <utility>

namespace velkora {

namespace {

// Entries of these lists are lower case with umlauts written out ("zaehlrate"), as folded headers
// are; an entry in another spelling would not be found.
const char* const startNames[] = {"start", "beginn", "anfang", "von", "from", "startzeit", "start time", "t start"};
const char* const endNames[] = {"end", "ende", "bis", "to", "stop", "endzeit", "end time", "t end"};
// Each of elapsedNames stands here too: that list only sets a flag on a column that has a time
// role already.
const char* const timeNames[] = {"t",         "zeit",      "time",     "zeitpunkt", "zeitstempel", "date time",
                                 "datetime",  "datum",     "uhrzeit",  "messzeit",  "date",        "datum zeit",
                                 "timestamp", "zeit seit beladung", "elapsed time", "zeit seit start",
                                 "zeit seit beginn", "time since start", "time since loading", "elapsed",
                                 "laufzeit", "stoppuhr", "dauer", "vergangene zeit", "messdauer"};
// Times since a start: a stopwatch's "12:30" there is a duration.
const char* const elapsedNames[] = {"zeit seit beladung", "elapsed time", "zeit seit start", "zeit seit beginn",
                                    "time since start", "time since loading", "elapsed", "laufzeit", "stoppuhr",
                                    "vergangene zeit"};
// A name here gives no role by itself. "clock time" becomes a time through its last word in
// describeColumn and gets the flag from this list.
const char* const clockNames[] = {"uhrzeit", "clock", "clock time", "time of day", "tageszeit"};
// Formats of a written duration, not units with a factor, so minutesPerTimeUnit does not know
// them.
const char* const elapsedUnits[] = {"mm:ss", "m:ss", "min:s", "min:sek", "h:mm:ss", "hh:mm:ss", "std:min:s"};
// Logger's seconds since 1970 beside a readable time: taken only where nothing else names the time.
const char* const secondaryTimeNames[] = {"timestamp"};
const char* const countNames[] = {"impulse",    "counts",     "n",      "count",      "anzahl",       "zaehlung",
                                  "zaehlungen", "ereignisse", "events", "impulszahl", "zaehlimpulse", "pulses",
                                  "impulse im intervall", "counts per interval"};
// A new name that means counts per second must also be named at the end of describeColumn, or it
// is taken as per minute.
const char* const rateNames[] = {"cpm",       "zaehlrate",  "rate",              "count rate",
                                 "countrate", "impulsrate", "counts per minute", "impulse pro minute",
                                 "cps",       "counts per second"};
const char* const liveTimeNames[] = {"live", "live time", "livetime", "lebenszeit", "live zeit"};
// "total count" is found here as a whole before describeColumn would look at its last word, which
// alone would mean counts per interval.
const char* const cumulativeNames[] = {"zaehlerstand", "stand",         "reading",      "counter reading",
                                       "pulse count",  "total count",   "total counts", "gesamtimpulse",
                                       "summe",        "kumuliert",     "cumulative",   "cumulative counts",
                                       "impulse gesamt", "impulssumme", "zaehlerstaende"};

template <std::size_t N>
bool among(const std::string& name, const char* const (&names)[N])
{
    return std::any_of(std::begin(names), std::end(names), [&](const char* n) { return name == n; });
}

// The first list that holds the name decides. No name stands in two lists now; if one did, the
// order of these tests would matter. The role secondCount does not come from here but from
// describeColumn.
ColumnRole roleOfName(const std::string& name)
{
    if (among(name, startNames))
        return ColumnRole::start;
    if (among(name, endNames))
        return ColumnRole::end;
    if (among(name, timeNames))
        return ColumnRole::time;
    if (among(name, countNames))
        return ColumnRole::counts;
    if (among(name, rateNames))
        return ColumnRole::rate;
    if (among(name, cumulativeNames))
        return ColumnRole::cumulative;
    if (among(name, liveTimeNames))
        return ColumnRole::liveTime;
    return ColumnRole::none;
}

// "1/min", "/min", "min^-1", "pro minute", "cpm" and the like: minutes per unit of the rate's time.
std::optional<double> rateUnit(const std::string& unit)
{
    // The unit must be folded already. "1/min" leaves "min" and gives 1, "1/s" leaves "s" and
    // gives 1/60. Once a prefix or suffix fits, its remainder decides: "1/foo" gives none.
    std::string u = unit;
    for (const char* prefix : {"1/", "/", "pro ", "per ", "je "})
        if (u.rfind(prefix, 0) == 0) {
            u = u.substr(std::string_view(prefix).size());
            return minutesPerTimeUnit(u);
        }
    // The longer suffix goes first: with "-1" first, "min^-1" would leave "min^", which is no
    // unit.
    for (const char* suffix : {"^-1", "-1"})
        if (u.size() > std::string_view(suffix).size() && u.ends_with(suffix)) {
            u = u.substr(0, u.size() - std::string_view(suffix).size());
            return minutesPerTimeUnit(u);
        }
    if (u == "cpm")
        return 1.0;
    if (u == "cps" || u == "bq")
        return 1.0 / 60.0;
    // "Imp/s", "counts/min", "Impulse pro Minute": counts per a unit of time.
    for (const char* mark : {"/", " pro ", " per ", " je "})
        if (const auto at = u.rfind(mark); at != std::string::npos && at > 0)
            return minutesPerTimeUnit(u.substr(at + std::string_view(mark).size()));
    return std::nullopt;
}

// The name and unit of a header text: "Zeit (s)", "t in min", "t/s", "start_minutes".
std::pair<std::string, std::string> nameAndUnit(const std::string& header)
{
    // A name set as a formula ("$t~[s]$", "$n_1$") is the name it shows.
    std::string plain;
    // Dollar signs are dropped, and "~" and the backslash spacings become spaces, so "$t~[s]$"
    // turns into "t [s]" and is then split into "t" and "s".
    for (std::size_t i = 0; i < header.size(); ++i) {
        const char c = header[i];
        if (c == '$')
            continue;
        if (c == '\\' && i + 1 < header.size() && (header[i + 1] == ',' || header[i + 1] == ' ')) {
            plain += ' ';
            ++i;
            continue;
        }
        plain += c == '~' ? ' ' : c;
    }
    std::string h = folded(trimmed(plain));
    // The first opening and the last closing bracket enclose the unit; text after the closing one
    // is dropped.
    for (const auto& [open, close] : {std::pair{'(', ')'}, std::pair{'[', ']'}, std::pair{'{', '}'}}) {
        const auto o = h.find(open);
        const auto c = h.rfind(close);
        // Without c > o a text like ")s(" would make the length c - o - 1 wrap around.
        if (o != std::string::npos && c != std::string::npos && c > o)
            return {std::string(trimmed(h.substr(0, o))), std::string(trimmed(h.substr(o + 1, c - o - 1)))};
    }
    if (const auto in = h.find(" in "); in != std::string::npos)
        return {std::string(trimmed(h.substr(0, in))), std::string(trimmed(h.substr(in + 4)))};
    if (roleOfName(h) != ColumnRole::none)
        return {h, ""};
    // The slash stays with the unit: "t/s" gives "t" and "/s", by which describeColumn tells it
    // from a unit in brackets. A header that begins with a slash is not split here.
    if (const auto slash = h.find('/'); slash != std::string::npos && slash > 0)
        return {std::string(trimmed(h.substr(0, slash))), std::string(trimmed(h.substr(slash)))};
    // Only the last underscore parts name and unit, the others become spaces: "live_time_s" gives
    // "live time" and "s".
    if (const auto underscore = h.rfind('_'); underscore != std::string::npos && underscore > 0) {
        std::string name = h.substr(0, underscore);
        std::replace(name.begin(), name.end(), '_', ' ');
        return {name, h.substr(underscore + 1)};
    }
    return {h, ""};
}

// Expects the name after nameAndUnit has taken the unit off: "#12(CPS)" arrives as "#12".
bool isSecondOfMinute(const std::string& name)
{
    // "#1" to "#60"
    if (name.size() < 2 || name.size() > 3 || name[0] != '#')
        return false;
    return std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

} // namespace

// Times are multiplied by the result: 90 s times 1/60 is 1.5 min. The text is trimmed here but not
// folded, so callers pass it in lower case.
std::optional<double> minutesPerTimeUnit(const std::string& unit)
{
    // "in s", "Sek.", "min.": the unit itself.
    std::string u(trimmed(unit));
    if (u.starts_with("in "))
        u = std::string(trimmed(std::string_view(u).substr(3)));
    // One full stop goes, as in "sek."; a unit that is only a full stop stays as it is and is not
    // found.
    if (u.size() > 1 && u.back() == '.')
        u.pop_back();
    static const char* const milliseconds[] = {"ms", "msec", "millisekunden", "millisekunde", "milliseconds",
                                               "millisecond"};
    static const char* const seconds[] = {"s", "sec", "secs", "sek", "sekunden", "seconds", "second", "sekunde"};
    static const char* const minutes[] = {"min", "mins", "minuten", "minutes", "minute", "m"};
    static const char* const hours[] = {"h", "std", "stunden", "hours", "hour", "stunde", "hr", "hrs"};
    if (among(u, milliseconds))
        return 1.0 / 60000.0;
    if (among(u, seconds))
        return 1.0 / 60.0;
    if (among(u, minutes))
        return 1.0;
    if (among(u, hours))
        return 60.0;
    return std::nullopt;
}

// Live time is left out: it is a length of time, not a place on the time axis. describeColumn
// names it separately where its unit is read like a time's.
bool isTimeRole(ColumnRole role)
{
    return role == ColumnRole::start || role == ColumnRole::end || role == ColumnRole::time;
}

std::string roleName(ColumnRole role)
{
    switch (role) {
    case ColumnRole::start: return say(Text::roleStart);
    case ColumnRole::end: return say(Text::roleEnd);
    case ColumnRole::time: return say(Text::roleTime);
    case ColumnRole::counts: return say(Text::roleCounts);
    case ColumnRole::rate: return say(Text::roleRate);
    case ColumnRole::cumulative: return say(Text::roleCumulative);
    case ColumnRole::secondCount: return say(Text::roleSecondCount);
    case ColumnRole::liveTime: return say(Text::roleLiveTime);
    case ColumnRole::none: break;
    }
    return "";
}

Column describeColumn(std::size_t index, const std::string& header)
{
    Column column;
    column.index = index;
    column.header = header;
    auto [name, unit] = nameAndUnit(header);
    // Has to come before the lookup by name, since no list holds "#12" and the column would end
    // without a role.
    if (isSecondOfMinute(name) && (unit == "cps" || unit.empty())) {
        column.role = ColumnRole::secondCount;
        return column;
    }
    if (among(name, secondaryTimeNames))
        column.rank = 1;
    // Only a known unit of time after the slash is settled here; anything else falls through to
    // the general rules below.
    if (!unit.empty() && unit.front() == '/') {
        // "t/s" names a time in seconds; "Impulse/min" a rate.
        if (const auto perUnit = minutesPerTimeUnit(unit.substr(1))) {
            // "Impulse/min" is counts by its name and becomes a rate with factor 1; "t/s" stays a
            // time with factor 1/60.
            const ColumnRole role = roleOfName(name);
            column.role = role == ColumnRole::counts ? ColumnRole::rate : role;
            column.minutesPerUnit = *perUnit;
            column.unit = unit;
            return column;
        }
    }
    column.role = roleOfName(name);
    if (column.role == ColumnRole::none && name.size() > 1) {
        // "Zeit in s" with a noun before the unit, "Anzahl der Impulse": the last word may say it.
        const auto space = name.rfind(' ');
        if (space != std::string::npos)
            column.role = roleOfName(name.substr(space + 1));
    }
    if (isTimeRole(column.role) || column.role == ColumnRole::liveTime) {
        // Both flags go by the whole name, even where the role came from its last word.
        column.elapsed = among(name, elapsedNames);
        column.clockTime = among(name, clockNames);
        // With "Zeit (mm:ss)" the factor stays 1, as the format itself says what the digits mean.
        if (isTimeRole(column.role) && among(std::string(folded(unit)), elapsedUnits)) {
            column.elapsed = true;
            column.unit = unit;
        } else if (const auto perUnit = minutesPerTimeUnit(unit)) {
            column.minutesPerUnit = *perUnit;
            column.unit = unit;
        } else if (!unit.empty()) {
            column.unknownUnit = unit; // minutes would be a guess
        }
    } else if (column.role == ColumnRole::counts || column.role == ColumnRole::rate) {
        // "Counts (1/min)" is a rate whatever its name says. Counts with a unit that is not per
        // time, such as "Imp", stay counts and the unit is ignored.
        if (const auto perUnit = rateUnit(unit)) {
            column.role = ColumnRole::rate;
            column.minutesPerUnit = *perUnit;
            column.unit = unit;
        } else if (column.role == ColumnRole::rate && !unit.empty()) {
            column.unknownUnit = unit; // per minute would be a guess
        } else if (column.role == ColumnRole::rate) {
            // A rate named without its unit: cpm per minute, cps per second.
            column.minutesPerUnit = name == "cps" || name == "counts per second" ? 1.0 / 60.0 : 1.0;
            column.unit = name == "cps" || name == "counts per second" ? "1/s" : "1/min";
        }
    }
    return column;
}

std::optional<std::size_t> columnOfChoice(const std::string& choice, const std::vector<std::string>& headers)
{
    const std::string wanted = folded(trimmed(choice));
    // Digits alone are a position from 1, so "3" gives index 2, while "0" or a number beyond the
    // last column gives none. The limit of five digits keeps stoul within range; longer digits are
    // compared as a header text.
    if (!wanted.empty() && wanted.find_first_not_of("0123456789") == std::string::npos && wanted.size() < 6) {
        const std::size_t number = std::stoul(wanted);
        if (number < 1 || number > headers.size())
            return std::nullopt;
        return number - 1;
    }
    // Where two headers fold to the same text, the first is taken.
    for (std::size_t i = 0; i < headers.size(); ++i)
        if (folded(trimmed(headers[i])) == wanted)
            return i;
    return std::nullopt;
}

} // namespace velkora
