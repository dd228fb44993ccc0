/*
 * Turns the lines of a measurement table, whose columns have already been recognised, into rows of
 * numbers and the rules for making intervals of them. readTableRows runs three steps whose order
 * matters: the cells are read from top to bottom, because a time column remembers its kind of time
 * and its last clock time from row to row; then the meaning of the times and values is chosen from
 * the layout and from what the cells turned out to be; last, the columns are named by that choice.
 * A cell that cannot be read ends the whole reading with a MeasurementError that names its line
 * and column.
 */
#include "measurement/table_cells.h"

#include "measurement/measurement_intervals.h"
#include "measurement/timestamps.h"
#include "runtime/decimal_text.h"
#include "runtime/utf8_text.h"
#include "runtime/visible_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace velkora {

namespace {

// The first time that holds a count is 0: the times can only be starts.
bool beginsAtZero(const std::vector<MeasuredRow>& rows)
{
    // Rows without a count are passed over: after "0;" and "1;312" the first time that matters is
    // 1, so the times are not taken for starts. Without a single count the answer is false.
    const auto first = std::find_if(rows.begin(), rows.end(), [](const MeasuredRow& r) { return r.value.has_value(); });
    return first != rows.end() && std::fabs(first->start) <= 1e-9;
}

// One time column's cells in minutes after the end of loading: numbers in the
// column's unit, timestamps or clock times counted from the end of loading.
class TimeCells {
public:
    // A unit given in the options goes before the one found in the column's header.
    TimeCells(const Column& column, const MeasurementReadOptions& options, bool decimalComma)
        : column_(column), options_(options), decimalComma_(decimalComma),
          minutesPerUnit_(options.timeUnitMinutes.value_or(column.minutesPerUnit))
    {
    }

    // Must be called once per row, in the file's order, since a clock time is placed by the one
    // before it. The forms are tried from the plainest on: number, stopwatch, timestamp, time of
    // day. The result is in minutes after the end of loading, except for timestamps.
    double read(std::size_t line, const std::string& given)
    {
        // Under a clock time's name, "10.31" is how a spreadsheet writes 10:31.
        const std::string text = column_.clockTime ? clockWithColon(given) : given;
        if (const auto number = parseDecimal(text, decimalComma_)) {
            // A bare number is worthless while its unit is unknown. The error carries the need for
            // a time unit, and timeUnitMinutes in the options settles it on another reading.
            if (!column_.unknownUnit.empty() && !options_.timeUnitMinutes)
                throw MeasurementError(line, column_.index + 1, column_.header,
                                       say(Text::readerUnknownTimeUnit, {{"unit", quotedText(column_.unknownUnit)}}),
                                       MeasurementNeed::timeUnit);
            mixed(line, text, Kind::number);
            return *number * minutesPerUnit_;
        }
        // Has to stand before the time of day below, which would take "12:30" for half past
        // twelve; here it is 750 s, so 12.5 minutes.
        if (column_.elapsed && text.find(':') != std::string::npos) {
            // A stopwatch's minutes and seconds since the start, as a number of minutes would be.
            const auto seconds = parseElapsedTime(text);
            if (!seconds)
                throw MeasurementError(line, column_.index + 1, column_.header,
                                       say(Text::readerNoStopwatchTime, {{"value", quotedText(text)}}));
            // Counted as a number, so that "0.5" and "1:30" may stand in the same column.
            mixed(line, text, Kind::number);
            stopwatch_ = true;
            return *seconds / 60.0;
        }
        if (const auto stamp = parseTimestamp(text)) {
            // Counted from the end of loading once the session is known.
            mixed(line, text, Kind::timestamp);
            // In seconds since 1970, where the other branches return minutes: stamps() has to be
            // asked before the value is used.
            return *stamp;
        }
        if (const auto clock = parseTimeOfDay(text)) {
            const LoadingEnd end = needEnd(line, text);
            // The end of loading may be a bare time of day or a full date and time; of the latter
            // only the seconds since midnight are compared.
            const double endClock = end.timeOfDay ? end.seconds : std::fmod(end.seconds, secondsPerDay);
            if (!lastClock_) {
                // A first time more than half a day before the end of loading belongs to the next
                // day. With the end at 23:50 (85800 s), 00:10 (600 s) gets 86400 added and becomes
                // (87000 - 85800) / 60 = 20 minutes. A time shortly before the end stays on the
                // same day and comes out negative.
                dayOffset_ = *clock - endClock < -secondsPerDay / 2 ? secondsPerDay : 0.0;
            } else if (*clock + dayOffset_ < *lastClock_ - secondsPerDay / 2) {
                // Only a fall of more than half a day is a midnight: 23:59 followed by 00:01 adds
                // a day, while 10:31 followed by 10:30 stays a step back.
                dayOffset_ += secondsPerDay; // past midnight
                crossedMidnight_ = true;
            }
            crossedMidnight_ = crossedMidnight_ || dayOffset_ > 0.0;
            lastClock_ = *clock + dayOffset_;
            mixed(line, text, Kind::clock);
            return (*clock + dayOffset_ - endClock) / 60.0;
        }
        throw MeasurementError(line, column_.index + 1, column_.header,
                               say(Text::readerNoTime, {{"value", quotedText(text)}}));
    }

