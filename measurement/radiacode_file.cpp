/*
 * Turns a track of count rates, one per point in time, into a row of counts for each clock minute
 * that the points cover fully. The first two lines decide whether the text has this format; past
 * them, a bad line throws instead of returning nothing. Points are put in ascending time order and
 * rid of repeated times before the summing, which takes each point's span from the one before it.
 * The rows leave with times in seconds since 1970, and countRows later picks a session and counts
 * them from the end of loading.
 */
#include "measurement/logger_formats.h"

#include "measurement/column_vocabulary.h"
#include "measurement/measurement_error.h"
#include "measurement/timestamps.h"
#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace velkora {

std::optional<LoggedRows> readRadiacode(const std::vector<TextLine>& lines)
{
    if (lines.size() < 2 || !trimmed(lines[0].text).starts_with("Track:"))
        return std::nullopt;
    const std::vector<std::string> headers = splitFields(lines[1].text, '\t');
    std::optional<std::size_t> time, rate;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const std::string f = folded(trimmed(headers[i]));
        if (f == "time")
            time = i;
        else if (f == "countrate")
            rate = i;
    }
    if (!time || !rate)
        return std::nullopt;
    LoggedRows logged;
    logged.headerLine = lines[1].number;
    logged.reading.separator = '\t';
    logged.reading.program = "Radiacode";
    logged.reading.headers = headers;
    // The counts are worked out as rate times seconds, not read from the file as pulses.
    logged.reading.approximateCounts = true;
    IntervalRules& rules = logged.rules;
    // Each row stands for the minute that begins at its time. sessionsOf also takes such rows as
    // counting their own span, so a step of more than 600 s and more than five median steps starts
    // a new session.
    rules.times = TimeReading::minuteFrom;
    rules.values = ValueReading::counts;
    rules.timeColumn = *time + 1;
    rules.timeHeader = headers[*time];
    rules.valueColumn = *rate + 1;
    rules.valueHeader = headers[*rate];

    struct Point {
        std::size_t line;
        double stamp, perSecond;
    };
    std::vector<Point> points;
    bool commaSeen = false;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::vector<std::string> fields = splitFields(lines[i].text, '\t');
        const std::size_t number = lines[i].number;
        if (*time >= fields.size() || *rate >= fields.size())
            throw MeasurementError(number, std::max(*time, *rate) + 1, "",
                                   say(Text::radiacodeLineShort, fields.size()));
        const auto stamp = parseTimestamp(fields[*time]);
        if (!stamp)
            throw MeasurementError(number, rules.timeColumn, rules.timeHeader,
                                   say(Text::radiacodeNoTime, {{"value", quotedText(fields[*time])}}));
        const auto perSecond = parseDecimal(fields[*rate], true);
        if (!perSecond || *perSecond < 0.0)
            throw MeasurementError(number, rules.valueColumn, rules.valueHeader,
                                   say(Text::radiacodeNoRate, {{"value", quotedText(fields[*rate])}}));
        commaSeen = commaSeen || fields[*rate].find(',') != std::string::npos;
        points.push_back({number, *stamp, *perSecond});
    }
    if (points.empty())
        throw MeasurementError(lines[1].number, 0, "", say(Text::readerHeaderWithoutRows));
    std::vector<std::string>& notes = logged.reading.notes;
    const auto later = [](const Point& a, const Point& b) { return a.stamp > b.stamp; };
    const auto earlier = [](const Point& a, const Point& b) { return a.stamp < b.stamp; };
    // A single point counts as sorted both ways, so the size test keeps it from being noted as
    // newest first.
    if (points.size() > 1 && std::is_sorted(points.begin(), points.end(), later)) {
        std::reverse(points.begin(), points.end());
        notes.push_back(say(Text::noteRadiacodeNewestFirst));
    } else if (!std::is_sorted(points.begin(), points.end(), earlier)) {
        // A track appended to itself, or tracks joined: the points in time order, never a time counted twice.
        std::size_t stepsBack = 0;
        for (std::size_t i = 1; i < points.size(); ++i)
            stepsBack += points[i].stamp < points[i - 1].stamp ? 1 : 0;
        // Stable, so that of equal times the point standing first in the file stays first and is
        // the one kept.
        std::stable_sort(points.begin(), points.end(), earlier);
        notes.push_back(say(Text::noteRowsSorted, {{"steps", std::to_string(stepsBack)}}));
    }
    // A point at the time of the one before is a copy: the first is kept, and one that says another rate is said.
    leaveOutRepeatedStamps(points, [](const Point& p) { return p.stamp; }, [](const Point& p) { return p.perSecond; },
                           notes);
    // Each point's rate over the time since the point before, summed over whole clock minutes.
    struct MinuteSum {
        double counts = 0.0, seconds = 0.0;
        std::size_t line = 0;
    };
    // The key is the number of whole minutes since 1970. The map's ascending order hands the rows
    // on in time order.
    std::map<long long, MinuteSum> minutes;
    // The first point gives only a start time: the span its rate belongs to is unknown, so that
    // rate is not used.
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double from = points[i - 1].stamp, to = points[i].stamp;
        if (!(to > from) || to - from > 60.0)
            continue; // a gap or a step back: that time is not covered
        // A span that crosses a minute's border is split there. From 12:00:50 to 12:01:20 at 2
        // counts per second, minute 12:00 gets 10 s and 20 counts, minute 12:01 gets 20 s and 40
        // counts.
        for (double t = from; t < to;) {
            const auto minute = static_cast<long long>(std::floor(t / 60.0));
            const double until = std::min(to, static_cast<double>(minute + 1) * 60.0);
            MinuteSum& sum = minutes[minute];
            sum.counts += points[i].perSecond * (until - t);
            sum.seconds += until - t;
            sum.line = points[i].line;
            t = until;
        }
    }
    std::size_t partial = 0;
    for (const auto& [minute, sum] : minutes) {
        // A minute covered for 50 s is left out rather than scaled up to 60. The tolerance only
        // absorbs the rounding of added fractions of seconds.
        if (std::fabs(sum.seconds - 60.0) > 1e-6) {
            ++partial;
            continue;
        }
        MeasuredRow row;
        row.line = static_cast<std::uint32_t>(sum.line);
        row.start = static_cast<double>(minute) * 60.0;
        row.value = std::round(sum.counts);
        logged.rows.push_back(row);
    }
    if (logged.rows.empty())
        throw MeasurementError(lines[1].number, 0, "", say(Text::radiacodeNoMinute));
    logged.reading.decimalComma = commaSeen;
    notes.push_back(say(Text::noteRadiacodeSmoothed, {{"column", rules.valueHeader}}));
    if (partial > 0)
        notes.push_back(say(Text::noteRadiacodePartialMinutes, partial));
    logged.stampTimes = true;
    logged.stampColumn = rules.timeColumn;
    logged.stampHeader = rules.timeHeader;
    // A row sums several points and has no time field of its own, so messages show the start of
    // its minute.
    logged.timeText = [](const MeasuredRow& row) { return timestampText(row.start); };
    logged.reading.columns.push_back({rules.timeColumn, rules.timeHeader, roleName(ColumnRole::time), say(Text::unitTimestamp)});
    logged.reading.columns.push_back({rules.valueColumn, rules.valueHeader, roleName(ColumnRole::rate), "1/s"});
    logged.columnsUsed = rules.timeHeader + ", " + rules.valueHeader;
    return logged;
}

} // namespace velkora
