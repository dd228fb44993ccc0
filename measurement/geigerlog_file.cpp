/*
 * Reads a logging program's comma-separated text, whose comments may change the meaning of the
 * values partway through. readGeigerLog first settles the columns from a legend comment, the
 * user's choice or a default, and returns nothing if the first row has no timestamp there. The
 * comments then cut the text into segments, each with its mode and cycle, and the rows are checked
 * and assigned to them by line number. Only after that are the values converted in place, since a
 * segment without a named mode is judged by all its rows together.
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

bool isGeigerLogComment(std::string_view text)
{
    // Only the opening of the text is compared, without a word boundary, so "Headers" matches too,
    // but a word further in does not.
    const std::string f = folded(text);
    for (std::string_view word : {"header", "logging", "devices", "device", "origin", "logfile created",
                                  "now logging", "using device"})
        if (f.starts_with(word))
            return true;
    return false;
}

namespace {

// Under cps a value is one second's count written times 60, which readGeigerLog divides out again.
// Where the mode stays unknown, the segment's own rows decide it there.
enum class GeigerMode { unknown, cpm, cps };

// A segment of a log: the rows after a comment that names the cycle or the mode.
struct Segment {
    std::size_t line = 0; // the comment's line; 0 for rows before any
    GeigerMode mode = GeigerMode::unknown;
    // Above 0 and at most 86400 where set; where it is empty, the median step between the
    // segment's rows takes its place.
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
        // "cycle 0 s" and "cycle 90000 s" are kept as unread, so that a note can quote them. Where
        // no number follows the word at all, neither field is set.
        if (const auto seconds = parseDecimal(written, false); seconds && *seconds > 0 && *seconds <= 86400.0)
            segment.cycleSeconds = *seconds;
        else if (!written.empty())
            segment.unreadCycle = visibleText(written);
    }
    if (mode != std::string::npos) {
        std::size_t i = mode + 4;
        while (i < f.size() && (f[i] == ' ' || f[i] == ':' || f[i] == '\'' || f[i] == '"'))
            ++i;
        // Where the comment ends after "mode", i equals f.size(), for which substr still gives an
        // empty word, and the mode stays unknown.
        const std::string_view word = std::string_view(f).substr(i, 3);
        segment.mode = word == "cpm" ? GeigerMode::cpm : word == "cps" ? GeigerMode::cps : GeigerMode::unknown;
    }
    return segment;
}

std::string secondsText(double seconds) { return numberText(seconds) + " s"; }

struct GeigerColumns {
    std::vector<std::string> headers;
    // Both count from 0, while rules and messages count from 1. The headers have one entry per
    // field of the first row, blank where no legend was found.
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
            // A column named just "cpm" wins even over an earlier match: in "Index, Time, CPS,
            // CPM" the value is first 2, then 3. Otherwise the first name that starts with cpm or
            // cps is kept.
            if (f == "cpm" || (!value && (f.starts_with("cpm") || f.starts_with("cps"))))
                value = i;
        }
        if (time && value) {
            columns = {names, *time, *value, true};
            break;
        }
    }
    // Blank names keep the headers as long as the row, so that they can be indexed below; a column
    // can then still be chosen by its number.
    if (!columns.legend)
        columns.headers.assign(firstRow.size(), "");
    // A choice is the time column, then the value column. A wrong choice is an error, not a sign
    // of another format, so it throws before the rows are tested.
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
    // The two bounds come first because firstRow is indexed right after them. They also cover the
    // headers, which are of the same length: a row of two fields stops here, as the default value
    // column is 2.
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
            // A later comment replaces only what it names itself, so the cycle from one line and
            // the mode from another both survive.
            first.cycleSeconds = segment->cycleSeconds ? segment->cycleSeconds : first.cycleSeconds;
            first.unreadCycle = segment->unreadCycle.empty() ? first.unreadCycle : segment->unreadCycle;
            first.mode = segment->mode != GeigerMode::unknown ? segment->mode : first.mode;
        } else {
            // The mode carries over from the segment before, but the cycle does not: without one
            // of its own, the new segment falls back on the median step of its rows.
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
        // An empty cell is no error: the row stays, with its time but without a value.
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
    // Segments named after the last row end where they begin. Left at 0, such an end would lie
    // before its beginning and give a reversed range.
    for (std::size_t k = s + 1; k < segments.size(); ++k)
        out.ends[k] = out.rows.size();
    return out;
}

} // namespace

std::optional<LoggedRows> readGeigerLog(const std::vector<TextLine>& lines, const std::vector<TextLine>& comments,
                                        const MeasurementReadOptions& options)
{
    const std::vector<std::string> firstRow = splitFields(lines.front().text, ',');
    const auto found = geigerColumns(firstRow, comments, options);
    if (!found)
        return std::nullopt;
    const GeigerColumns& columns = *found;
    const std::string valueName = folded(trimmed(columns.headers[columns.value]));
    // A cps column already holds each second's counts, so it overrides whatever mode the comments
    // name. Without a legend the name is blank and the modes decide.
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
    // Only segments with rows count, so a text whose other segments are empty gets its note
    // without a line number.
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
            // The guess needs ten rows, a median step of exactly one second and no value off the
            // multiples; empty cells do not speak against it. Values 0, 60, 120 pass, a single 90
            // makes the segment cpm. It is not handed on: the next segment judges its own rows.
            mode = last - first >= 10 && median == 1.0 && multiples ? GeigerMode::cps : GeigerMode::cpm;
            guessed = mode == GeigerMode::cps;
        }
        // The segment's mode says what its values are: the rows are read in place.
        for (auto row = first; row != last; ++row) {
            if (secondsColumn) {
                row->minutes = 1.0 / 60.0;
            } else if (mode == GeigerMode::cps) {
                // Can only fail where a comment named the mode, as a guessed one has passed this
                // test for each row. 120 becomes 2 counts in 1/60 min; 90 would be one and a half
                // counts and is refused.
                if (row->value && std::fmod(*row->value, 60.0) != 0.0)
                    throw MeasurementError(row->line, rules.valueColumn, rules.valueHeader,
                                           say(Text::geigerNotSixtyTimes, {{"value", numberText(*row->value)}}));
                if (row->value)
                    row->value = *row->value / 60.0;
                row->minutes = 1.0 / 60.0;
            }
        }
        const std::size_t firstLine = first->line;
        // The order matters: the cycle is compared only for values per minute. Logged every 3 s,
        // two neighbouring values that each span a minute share 57 s of it.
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

    // Moved only now, since the loop above converted the rows through iterators into read.rows.
    logged.rows = std::move(read.rows);
    logged.stampTimes = true;
    logged.stampColumn = rules.timeColumn;
    logged.stampHeader = rules.timeHeader;
    // The index is copied because columns refers to a local of this function. The lines are held
    // by reference and must outlive the last call of timeText.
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

} // namespace velkora