    // "min", "s", "Zeitstempel", "Uhrzeit".
    std::string unit() const
    {
        switch (kind_) {
        case Kind::timestamp: return say(Text::unitTimestamp);
        case Kind::clock: return say(Text::unitClockTime);
        default: break;
        }
        // Stopwatch cells have the kind number, so they are told apart here, before the units; one
        // such cell names the unit of the whole column.
        if (stopwatch_)
            return "min:s";
        // Compared exactly: a unit of seconds has to be computed as 1.0 / 60.0, since a rounded
        // 0.0167 would fall through to the last line.
        if (minutesPerUnit_ == 1.0 / 60.0)
            return "s";
        if (minutesPerUnit_ == 60.0)
            return "h";
        if (minutesPerUnit_ == 1.0)
            return "min";
        return numberText(minutesPerUnit_) + " min";
    }
    bool crossedMidnight() const { return crossedMidnight_; }
    bool clockTimes() const { return kind_ == Kind::clock; }
    // The cells are timestamps, returned as seconds since 1970.
    bool stamps() const { return kind_ == Kind::timestamp; }

private:
    enum class Kind { none, number, timestamp, clock };

    // "10.31" or "9.05" as "10:31"; anything else as it stands.
    static std::string clockWithColon(const std::string& text)
    {
        const std::string_view t = trimmed(text);
        const std::size_t point = t.find('.');
        const auto digits = [](std::string_view d) {
            return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
        };
        // One or two digits, a point and two digits from 00 to 59. "10.75" and "10.5" stay as they
        // are and go on to be read as numbers.
        if (point == std::string_view::npos || point == 0 || point > 2 || t.size() != point + 3 ||
            !digits(t.substr(0, point)) || !digits(t.substr(point + 1)) || t[point + 1] > '5')
            return text;
        return std::string(t.substr(0, point)) + ":" + std::string(t.substr(point + 1));
    }

    // One kind of time in a column: a number among timestamps would be counted from another origin.
    void mixed(std::size_t line, const std::string& text, Kind kind)
    {
        // The first cell read sets the column's kind, and each later one has to agree with it.
        if (kind_ != Kind::none && kind_ != kind)
            throw MeasurementError(line, column_.index + 1, column_.header,
                                   say(Text::readerMixedKinds, {{"value", quotedText(text)},
                                                                 {"kind", say(kindName(kind))},
                                                                 {"first", say(firstKindName(kind_))}}));
        kind_ = kind;
    }
    static Text kindName(Kind kind)
    {
        return kind == Kind::timestamp ? Text::kindTimestamp : kind == Kind::clock ? Text::kindClock : Text::kindNumber;
    }
    static Text firstKindName(Kind kind)
    {
        return kind == Kind::timestamp ? Text::kindTimestampFirst
               : kind == Kind::clock   ? Text::kindClockFirst
                                       : Text::kindNumberFirst;
    }

