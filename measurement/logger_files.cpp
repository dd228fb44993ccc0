#include "measurement/logger_files.h"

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

namespace {

std::string_view afterHash(std::string_view comment)
{
    comment = trimmed(comment);
    if (!comment.empty() && comment.front() == '#')
        comment.remove_prefix(1);
    return trimmed(comment);
}

// --- GeigerLog

bool isGeigerLogComment(std::string_view text)
{
    const std::string f = folded(text);
    for (std::string_view word : {"header", "logging", "devices", "device", "origin", "logfile created",
                                  "now logging", "using device"})
        if (f.starts_with(word))
            return true;
    return false;
}

enum class GeigerMode { unknown, cpm, cps };

// A segment of a log: the rows after a comment that names the cycle or the mode.
struct Segment {
    std::size_t line = 0; // the comment's line; 0 for rows before any
    GeigerMode mode = GeigerMode::unknown;
    std::optional<double> cycleSeconds;
    std::string unreadCycle; // a cycle named as no number of seconds that a log can have, as written
};

// "cycle 3.0 sec", "cycle: 60 s", "cycle 1.0sec"; "mode 'CPM'", "mode: 'CPS'".
std::optional<Segment> segmentOf(const TextLine& comment)
{
    const std::string f = folded(afterHash(comment.text));
    const auto cycle = f.find("cycle");
    const auto mode = f.find("mode");
    if (cycle == std::string::npos && mode == std::string::npos)
        return std::nullopt;
    Segment segment;
    segment.line = comment.number;
    if (cycle != std::string::npos) {
        std::size_t i = cycle + 5;
        while (i < f.size() && (f[i] == ' ' || f[i] == ':'))
            ++i;
        // The whole number as written ("1e9" is not 1): a cycle of up to a day, or none.
        std::size_t j = i;
        while (j < f.size() && ((f[j] >= '0' && f[j] <= '9') || f[j] == '.' || f[j] == 'e' || f[j] == '+' ||
                                f[j] == '-'))
            ++j;
        const std::string_view written = std::string_view(f).substr(i, j - i);
        if (const auto seconds = parseDecimal(written, false); seconds && *seconds > 0 && *seconds <= 86400.0)
            segment.cycleSeconds = *seconds;
        else if (!written.empty())
            segment.unreadCycle = visibleText(written);
    }
    if (mode != std::string::npos) {
        std::size_t i = mode + 4;
        while (i < f.size() && (f[i] == ' ' || f[i] == ':' || f[i] == '\'' || f[i] == '"'))
            ++i;
        const std::string_view word = std::string_view(f).substr(i, 3);
        segment.mode = word == "cpm" ? GeigerMode::cpm : word == "cps" ? GeigerMode::cps : GeigerMode::unknown;
    }
    return segment;
}

std::string secondsText(double seconds) { return numberText(seconds) + " s"; }

struct GeigerColumns {
    std::vector<std::string> headers;
    std::size_t time = 1, value = 2;
    bool legend = false;
};

// The legend: the comment whose names fit the rows' fields, wherever it stands; else index, time, value.
std::optional<GeigerColumns> geigerColumns(const std::vector<std::string>& firstRow,
                                           const std::vector<TextLine>& comments,
                                           const MeasurementReadOptions& options)
{
    GeigerColumns columns;
    for (const TextLine& c : comments) {
        const std::vector<std::string> names = splitFields(afterHash(c.text), ',');
        if (names.size() != firstRow.size() || names.size() < 3)
            continue;
        std::optional<std::size_t> time, value;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const Column column = describeColumn(i, names[i]);
            if (!time && isTimeRole(column.role) && column.rank == 0)
                time = i;
            const std::string f = folded(trimmed(names[i]));
            if (f == "cpm" || (!value && (f.starts_with("cpm") || f.starts_with("cps"))))
                value = i;
        }
        if (time && value) {
            columns = {names, *time, *value, true};
            break;
        }
    }
    if (!columns.legend)
        columns.headers.assign(firstRow.size(), "");
    if (options.columns.size() == 2) {
        const auto time = columnOfChoice(options.columns[0], columns.headers);
        const auto value = columnOfChoice(options.columns[1], columns.headers);
        if (!time || !value)
            throw MeasurementError(0, 0, "", say(Text::geigerChoiceMissing));
        columns.time = *time;
        columns.value = *value;
    } else if (!options.columns.empty()) {
        throw MeasurementError(0, 0, "", say(Text::geigerChoiceShape));
    }
    if (columns.time >= firstRow.size() || columns.value >= firstRow.size() ||
        !parseTimestamp(firstRow[columns.time]))
        return std::nullopt; // no GeigerLog rows
    return columns;
}

// The segments that the comments name, the first for the rows before any;
// rows GeigerLog commented out with a warning are counted.
std::vector<Segment> segmentsOf(const std::vector<TextLine>& comments, std::size_t firstRowLine, std::size_t& warnings)
{
    std::vector<Segment> segments{Segment{}};
    for (const TextLine& c : comments) {
        const std::string_view text = afterHash(c.text);
        if (!text.empty() && text.front() >= '0' && text.front() <= '9') {
            ++warnings; // a row GeigerLog commented out with its warning
            continue;
        }
        const auto segment = segmentOf(c);
        if (!segment)
            continue;
        if (c.number < firstRowLine) {
            // The lines above the rows may name the cycle and the mode apart.
            Segment& first = segments.front();
            first.cycleSeconds = segment->cycleSeconds ? segment->cycleSeconds : first.cycleSeconds;
            first.unreadCycle = segment->unreadCycle.empty() ? first.unreadCycle : segment->unreadCycle;
            first.mode = segment->mode != GeigerMode::unknown ? segment->mode : first.mode;
        } else {
            segments.push_back(*segment);
            if (segments.back().mode == GeigerMode::unknown)
                segments.back().mode = segments[segments.size() - 2].mode;
        }
    }

    return segments;
}

// The rows, their timestamps and values checked, as the text holds them
// (before each segment's mode says what a value is), and where each segment's
// rows end. The segments follow each other in the text, so do their rows.
struct SegmentRows {
    std::vector<MeasuredRow> rows;
    std::vector<std::size_t> ends; // of each segment, an index into rows
};

SegmentRows rowsBySegment(const std::vector<TextLine>& lines, const GeigerColumns& columns,
                          const std::vector<Segment>& segments, const IntervalRules& rules)
{
    SegmentRows out;
    out.rows.reserve(lines.size()); // a long log: no doubling of its rows
    out.ends.assign(segments.size(), 0);
    std::size_t s = 0;
    for (const TextLine& line : lines) {
        while (s + 1 < segments.size() && segments[s + 1].line < line.number)
            out.ends[++s] = out.rows.size();
        const std::vector<std::string> fields = splitFields(line.text, ',');
        auto cell = [&](std::size_t index, const std::string& header) -> const std::string& {
            if (index >= fields.size())
                throw MeasurementError(line.number, index + 1, header,
                                       say(Text::readerLineEndsEarly, fields.size()));
            return fields[index];
        };
        const std::string& timeText = cell(columns.time, rules.timeHeader);
        const auto stamp = parseTimestamp(timeText);
        if (!stamp)
            throw MeasurementError(line.number, rules.timeColumn, rules.timeHeader,
                                   say(Text::geigerNoTimestamp, {{"value", quotedText(timeText)}}));
        const std::string& valueText = cell(columns.value, rules.valueHeader);
        std::optional<double> value;
        if (!isEmptyCell(valueText)) {
            value = parseDecimal(valueText, false);
            if (!value)
                throw MeasurementError(line.number, rules.valueColumn, rules.valueHeader,
                                       say(Text::readerNotANumber, {{"value", quotedText(valueText)}}));
            if (*value < 0.0)
                throw MeasurementError(line.number, rules.valueColumn, rules.valueHeader,
                                       say(Text::readerNegativeCounts, {{"value", quotedText(valueText)}}));
        }
        MeasuredRow row;
        row.line = static_cast<std::uint32_t>(line.number);
        row.start = *stamp;
        row.value = value;
        out.rows.push_back(row);
        out.ends[s] = out.rows.size();
    }
    for (std::size_t k = s + 1; k < segments.size(); ++k)
        out.ends[k] = out.rows.size();
    return out;
}