    // Asked for by clock times alone, so a table of numbers or timestamps can be read without a
    // known end of loading.
    LoadingEnd needEnd(std::size_t line, const std::string& cell) const
    {
        if (!options_.loadingEnded)
            throw MeasurementError(line, column_.index + 1, column_.header,
                                   say(Text::readerClockNeedsEnd, {{"value", quotedText(cell)}}),
                                   MeasurementNeed::loadingEnd);
        return *options_.loadingEnded;
    }

    // Both are references, and the object is handed back from readCells: they must point into the
    // caller's layout and options, not at a local copy.
    const Column& column_;
    const MeasurementReadOptions& options_;
    bool decimalComma_;
    bool stopwatch_ = false; // "12:30" read as minutes and seconds since the start
    double minutesPerUnit_;
    Kind kind_ = Kind::none;
    // Holds the day offset too, so it runs on past 86400 after midnight and has to be compared
    // with the next time plus offset.
    std::optional<double> lastClock_;
    double dayOffset_ = 0.0;
    bool crossedMidnight_ = false;
};

const std::string& fieldOf(std::size_t line, const std::vector<std::string>& fields, const Column& column)
{
    // For columns a row cannot do without. The message counts columns from 1, the index from 0.
    // The result refers into fields and lives no longer than they do.
    if (column.index >= fields.size())
        throw MeasurementError(line, column.index + 1, column.header,
                               say(Text::readerLineEndsEarly, fields.size()));
    return fields[column.index];
}

// A count, a rate or a reading; none for an empty cell. A count in groups of
// three digits is a thousands mark where the file cannot mean it as its
// decimal mark ("1.000" beside ';', "1,000" quoted beside ','); where it can,
// it is refused, never read as 1.
std::optional<double> valueOf(std::size_t line, const std::string& text, const Column& column, bool decimalComma,
                              bool& commaSeen, bool* thousandsSeen = nullptr)
{
    // An empty cell is a gap and must not become a count of 0.
    if (isEmptyCell(text))
        return std::nullopt;
    // A rate may have decimals, so "1.000" in its column goes on to parseDecimal.
    if (column.role != ColumnRole::rate)
        if (const auto groups = parseDigitGroups(text)) {
            const bool couldBeDecimal = groups->mark == (decimalComma ? ',' : '.');
            // With a decimal comma "1.000" is a thousand and "1,000" is refused. The cells of
            // single seconds pass no thousandsSeen, so digit groups are refused there whatever
            // their mark.
            if (couldBeDecimal || !thousandsSeen)
                throw MeasurementError(line, column.index + 1, column.header,
                                       say(Text::readerThousandsAmbiguous,
                                            {{"value", quotedText(text)}, {"counts", numberText(groups->value)}}));
            *thousandsSeen = true;
            return groups->value;
        }
    const auto value = parseDecimal(text, decimalComma);
    // Throws on each call, which is why value can be dereferenced after the check for a missing
    // number.
    auto fail = [&](Text why) {
        throw MeasurementError(line, column.index + 1, column.header, say(why, {{"value", quotedText(text)}}));
    };
    if (!value)
        fail(Text::readerNotANumber);
    commaSeen = commaSeen || (decimalComma && text.find(',') != std::string::npos);
    if (*value < 0.0)
        fail(Text::readerNegativeCounts);
    // Counts and counter readings must be whole; a rate such as 12.5 is let through.
    if (column.role != ColumnRole::rate && *value != std::floor(*value))
        fail(Text::readerNotWholeCounts);
    return value;
}

// The rows' cells: times, ends, and the counts (a GMC row's seconds summed).
struct TableCells {
    TimeCells times;
    // A reader of its own, because kind and day offset belong to one column: in a row from 23:59
    // to 00:00 the end passes midnight one row before the start does.
    std::optional<TimeCells> ends;
    bool commaSeen = false;
    std::size_t blankRows = 0; // a spreadsheet's rows of separators alone (";;"), left out
    bool thousandsSeen = false; // counts written with a thousands mark
};

TableCells readCells(const std::vector<TextLine>& lines, const TableHeader& header, const TableLayout& layout,
                     const MeasurementReadOptions& options, bool decimalComma, std::vector<MeasuredRow>& rows)
{
    // The layout must hold a time or a start column, and a value column as well, for these are
    // dereferenced without a check.
    const Column& timeColumn = layout.time ? *layout.time : *layout.start;
    const std::optional<Column> sessionMark = sessionMarkOf(layout, header);
    TableCells cells{TimeCells(timeColumn, options, decimalComma), std::nullopt};
    // Built in place, since the reference members of TimeCells rule out assigning one.
    if (layout.end)
        cells.ends.emplace(*layout.end, options, decimalComma);
    bool& commaSeen = cells.commaSeen;
    // firstData must not lie beyond the last line, or the unsigned difference would wrap round.
    rows.reserve(lines.size() - header.firstData);
    for (std::size_t i = header.firstData; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const std::vector<std::string> fields = splitFields(line.text, header.separator);
        if (std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return trimmed(f).empty(); })) {
            ++cells.blankRows;
            continue;
        }
        MeasuredRow row;
        row.line = static_cast<std::uint32_t>(line.number);
        const std::string& timeText = fieldOf(line.number, fields, timeColumn);
        // Only a time with a comma in it can show a decimal comma: no second parse of every other time.
        commaSeen = commaSeen || (decimalComma && timeText.find(',') != std::string::npos &&
                                  parseDecimal(timeText, true).has_value());
        row.start = cells.times.read(line.number, timeText);
        if (cells.ends)
            row.end = cells.ends->read(line.number, fieldOf(line.number, fields, *layout.end));
        // A GMC row: the seconds that were counted, or the minute's CPM where none were.
        double sum = 0.0;
        // Counts the filled cells, so that missing seconds shorten the measured time: 58 cells
        // with a sum of 290 give 290 counts in 58 / 60 minutes.
        int counted = 0;
        for (const Column& second : layout.seconds)
            if (second.index < fields.size())
                if (const auto v = valueOf(line.number, fields[second.index], second, decimalComma, commaSeen)) {
                    sum += *v;
                    ++counted;
                }
        // Decided by the number of cells, not by the sum: a row of zeros is a measured zero and
        // must not fall back to the value column.
        if (counted > 0) {
            row.value = sum;
            row.minutes = counted / 60.0;
        } else {
            row.value = valueOf(line.number, fieldOf(line.number, fields, *layout.value), *layout.value,
                                decimalComma, commaSeen, &cells.thousandsSeen);
        }
        if (layout.live) {
            const std::string& text = fieldOf(line.number, fields, *layout.live);
            // Without a live time the row keeps its default and is not given zero minutes. In a
            // column of seconds 58.61 becomes 0.977 minutes.
            if (!isEmptyCell(text)) {
                const auto live = parseDecimal(text, decimalComma);
                if (!live || *live < 0.0)
                    throw MeasurementError(line.number, layout.live->index + 1, layout.live->header,
                                           say(Text::readerNoLiveTime, {{"value", quotedText(text)}}));
                row.liveMinutes = *live * layout.live->minutesPerUnit;
            }
        }
        // A new session is known by an empty cell in the marked column; a line too short to reach
        // that column leaves the mark unset.
        if (sessionMark && sessionMark->index < fields.size())
            row.newSession = isEmptyCell(fields[sessionMark->index]);
        rows.push_back(row);
    }
    // Timestamps are seconds since 1970 and the other kinds minutes after the end of loading, so a
    // start of one sort and an end of the other have no common origin. Numbers beside clock times
    // pass, both being minutes by now.
    if (cells.ends && cells.ends->stamps() != cells.times.stamps())
        throw MeasurementError(header.line.number, 0, "",
                               say(Text::readerStartEndKindsDiffer));
    return cells;
}