std::optional<LoggedRows> readGeigerLog(const std::vector<TextLine>& lines, const std::vector<TextLine>& comments,
                                        const MeasurementReadOptions& options)
{
    const std::vector<std::string> firstRow = splitFields(lines.front().text, ',');
    const auto found = geigerColumns(firstRow, comments, options);
    if (!found)
        return std::nullopt;
    const GeigerColumns& columns = *found;
    const std::string valueName = folded(trimmed(columns.headers[columns.value]));
    const bool secondsColumn = valueName.starts_with("cps");

    std::size_t warnings = 0;
    const std::vector<Segment> segments = segmentsOf(comments, lines.front().number, warnings);

    LoggedRows logged;
    logged.headerLine = columns.legend ? 0 : lines.front().number;
    logged.reading.separator = ',';
    logged.reading.program = "GeigerLog";
    logged.reading.headers = columns.headers;
    IntervalRules& rules = logged.rules;
    rules.times = TimeReading::spanBefore;
    rules.values = ValueReading::counts;
    rules.timeColumn = columns.time + 1;
    rules.timeHeader = columns.headers[columns.time];
    rules.valueColumn = columns.value + 1;
    rules.valueHeader = columns.headers[columns.value];

    SegmentRows read = rowsBySegment(lines, columns, segments, rules);
    std::vector<std::string>& notes = logged.reading.notes;
    const auto beginOf = [&](std::size_t k) { return k == 0 ? std::size_t{0} : read.ends[k - 1]; };
    std::size_t filled = 0;
    for (std::size_t k = 0; k < segments.size(); ++k)
        filled += beginOf(k) < read.ends[k] ? 1 : 0;
    const bool severalSegments = filled > 1;
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const auto first = read.rows.begin() + static_cast<std::ptrdiff_t>(beginOf(k));
        const auto last = read.rows.begin() + static_cast<std::ptrdiff_t>(read.ends[k]);
        if (first == last)
            continue;
        double median = 0.0;
        {
            std::vector<double> stamps;
            stamps.reserve(static_cast<std::size_t>(last - first));
            for (auto r = first; r != last; ++r)
                stamps.push_back(r->start);
            median = medianStep(stamps);
        }
        const double cycle = segments[k].cycleSeconds.value_or(median);
        GeigerMode mode = segments[k].mode;
        bool guessed = false;
        if (!secondsColumn && mode == GeigerMode::unknown) {
            // A one-second history whose every value is a multiple of 60 holds each second's count times 60.
            const bool multiples = std::all_of(first, last, [](const MeasuredRow& r) {
                return !r.value || std::fmod(*r.value, 60.0) == 0.0;
            });
            mode = last - first >= 10 && median == 1.0 && multiples ? GeigerMode::cps : GeigerMode::cpm;
            guessed = mode == GeigerMode::cps;
        }
        // The segment's mode says what its values are: the rows are read in place.
        for (auto row = first; row != last; ++row) {
            if (secondsColumn) {
                row->minutes = 1.0 / 60.0;
            } else if (mode == GeigerMode::cps) {
                if (row->value && std::fmod(*row->value, 60.0) != 0.0)
                    throw MeasurementError(row->line, rules.valueColumn, rules.valueHeader,
                                           say(Text::geigerNotSixtyTimes, {{"value", numberText(*row->value)}}));
                if (row->value)
                    row->value = *row->value / 60.0;
                row->minutes = 1.0 / 60.0;
            }
        }
        const std::size_t firstLine = first->line;
        const Text modeNote = secondsColumn              ? Text::noteGeigerCpsColumn
                              : mode == GeigerMode::cps ? (guessed ? Text::noteGeigerCpsModeFound : Text::noteGeigerCpsMode)
                              : cycle < 60.0            ? Text::noteGeigerCpmOverlapping
                                                        : Text::noteGeigerCpm;
        std::string note = say(modeNote, {{"cycle", secondsText(cycle)}});
        if (!segments[k].cycleSeconds && !segments[k].unreadCycle.empty())
            note = say(Text::noteGeigerCycleUnread, {{"given", segments[k].unreadCycle}, {"cycle", secondsText(cycle)}}) +
                   " " + note;
        notes.push_back(severalSegments
                            ? say(Text::noteSegment, {{"line", std::to_string(firstLine)}, {"note", note}})
                            : note);
    }
    if (warnings > 0)
        notes.push_back(say(Text::noteGeigerWarnings, warnings));
    if (!columns.legend)
        notes.push_back(say(Text::noteGeigerNoHeader, {{"time", std::to_string(columns.time + 1)},
                                                       {"value", std::to_string(columns.value + 1)}}));

    logged.rows = std::move(read.rows);
    logged.stampTimes = true;
    logged.stampColumn = rules.timeColumn;
    logged.stampHeader = rules.timeHeader;
    logged.timeText = [&lines, index = columns.time](const MeasuredRow& row) {
        return fieldOfLine(lines, row.line, index, ',');
    };
    logged.reading.columns.push_back({rules.timeColumn, rules.timeHeader, roleName(ColumnRole::time), say(Text::unitTimestamp)});
    logged.reading.columns.push_back({rules.valueColumn, rules.valueHeader, roleName(ColumnRole::counts), ""});
    const auto columnName = [](const std::string& header, std::size_t number) {
        return header.empty() ? say(Text::columnNumber, {{"column", std::to_string(number)}}) : header;
    };
    logged.columnsUsed =
        columnName(rules.timeHeader, rules.timeColumn) + ", " + columnName(rules.valueHeader, rules.valueColumn);
    return logged;
}

// --- Safecast bGeigie

bool isBGeigieSentence(std::string_view text)
{
    text = trimmed(text);
    return text.size() > 6 && text.substr(0, 2) == "$B" && text.substr(3, 3) == "RDD";
}

// The NMEA checksum: the XOR of the bytes between '$' and '*', in two hex digits.
bool checksumHolds(std::string_view sentence, std::string_view& body)
{
    const auto star = sentence.rfind('*');
    if (star == std::string_view::npos || star + 3 != sentence.size())
        return false;
    body = sentence.substr(1, star - 1);
    unsigned sum = 0;
    for (const char c : body)
        sum ^= static_cast<unsigned char>(c);
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    const int high = hex(sentence[star + 1]), low = hex(sentence[star + 2]);
    return high >= 0 && low >= 0 && static_cast<unsigned>(high * 16 + low) == sum;
}

LoggedRows readBGeigie(const std::vector<TextLine>& lines)
{
    LoggedRows logged;
    logged.reading.separator = ',';
    logged.reading.program = "Safecast bGeigie";
    logged.reading.headers = {say(Text::bgeigieHeaderSentence),    say(Text::bgeigieHeaderDevice),
                              say(Text::bgeigieHeaderTime),        "CPM",
                              say(Text::bgeigieHeaderFiveSeconds), say(Text::bgeigieHeaderTotal),
                              say(Text::bgeigieHeaderValid)};
    IntervalRules& rules = logged.rules;
    rules.times = TimeReading::spanBefore;
    rules.values = ValueReading::counts;
    rules.timeColumn = 3;
    rules.timeHeader = logged.reading.headers[2];
    rules.valueColumn = 5;
    rules.valueHeader = logged.reading.headers[4];
    std::size_t badSums = 0, firstBad = 0;
    for (const TextLine& line : lines) {
        const std::string_view sentence = trimmed(line.text);
        if (!isBGeigieSentence(sentence))
            throw MeasurementError(line.number, 1, "",
                                   say(Text::bgeigieNoSentence, {{"value", quotedText(sentence.substr(0, 40))}}));
        std::string_view body;
        if (!checksumHolds(sentence, body)) {
            firstBad = firstBad ? firstBad : line.number;
            ++badSums;
            continue;
        }
        const std::vector<std::string> fields = splitFields(body, ',');
        if (fields.size() < 7)
            throw MeasurementError(line.number, fields.size() + 1, "",
                                   say(Text::bgeigieSentenceShort, fields.size()));
        const auto stamp = parseTimestamp(fields[2]);
        if (!stamp)
            throw MeasurementError(line.number, 3, rules.timeHeader,
                                   say(Text::bgeigieNoTime, {{"value", quotedText(fields[2])}}));
        const auto counts = parseDecimal(fields[4], false);
        if (!counts || *counts < 0.0 || *counts != std::floor(*counts))
            throw MeasurementError(line.number, 5, rules.valueHeader,
                                   say(Text::bgeigieNoCounts, {{"value", quotedText(fields[4])}}));
        MeasuredRow row;
        row.line = static_cast<std::uint32_t>(line.number);
        row.start = *stamp;
        row.value = *counts;
        row.minutes = 5.0 / 60.0;
        logged.rows.push_back(row);
    }
    if (logged.rows.empty())
        throw MeasurementError(lines.front().number, 0, "", say(Text::bgeigieNoChecksum));
    std::vector<std::string>& notes = logged.reading.notes;
    notes.push_back(say(Text::noteBgeigieFiveSeconds));
    notes.push_back(say(Text::noteBgeigieUtc));
    if (badSums > 0)
        notes.push_back(say(Text::noteBgeigieBadSums, badSums, {{"line", std::to_string(firstBad)}}));
    logged.stampTimes = true;
    logged.stampColumn = 3;
    logged.stampHeader = rules.timeHeader;
    logged.timeText = [&lines](const MeasuredRow& row) { return fieldOfLine(lines, row.line, 2, ','); };
    logged.reading.columns.push_back({3, rules.timeHeader, roleName(ColumnRole::time), say(Text::unitTimestamp)});
    logged.reading.columns.push_back({5, rules.valueHeader, roleName(ColumnRole::counts), ""});
    logged.columnsUsed = rules.timeHeader + ", " + rules.valueHeader;
    return logged;
}