// How the rows become intervals, and the notes that say so.
void chooseReading(LoggedRows& logged, const TableLayout& layout, const TableHeader& header, const TableCells& cells,
                   bool quotedCommas)
{
    const Column& timeColumn = layout.time ? *layout.time : *layout.start;
    IntervalRules& rules = logged.rules;
    // An interval's times are named by its end where there is an end column.
    const Column& namedTime = layout.end ? *layout.end : timeColumn;
    rules.timeColumn = namedTime.index + 1;
    rules.timeHeader = namedTime.header;
    rules.valueColumn = layout.value->index + 1;
    rules.valueHeader = layout.value->header;
    // A role that is neither cumulative nor a rate is taken as counts.
    rules.values = layout.value->role == ColumnRole::cumulative ? ValueReading::cumulative
                   : layout.value->role == ColumnRole::rate      ? ValueReading::rate
                                                                 : ValueReading::counts;
    rules.minutesPerRateUnit = layout.value->minutesPerUnit;
    std::vector<std::string>& notes = logged.reading.notes;
    if (header.titleLines > 0)
        notes.push_back(say(Text::noteTitleLines, header.titleLines));
    if (header.none)
        notes.push_back(say(Text::noteNoHeader));
    if (quotedCommas && cells.commaSeen)
        notes.push_back(say(Text::noteQuotedDecimalCommas));
    if (cells.thousandsSeen)
        notes.push_back(say(Text::noteThousands, {{"mark", header.separator == ',' ? "," : "."}}));
    if (cells.blankRows > 0)
        notes.push_back(say(Text::noteBlankRows, cells.blankRows));
    // The first branch that fits decides, so the order is a ranking: explicit starts and ends,
    // then rows of single seconds, then counter readings, and only then the question whether lone
    // times are starts or ends.
    if (layout.start && layout.end) {
        rules.times = TimeReading::startsAndEnds;
    } else if (!layout.seconds.empty()) {
        rules.times = TimeReading::minuteFrom;
        // Overrides a rate chosen above: the rows hold sums of seconds, or a minute's CPM, which
        // is the count of that one minute.
        rules.values = ValueReading::counts;
        notes.push_back(say(Text::noteMinuteFrom));
    } else if (rules.values == ValueReading::cumulative) {
        // A counter's reading belongs to the moment it was noted, so it closes its interval.
        rules.times = TimeReading::ends;
        notes.push_back(say(Text::noteCumulative));
    } else if (layout.timesAreStarts || (!cells.times.stamps() && beginsAtZero(logged.rows))) {
        // An interval ending at 0 would have no length, so times from 0 are starts. Timestamps are
        // kept out of that test because their numbers do not count from the end of loading.
        rules.times = TimeReading::starts;
        notes.push_back(say(layout.timesAreStarts ? Text::noteTimesAreStarts : Text::noteTimesFromZero));
    } else {
        rules.times = TimeReading::ends;
        notes.push_back(say(Text::noteTimesAreEnds));
    }
    if (layout.live) {
        rules.liveColumn = layout.live->index + 1;
        rules.liveHeader = layout.live->header;
        notes.push_back(say(Text::noteLiveTime, {{"column", layout.live->header}}));
    }
    // Asked after the branches above, since rows of seconds have turned a rate into counts and
    // need no such note.
    if (rules.values == ValueReading::rate)
        notes.push_back(say(Text::noteRate, {{"column", layout.value->header}}));
    if (cells.times.clockTimes())
        notes.push_back(say(cells.times.crossedMidnight() ? Text::noteClockTimesMidnight : Text::noteClockTimes));
}