// --- Radiacode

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
    logged.reading.approximateCounts = true;
    IntervalRules& rules = logged.rules;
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
    if (points.size() > 1 && std::is_sorted(points.begin(), points.end(), later)) {
        std::reverse(points.begin(), points.end());
        notes.push_back(say(Text::noteRadiacodeNewestFirst));
    } else if (!std::is_sorted(points.begin(), points.end(), earlier)) {
        // A track appended to itself, or tracks joined: the points in time order, never a time counted twice.
        std::size_t stepsBack = 0;
        for (std::size_t i = 1; i < points.size(); ++i)
            stepsBack += points[i].stamp < points[i - 1].stamp ? 1 : 0;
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
    std::map<long long, MinuteSum> minutes;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double from = points[i - 1].stamp, to = points[i].stamp;
        if (!(to > from) || to - from > 60.0)
            continue; // a gap or a step back: that time is not covered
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
    logged.timeText = [](const MeasuredRow& row) { return timestampText(row.start); };
    logged.reading.columns.push_back({rules.timeColumn, rules.timeHeader, roleName(ColumnRole::time), say(Text::unitTimestamp)});
    logged.reading.columns.push_back({rules.valueColumn, rules.valueHeader, roleName(ColumnRole::rate), "1/s"});
    logged.columnsUsed = rules.timeHeader + ", " + rules.valueHeader;
    return logged;
}

} // namespace

std::optional<LoggedRows> readLoggerFile(const std::vector<TextLine>& lines, const std::vector<TextLine>& comments,
                                         const MeasurementReadOptions& options)
{
    if (isBGeigieSentence(lines.front().text))
        return readBGeigie(lines);
    if (auto track = readRadiacode(lines))
        return track;
    if (std::any_of(comments.begin(), comments.end(),
                    [](const TextLine& c) { return isGeigerLogComment(afterHash(c.text)); }))
        return readGeigerLog(lines, comments, options);
    return std::nullopt;
}

} // namespace velkora