// The columns that were used, with their roles and units, for the summary.
void nameColumns(LoggedRows& logged, const TableLayout& layout, const TableCells& cells)
{
    // Relies on the rules that chooseReading has filled in; called earlier, it would name a lone
    // time column by the defaults.
    const IntervalRules& rules = logged.rules;
    const Column& timeColumn = layout.time ? *layout.time : *layout.start;
    auto used = [&](const Column& c, const std::string& role, const std::string& unit) {
        logged.reading.columns.push_back({c.index + 1, c.header, role, unit});
    };
    if (layout.start && layout.end) {
        used(*layout.start, roleName(ColumnRole::start), cells.times.unit());
        used(*layout.end, roleName(ColumnRole::end), cells.ends->unit());
    } else {
        // A lone column is a start or an end by the chosen rule; with counter readings or rows of
        // seconds it is simply a time.
        used(timeColumn, rules.times == TimeReading::starts ? roleName(ColumnRole::start)
                         : rules.times == TimeReading::ends && rules.values != ValueReading::cumulative
                             ? roleName(ColumnRole::end)
                             : roleName(ColumnRole::time),
             cells.times.unit());
    }
    // The first column of seconds stands for the whole group.
    if (!layout.seconds.empty())
        used(layout.seconds.front(), roleName(ColumnRole::secondCount), "");
    used(*layout.value, roleName(layout.value->role),
         layout.value->role == ColumnRole::rate ? layout.value->unit : "");
    if (layout.live)
        used(*layout.live, roleName(ColumnRole::liveTime), layout.live->unit);
    // Null pointers stand for the columns the layout lacks. The headers are joined in this fixed
    // order, whatever their order in the table, and the columns of seconds are left out.
    for (const Column* c : {layout.start ? &*layout.start : nullptr, layout.end ? &*layout.end : nullptr,
                            layout.time ? &*layout.time : nullptr, &*layout.value,
                            layout.live ? &*layout.live : nullptr})
        if (c)
            logged.columnsUsed += (logged.columnsUsed.empty() ? "" : ", ") + c->header;
}

} // namespace

void readTableRows(LoggedRows& logged, const std::vector<TextLine>& lines, const TableHeader& header,
                   const TableLayout& layout, const MeasurementReadOptions& options, bool quotedCommas)
{
    MeasurementReading& reading = logged.reading;
    // A comma can be a decimal mark wherever it does not separate the fields, or where fields with
    // commas are quoted.
    const TableCells cells =
        readCells(lines, header, layout, options, header.separator != ',' || quotedCommas, logged.rows);
    // Says what was found, not what was allowed: true only once a number with a decimal comma has
    // been read.
    reading.decimalComma = cells.commaSeen;
    if (logged.rows.empty()) // every row below the header was blank
        throw MeasurementError(header.line.number, 0, "", say(Text::readerHeaderWithoutRows));
    const Column& timeColumn = layout.time ? *layout.time : *layout.start;
    // Tells the later steps that the rows' times are still seconds since 1970 and have to be
    // counted from the end of loading.
    logged.stampTimes = cells.times.stamps();
    logged.stampColumn = timeColumn.index + 1;
    logged.stampHeader = timeColumn.header;
    // Fetches a time as it was written, by the row's line number. The lines are captured by
    // reference and must outlive logged; index and separator are copied.
    logged.timeText = [&lines, index = timeColumn.index, separator = header.separator](const MeasuredRow& row) {
        return fieldOfLine(lines, row.line, index, separator);
    };
    chooseReading(logged, layout, header, cells, quotedCommas);
    nameColumns(logged, layout, cells);
}

} // namespace velkora
