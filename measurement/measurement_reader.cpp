/*
 * Reads the bytes of a measurement into counted intervals. readMeasurement decodes and splits the
 * text, then tries a column of counts alone, a logger's file and a table, in that order, and keeps
 * the first that yields rows. For a table, findHeader and the layout functions settle which column
 * plays which role, readCells turns lines into rows, and chooseReading sets the rules by which the
 * rows become intervals. A TimeCells object carries state from cell to cell, so a column has to be
 * read from top to bottom. A cell or header that cannot be read ends the work with a
 * MeasurementError that says where.
 */
#include "measurement/measurement_reader.h"

#include "measurement/column_vocabulary.h"
#include "measurement/logged_rows.h"
#include "measurement/logger_files.h"
#include "measurement/measurement_intervals.h"
#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>

namespace velkora {

namespace {

// Which column plays which role. A finished layout has a value and either time alone or both start
// and end; later code relies on this when it takes *layout.start wherever time is not set.
struct Layout {
    std::optional<Column> start, end, time, value;
    std::optional<Column> live; // a click counter's live time
    std::vector<Column> seconds; // a GMC export's #1(CPS) ... #60(CPS)
    bool timesAreStarts = false;  // a single column named start/Beginn
};

// Builds the layout from the caller's choice, where position decides the role: two columns are
// time and value, three are start, end and value. The names still supply units and tell a rate or
// a counter's readings from plain counts.
Layout layoutByChoice(std::size_t headerLine, const std::vector<std::string>& headers,
                      const std::vector<std::string>& choice)
{
    if (choice.size() != 2 && choice.size() != 3)
        throw MeasurementError(0, 0, "", say(Text::readerColumnChoiceShape));
    std::vector<Column> columns;
    for (const std::string& c : choice) {
        const auto index = columnOfChoice(c, headers);
        if (!index) {
            const std::string wanted(trimmed(c));
            // Digits alone were meant as a column number, so the message gives the number of
            // columns there are; other text was meant as a name.
            throw MeasurementError(headerLine, 0, "",
                                   wanted.find_first_not_of("0123456789") == std::string::npos && !wanted.empty()
                                       ? say(Text::readerChoiceColumnBeyond,
                                              {{"column", wanted}, {"columns", std::to_string(headers.size())}})
                                       : say(Text::readerChoiceNameMissing, {{"name", quotedText(c)}}));
        }
        // Compared by index, so a column chosen once by number and once by name is caught too.
        for (const Column& chosen : columns)
            if (chosen.index == *index)
                throw MeasurementError(headerLine, *index + 1, headers[*index],
                                       say(Text::readerChoiceColumnTwice, {{"column", std::to_string(*index + 1)}}));
        columns.push_back(describeColumn(*index, headers[*index]));
    }
    Layout layout;
    Column value = columns.back();
    // A name that says neither rate nor reading is taken at the caller's word as counts. The unit
    // is reset, since a name of another role may have brought its own.
    if (value.role != ColumnRole::rate && value.role != ColumnRole::cumulative) {
        value.role = ColumnRole::counts;
        value.minutesPerUnit = 1.0;
    }
    layout.value = value;
    for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        Column& time = columns[i];
        // A chosen time column whose name does not mark it as a time is read in minutes.
        if (!isTimeRole(time.role))
            time.minutesPerUnit = 1.0;
        if (columns.size() == 3)
            time.role = i == 0 ? ColumnRole::start : ColumnRole::end;
    }
    if (columns.size() == 3) {
        layout.start = columns[0];
        layout.end = columns[1];
    } else {
        // With one time column, its name still decides whether the times are starts.
        layout.timesAreStarts = columns[0].role == ColumnRole::start;
        layout.time = columns[0];
    }
    return layout;
}

// Which of two columns of one role is taken: counts before a counter's readings before a rate.
int valuePreference(ColumnRole role)
{
    // The lower number wins.
    return role == ColumnRole::counts ? 0 : role == ColumnRole::cumulative ? 1 : 2;
}

// The layout that the header's names give; none where they name no counts or no times.
std::optional<Layout> layoutByNames(const std::vector<std::string>& headers, std::string* problem,
                                    MeasurementNeed* need = nullptr)
{
    Layout layout;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const Column column = describeColumn(i, headers[i]);
        // The lower rank wins; at equal rank the column further left stays, as the comparison is
        // strict.
        auto take = [&](std::optional<Column>& slot) {
            if (!slot || column.rank < slot->rank)
                slot = column;
        };
        switch (column.role) {
        case ColumnRole::start: take(layout.start); break;
        case ColumnRole::end: take(layout.end); break;
        case ColumnRole::time: take(layout.time); break;
        case ColumnRole::counts:
        case ColumnRole::rate:
        case ColumnRole::cumulative:
            // Strict here too, so of two count columns the first is used. The ones passed over are
            // not kept in the layout, which is why sessionMarkOf searches the header again.
            if (!layout.value || valuePreference(column.role) < valuePreference(layout.value->role))
                layout.value = column;
            break;
        case ColumnRole::secondCount: layout.seconds.push_back(column); break;
        case ColumnRole::liveTime: take(layout.live); break;
        case ColumnRole::none: break;
        }
    }
    if (!layout.value) {
        if (problem)
            *problem = say(Text::readerNoCountColumn);
        if (need)
            *need = MeasurementNeed::columns;
        return std::nullopt;
    }
    // Brings the columns found down to one of two shapes. Start with end makes a separate time
    // column needless; an end without a start serves as the time, ahead of a column named time; a
    // start counts alone only where neither of the others exists.
    if (layout.start && layout.end) {
        layout.time.reset();
    } else if (layout.end || layout.time) {
        layout.time = layout.end ? layout.end : layout.time;
        layout.start.reset();
        layout.end.reset();
    } else if (layout.start) {
        layout.time = layout.start;
        layout.timesAreStarts = true;
        layout.start.reset();
    } else {
        if (problem)
            *problem = say(Text::readerNoTimeColumn);
        if (need)
            *need = MeasurementNeed::columns;
        return std::nullopt;
    }
    return layout;
}

// Empty fields pass as numbers, so a data line with missing cells is still known as data.
bool allNumbers(const std::vector<std::string>& fields)
{
    return std::all_of(fields.begin(), fields.end(),
                       [](const std::string& f) { return parseDecimal(f, true).has_value() || f.empty(); });
}

// What findHeader settled. For a header taken from a comment, or where there is none, firstData is
// 0, as the first of the lines is then already data.
struct Header {
    TextLine line;
    std::vector<std::string> fields;
    char separator;
    std::size_t firstData; // index into the lines
    std::size_t titleLines = 0;
    bool commented = false;
    bool none = false; // columns chosen by number, and the first line is data
};

// Wider than allNumbers: timestamps, clock times and the marks of an empty cell count as data too.
bool isDataCell(const std::string& text)
{
    return text.empty() || isEmptyCell(text) || parseDecimal(text, true) || parseTimestamp(text) ||
           parseTimeOfDay(text);
}

bool allDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The header: the first of the first lines that names a layout (after titles),
// else a commented one just before the data, else the first line. The text has lines.
Header findHeader(const std::vector<TextLine>& lines, const std::vector<TextLine>& comments,
                  const MeasurementReadOptions& options)
{
    // Tests whether a line can be the header: it has to hold the caller's chosen columns, or
    // without a choice its names have to give a layout.
    auto fits = [&](const std::vector<std::string>& fields) {
        if (!options.columns.empty())
            return std::all_of(options.columns.begin(), options.columns.end(),
                               [&](const std::string& c) { return columnOfChoice(c, fields).has_value(); });
        return layoutByNames(fields, nullptr).has_value();
    };
    // Numbers fit any line with enough fields, so the search below could take the first data line
    // for a header and lose its count. This case is therefore settled first.
    if (!options.columns.empty() &&
        std::all_of(options.columns.begin(), options.columns.end(),
                    [](const std::string& c) { return allDigits(trimmed(c)); })) {
        // Columns chosen by number: a first line whose chosen fields are numbers or times is data, not a header.
        const char separator = separatorOf(lines.front().text);
        const std::vector<std::string> fields = splitFields(lines.front().text, separator);
        // Only the chosen fields are looked at, so text in some other column does not turn a data
        // line into a header. The header returned has an empty name for each field and firstData
        // 0, which keeps the first line as a row.
        if (std::all_of(options.columns.begin(), options.columns.end(), [&](const std::string& c) {
                const std::string_view digits = trimmed(c);
                // Six digits or more are no column number here, which also keeps std::stoul from
                // throwing on a number too long for it.
                if (digits.size() >= 6)
                    return false;
                const std::size_t number = std::stoul(std::string(digits));
                return number >= 1 && number <= fields.size() && isDataCell(std::string(trimmed(fields[number - 1])));
            }))
            return {{lines.front().number, ""}, std::vector<std::string>(fields.size()), separator, 0, 0, false, true};
    }
    // Lines above the fitting one are titles: with two of them, the header is at i = 2, titleLines
    // is 2 and the data begin at 3. The search stops after ten lines.
    const std::size_t searched = std::min<std::size_t>(lines.size(), 10);
    for (std::size_t i = 0; i < searched; ++i) {
        const char separator = separatorOf(lines[i].text);
        std::vector<std::string> fields = splitFields(lines[i].text, separator);
        if (allNumbers(fields))
            break; // the data have begun
        if (fits(fields))
            return {lines[i], std::move(fields), separator, i + 1, i, false};
    }
    // A logger's header behind '#', the last comment before the first line.
    const TextLine* last = nullptr;
    // Without a break, so the last comment above the first line is the one kept.
    for (const TextLine& c : comments)
        if (c.number < lines.front().number)
            last = &c;
    if (last) {
        std::string_view text = trimmed(last->text);
        text.remove_prefix(1);
        const char separator = separatorOf(text);
        std::vector<std::string> fields = splitFields(text, separator);
        // A comment of one field is taken as prose, not as a header.
        if (fields.size() > 1 && fits(fields))
            return {{last->number, text}, std::move(fields), separator, 0, 0, true};
    }
    // Nothing fitted, so the first line stands in as the header. tableLayout refuses it and can so
    // name the line and the reason.
    const char separator = separatorOf(lines.front().text);
    return {lines.front(), splitFields(lines.front().text, separator), separator, 1, 0, false};
}

// One time column's cells in minutes after the end of loading: numbers in the
// column's unit, timestamps or clock times counted from the end of loading.
class TimeCells {
public:
    TimeCells(const Column& column, const MeasurementReadOptions& options, bool decimalComma)
        : column_(column), options_(options), decimalComma_(decimalComma),
          minutesPerUnit_(options.timeUnitMinutes.value_or(column.minutesPerUnit))
    {
    }

    // Tries the kinds of time in a fixed order: number, stopwatch, timestamp, clock time. The
    // result is in minutes, except for a timestamp. Call it in row order, as a clock time is
    // placed on its day by the cell before it.
    double read(std::size_t line, const std::string& given)
    {
        // Under a clock time's name, "10.31" is how a spreadsheet writes 10:31.
        const std::string text = column_.clockTime ? clockWithColon(given) : given;
        // A number in a unit the header names but the reader does not know would give a wrong
        // time, so the caller is asked for the unit; once given, it replaces the column's own. In
        // a column of seconds, 90 becomes 1.5.
        if (const auto number = parseDecimal(text, decimalComma_)) {
            if (!column_.unknownUnit.empty() && !options_.timeUnitMinutes)
                throw MeasurementError(line, column_.index + 1, column_.header,
                                       say(Text::readerUnknownTimeUnit, {{"unit", quotedText(column_.unknownUnit)}}),
                                       MeasurementNeed::timeUnit);
            mixed(line, text, Kind::number);
            return *number * minutesPerUnit_;
        }
        // Has to come before the clock time, which "12:30" could also be; here it gives 12.5
        // minutes. It is recorded as a number, so stopwatch times and plain numbers may stand in
        // one column, both being counted from the start.
        if (column_.elapsed && text.find(':') != std::string::npos) {
            // A stopwatch's minutes and seconds since the start, as a number of minutes would be.
            const auto seconds = parseElapsedTime(text);
            if (!seconds)
                throw MeasurementError(line, column_.index + 1, column_.header,
                                       say(Text::readerNoStopwatchTime, {{"value", quotedText(text)}}));
            mixed(line, text, Kind::number);
            stopwatch_ = true;
            return *seconds / 60.0;
        }
        if (const auto stamp = parseTimestamp(text)) {
            // Counted from the end of loading once the session is known.
            mixed(line, text, Kind::timestamp);
            // Seconds, not minutes: callers have to ask stamps() before they use the value.
            return *stamp;
        }
        if (const auto clock = parseTimeOfDay(text)) {
            const LoadingEnd end = needEnd(line, text);
            // A full timestamp of the end is cut down to its second of the day, as the cell has no
            // date to compare.
            const double endClock = end.timeOfDay ? end.seconds : std::fmod(end.seconds, secondsPerDay);
            // The first cell has no cell before it, so it is compared with the end of loading.
            // With an end at 23:50 (85800 s), 00:10 (600 s) lies more than half a day earlier and
            // so belongs to the next day: 600 + 86400 - 85800 = 1200 s, or 20 min. A cell slightly
            // before the end stays on the same day and gives negative minutes.
            if (!lastClock_) {
                dayOffset_ = *clock - endClock < -secondsPerDay / 2 ? secondsPerDay : 0.0;
            } else if (*clock + dayOffset_ < *lastClock_ - secondsPerDay / 2) {
                // Only a fall of more than half a day is midnight, as from 23:59 to 00:01. A
                // smaller one stays a step backwards, for the interval check to find.
                dayOffset_ += secondsPerDay; // past midnight
                crossedMidnight_ = true;
            }
            crossedMidnight_ = crossedMidnight_ || dayOffset_ > 0.0;
            // Kept with its day offset, so a second midnight is recognised like the first.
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
        if (stopwatch_)
            return "min:s";
        // Exact comparisons: a unit other than these three is written as its length in minutes.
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
    // none holds until the first cell is read; that cell then fixes the kind for the column.
    enum class Kind { none, number, timestamp, clock };

    // "10.31" or "9.05" as "10:31"; anything else as it stands.
    static std::string clockWithColon(const std::string& text)
    {
        const std::string_view t = trimmed(text);
        const std::size_t point = t.find('.');
        const auto digits = [](std::string_view d) {
            return !d.empty() && d.find_first_not_of("0123456789") == std::string_view::npos;
        };
        // One or two digits, a point and exactly two digits, the first of them at most 5. "10.75"
        // is no clock time and so stays a number.
        if (point == std::string_view::npos || point == 0 || point > 2 || t.size() != point + 3 ||
            !digits(t.substr(0, point)) || !digits(t.substr(point + 1)) || t[point + 1] > '5')
            return text;
        return std::string(t.substr(0, point)) + ":" + std::string(t.substr(point + 1));
    }

    // One kind of time in a column: a number among timestamps would be counted from another origin.
    void mixed(std::size_t line, const std::string& text, Kind kind)
    {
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
    // The message names both kinds, the cell's own and the one the column began with, and each has
    // its own wording.
    static Text firstKindName(Kind kind)
    {
        return kind == Kind::timestamp ? Text::kindTimestampFirst
               : kind == Kind::clock   ? Text::kindClockFirst
                                       : Text::kindNumberFirst;
    }

    // A clock time alone has no origin to count from. The need in the error tells the caller what
    // to ask for.
    LoadingEnd needEnd(std::size_t line, const std::string& cell) const
    {
        if (!options_.loadingEnded)
            throw MeasurementError(line, column_.index + 1, column_.header,
                                   say(Text::readerClockNeedsEnd, {{"value", quotedText(cell)}}),
                                   MeasurementNeed::loadingEnd);
        return *options_.loadingEnded;
    }

    // Both references have to outlive this object. In readTable they do: the layout and the
    // options stay in place until the cells are used up.
    const Column& column_;
    const MeasurementReadOptions& options_;
    bool decimalComma_;
    bool stopwatch_ = false; // "12:30" read as minutes and seconds since the start
    double minutesPerUnit_;
    Kind kind_ = Kind::none;
    // Seconds since midnight of the last clock cell, with dayOffset_ included; empty until the
    // first one.
    std::optional<double> lastClock_;
    // Whole days in seconds, added to each clock time so that times keep rising past midnight.
    double dayOffset_ = 0.0;
    bool crossedMidnight_ = false;
};

// A line too short for the column is refused at that column. The reference returned points into
// fields and lasts as long as they do.
const std::string& fieldOf(std::size_t line, const std::vector<std::string>& fields, const Column& column)
{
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
    if (isEmptyCell(text))
        return std::nullopt;
    // A rate is exempt, as its decimals are ordinary and "1.234" is a plain value there.
    if (column.role != ColumnRole::rate)
        if (const auto groups = parseDigitGroups(text)) {
            // With a decimal comma, "1.000" is 1000 but "1,000" could be 1 and is refused. A
            // caller that passes no thousandsSeen, as for the seconds of a GMC row, has both
            // refused.
            const bool couldBeDecimal = groups->mark == (decimalComma ? ',' : '.');
            if (couldBeDecimal || !thousandsSeen)
                throw MeasurementError(line, column.index + 1, column.header,
                                       say(Text::readerThousandsAmbiguous,
                                            {{"value", quotedText(text)}, {"counts", numberText(groups->value)}}));
            *thousandsSeen = true;
            return groups->value;
        }
    const auto value = parseDecimal(text, decimalComma);
    auto fail = [&](Text why) {
        throw MeasurementError(line, column.index + 1, column.header, say(why, {{"value", quotedText(text)}}));
    };
    if (!value)
        fail(Text::readerNotANumber);
    // Records that a decimal comma was really met, not just allowed; the summary and a note depend
    // on it.
    commaSeen = commaSeen || (decimalComma && text.find(',') != std::string::npos);
    if (*value < 0.0)
        fail(Text::readerNegativeCounts);
    // Counts and readings have to be whole. For a rate this waits until the interval's length is
    // known.
    if (column.role != ColumnRole::rate && *value != std::floor(*value))
        fail(Text::readerNotWholeCounts);
    return value;
}

// The first time that holds a count is 0: the times can only be starts.
bool beginsAtZero(const std::vector<MeasuredRow>& rows)
{
    // Rows without a count are passed over, as an empty first row at 0 says nothing of how the
    // counted times are meant.
    const auto first = std::find_if(rows.begin(), rows.end(), [](const MeasuredRow& r) { return r.value.has_value(); });
    return first != rows.end() && std::fabs(first->start) <= 1e-9;
}

} // namespace

// Puts file, line, column and message into one line and leaves out a line or column of 0. The file
// name, the header's name and the message go through visibleText, since they can carry characters
// of the file read.
std::string measurementErrorLine(const std::string& file, const MeasurementError& error)
{
    std::string where = visibleText(file);
    if (error.line() > 0)
        where += ":" + std::to_string(error.line());
    where += ": ";
    if (error.column() > 0)
        where += say(Text::columnNumber, {{"column", std::to_string(error.column())}}) +
                 (error.columnName().empty() ? "" : " (" + visibleText(error.columnName()) + ")") + ": ";
    return where + visibleText(error.message());
}

// Splits at each comma without regard to quotes, so a column whose name holds a comma has to be
// chosen by number. Empty parts are kept: "1,,3" gives three parts and an empty text gives one.
std::vector<std::string> splitColumnChoice(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const auto comma = text.find(',', begin);
        // At the last part comma is npos, and substr cuts the huge length down to what is left.
        parts.emplace_back(trimmed(text.substr(begin, comma - begin)));
        if (comma == std::string_view::npos)
            break;
        begin = comma + 1;
    }
    return parts;
}

namespace {

// A comma-separated file whose quoted cells hold decimal commas ("67,00"), as a German spreadsheet writes it.
bool quotesDecimalCommas(const std::vector<TextLine>& lines, std::size_t firstData)
{
    // The first 200 data lines are enough to decide, so a long log is not scanned twice to its
    // end.
    for (std::size_t i = firstData; i < lines.size() && i < firstData + 200; ++i) {
        const std::string_view text = lines[i].text;
        // Goes from one pair of quotes to the next; a quote left open ends the search in that
        // line.
        for (std::size_t open = text.find('"'); open != std::string_view::npos;) {
            const std::size_t close = text.find('"', open + 1);
            if (close == std::string_view::npos)
                break;
            const std::string_view cell = text.substr(open + 1, close - open - 1);
            // The comma alone does not decide: "67,00" also reads as a number, while quoted text
            // with a comma does not.
            if (cell.find(',') != std::string_view::npos && parseDecimal(cell, true))
                return true;
            open = text.find('"', close + 1);
        }
    }
    return false;
}

// The columns the header names or the choice takes; the header checked for data below it.
Layout tableLayout(const std::vector<TextLine>& lines, const Header& header, const MeasurementReadOptions& options)
{
    // Numbers in the place of names mean that the header is missing. A commented header and
    // columns chosen by number are exempt, as the first line is rightly data there.
    if (!header.commented && !header.none && allNumbers(header.fields))
        throw MeasurementError(header.line.number, 0, "",
                               say(Text::readerHeaderIsNumbers));
    Layout layout;
    if (options.columns.empty()) {
        std::string problem;
        MeasurementNeed need = MeasurementNeed::nothing;
        const auto byNames = layoutByNames(header.fields, &problem, &need);
        if (!byNames)
            throw MeasurementError(header.line.number, 0, "", problem, need);
        layout = *byNames;
    } else {
        layout = layoutByChoice(header.line.number, header.fields, options.columns);
    }
    if (header.firstData >= lines.size())
        throw MeasurementError(header.line.number, 0, "", say(Text::readerHeaderWithoutRows));
    // The unit turns a rate into counts, so an unknown one would make every count of the file
    // wrong by the same factor.
    if (layout.value->role == ColumnRole::rate && !layout.value->unknownUnit.empty())
        throw MeasurementError(header.line.number, layout.value->index + 1, layout.value->header,
                               say(Text::readerRateUnitUnknown, {{"unit", quotedText(layout.value->unknownUnit)}}));
    // Live time is compared with the interval's length, so a unit that is missing or unknown is
    // refused, not taken as minutes.
    if (layout.live && (layout.live->unit.empty() || !layout.live->unknownUnit.empty()))
        throw MeasurementError(header.line.number, layout.live->index + 1, layout.live->header,
                               say(Text::readerLiveTimeNeedsUnit));
    return layout;
}

// A rate column beside a counter's readings: where it is empty, the counter began a new session (Rad Pro).
std::optional<Column> sessionMarkOf(const Layout& layout, const Header& header)
{
    // For plain counts or rates an empty neighbouring cell says nothing of a session.
    if (layout.value->role != ColumnRole::cumulative)
        return std::nullopt;
    // Takes the first rate column of the header, whether or not the layout was chosen by the
    // caller.
    for (std::size_t i = 0; i < header.fields.size(); ++i)
        if (const Column c = describeColumn(i, header.fields[i]); c.role == ColumnRole::rate)
            return c;
    return std::nullopt;
}

// The rows' cells: times, ends, and the counts (a GMC row's seconds summed).
struct TableCells {
    // Kept after the rows are read, as the kind of time, its unit and a crossed midnight are known
    // only then.
    TimeCells times;
    std::optional<TimeCells> ends;
    bool commaSeen = false;
    std::size_t blankRows = 0; // a spreadsheet's rows of separators alone (";;"), left out
    bool thousandsSeen = false; // counts written with a thousands mark
};

// Appends one row for each line that is not blank, in the order of the text, and returns what was
// noticed on the way. The times of a row stay as TimeCells gives them: minutes, or seconds for
// timestamps.
TableCells readCells(const std::vector<TextLine>& lines, const Header& header, const Layout& layout,
                     const MeasurementReadOptions& options, bool decimalComma, std::vector<MeasuredRow>& rows)
{
    const Column& timeColumn = layout.time ? *layout.time : *layout.start;
    const std::optional<Column> sessionMark = sessionMarkOf(layout, header);
    TableCells cells{TimeCells(timeColumn, options, decimalComma), std::nullopt};
    // The ends have a TimeCells of their own, so each column follows its own midnight: an interval
    // from 23:55 to 00:05 has its end on the next day before its starts get there.
    if (layout.end)
        cells.ends.emplace(*layout.end, options, decimalComma);
    bool& commaSeen = cells.commaSeen;
    rows.reserve(lines.size() - header.firstData);
    for (std::size_t i = header.firstData; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const std::vector<std::string> fields = splitFields(line.text, header.separator);
        // Tested before the time is read, as an empty time cell would otherwise be refused.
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
        int counted = 0;
        // Missing seconds at the end of a short line are skipped, where fieldOf would refuse the
        // line.
        for (const Column& second : layout.seconds)
            if (second.index < fields.size())
                if (const auto v = valueOf(line.number, fields[second.index], second, decimalComma, commaSeen)) {
                    sum += *v;
                    ++counted;
                }
        // Forty-five filled seconds with a sum of 18 give 18 counts in 0.75 min, not in a full
        // minute.
        if (counted > 0) {
            row.value = sum;
            row.minutes = counted / 60.0;
        } else {
            // Also the path of tables without columns of seconds. The row's length stays at its
            // default of one minute.
            row.value = valueOf(line.number, fieldOf(line.number, fields, *layout.value), *layout.value,
                                decimalComma, commaSeen, &cells.thousandsSeen);
        }
        // An empty cell leaves the row without a live time, and its interval then gets no share
        // from it. A live time of 54 s is stored as 0.9 min.
        if (layout.live) {
            const std::string& text = fieldOf(line.number, fields, *layout.live);
            if (!isEmptyCell(text)) {
                const auto live = parseDecimal(text, decimalComma);
                if (!live || *live < 0.0)
                    throw MeasurementError(line.number, layout.live->index + 1, layout.live->header,
                                           say(Text::readerNoLiveTime, {{"value", quotedText(text)}}));
                row.liveMinutes = *live * layout.live->minutesPerUnit;
            }
        }
        // A line that ends before the rate column does not count as a new session.
        if (sessionMark && sessionMark->index < fields.size())
            row.newSession = isEmptyCell(fields[sessionMark->index]);
        rows.push_back(row);
    }
    // Timestamps are in seconds and other times in minutes after the loading, so a start of one
    // kind and an end of the other give no length. The kinds are known only after the cells are
    // read, hence the check here.
    if (cells.ends && cells.ends->stamps() != cells.times.stamps())
        throw MeasurementError(header.line.number, 0, "",
                               say(Text::readerStartEndKindsDiffer));
    return cells;
}

// How the rows become intervals, and the notes that say so.
void chooseReading(LoggedRows& logged, const Layout& layout, const Header& header, const TableCells& cells,
                   bool quotedCommas)
{
    const Column& timeColumn = layout.time ? *layout.time : *layout.start;
    IntervalRules& rules = logged.rules;
    // An interval's times are named by its end where there is an end column.
    const Column& namedTime = layout.end ? *layout.end : timeColumn;
    // The layout counts columns from 0, the errors from 1.
    rules.timeColumn = namedTime.index + 1;
    rules.timeHeader = namedTime.header;
    rules.valueColumn = layout.value->index + 1;
    rules.valueHeader = layout.value->header;
    // A first setting from the column's role; rows with seconds change it below.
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
    // The order of the cases matters. Two time columns leave nothing to decide; seconds come
    // before the value's own role, as their sum replaces it; a counter's readings belong to a
    // moment, so starts and ends do not apply to them.
    if (layout.start && layout.end) {
        rules.times = TimeReading::startsAndEnds;
    } else if (!layout.seconds.empty()) {
        rules.times = TimeReading::minuteFrom;
        // The rows hold sums of counts now, even where the value column is named as a rate.
        rules.values = ValueReading::counts;
        notes.push_back(say(Text::noteMinuteFrom));
    } else if (rules.values == ValueReading::cumulative) {
        rules.times = TimeReading::ends;
        notes.push_back(say(Text::noteCumulative));
    } else if (layout.timesAreStarts || (!cells.times.stamps() && beginsAtZero(logged.rows))) {
        rules.times = TimeReading::starts;
        notes.push_back(say(layout.timesAreStarts ? Text::noteTimesAreStarts : Text::noteTimesFromZero));
    } else {
        // Where nothing speaks for starts, a time is taken as the end of its interval.
        rules.times = TimeReading::ends;
        notes.push_back(say(Text::noteTimesAreEnds));
    }
    if (layout.live) {
        rules.liveColumn = layout.live->index + 1;
        rules.liveHeader = layout.live->header;
        notes.push_back(say(Text::noteLiveTime, {{"column", layout.live->header}}));
    }
    if (rules.values == ValueReading::rate)
        notes.push_back(say(Text::noteRate, {{"column", layout.value->header}}));
    if (cells.times.clockTimes())
        notes.push_back(say(cells.times.crossedMidnight() ? Text::noteClockTimesMidnight : Text::noteClockTimes));
}

// The columns that were used, with their roles and units, for the summary.
void nameColumns(LoggedRows& logged, const Layout& layout, const TableCells& cells)
{
    // Relies on chooseReading having set the rules: the time column is listed by how it was read,
    // not by its name.
    const IntervalRules& rules = logged.rules;
    const Column& timeColumn = layout.time ? *layout.time : *layout.start;
    auto used = [&](const Column& c, const std::string& role, const std::string& unit) {
        logged.reading.columns.push_back({c.index + 1, c.header, role, unit});
    };
    if (layout.start && layout.end) {
        used(*layout.start, roleName(ColumnRole::start), cells.times.unit());
        used(*layout.end, roleName(ColumnRole::end), cells.ends->unit());
    } else {
        // A time that marks neither a start nor an end, as for a counter's readings or a GMC
        // minute, is listed as plain time.
        used(timeColumn, rules.times == TimeReading::starts ? roleName(ColumnRole::start)
                         : rules.times == TimeReading::ends && rules.values != ValueReading::cumulative
                             ? roleName(ColumnRole::end)
                             : roleName(ColumnRole::time),
             cells.times.unit());
    }
    // The first column of seconds stands for them all, so the summary does not list up to sixty.
    if (!layout.seconds.empty())
        used(layout.seconds.front(), roleName(ColumnRole::secondCount), "");
    used(*layout.value, roleName(layout.value->role),
         layout.value->role == ColumnRole::rate ? layout.value->unit : "");
    if (layout.live)
        used(*layout.live, roleName(ColumnRole::liveTime), layout.live->unit);
    // Joins the headers of the roles that are filled, as in "Start, End, Counts". The pointers
    // reach into the layout and are used only here.
    for (const Column* c : {layout.start ? &*layout.start : nullptr, layout.end ? &*layout.end : nullptr,
                            layout.time ? &*layout.time : nullptr, &*layout.value,
                            layout.live ? &*layout.live : nullptr})
        if (c)
            logged.columnsUsed += (logged.columnsUsed.empty() ? "" : ", ") + c->header;
}

// A text table of a spreadsheet, a teacher, phyphox, a GMC Data Viewer export or Rad Pro.
LoggedRows readTable(const std::vector<TextLine>& lines, const std::vector<TextLine>& comments,
                     const MeasurementReadOptions& options)
{
    const Header header = findHeader(lines, comments, options);
    const Layout layout = tableLayout(lines, header, options);
    // Where the separator is not a comma, a decimal comma needs no quotes, so the lines are not
    // searched.
    const bool quotedCommas = header.separator == ',' && quotesDecimalCommas(lines, header.firstData);
    LoggedRows logged;
    logged.headerLine = header.line.number;
    MeasurementReading& reading = logged.reading;
    reading.separator = header.separator;
    reading.headers = header.fields;
    // Told by the columns: columns of single seconds, or a counter's readings with a rate column
    // named cpm beside them.
    if (!layout.seconds.empty())
        reading.program = "GMC Data Viewer";
    else if (const auto mark = sessionMarkOf(layout, header); mark && folded(trimmed(mark->header)) == "cpm")
        reading.program = "Rad Pro";

    // A decimal comma is allowed unless the comma separates the cells, and even then if quoted
    // cells were found to use it.
    const TableCells cells =
        readCells(lines, header, layout, options, header.separator != ',' || quotedCommas, logged.rows);
    reading.decimalComma = cells.commaSeen;
    if (logged.rows.empty()) // every row below the header was blank
        throw MeasurementError(header.line.number, 0, "", say(Text::readerHeaderWithoutRows));
    const Column& timeColumn = layout.time ? *layout.time : *layout.start;
    // Tells the next step that the rows' times are still seconds since 1970, not minutes.
    logged.stampTimes = cells.times.stamps();
    logged.stampColumn = timeColumn.index + 1;
    logged.stampHeader = timeColumn.header;
    // Fetches a time as the file wrote it by splitting its line again, so the rows need not carry
    // the text. It holds a reference to lines and must not be called once readMeasurement has
    // given them back.
    logged.timeText = [&lines, index = timeColumn.index, separator = header.separator](const MeasuredRow& row) {
        return fieldOfLine(lines, row.line, index, separator);
    };
    // Has to follow readCells, as it looks at the rows and the kinds of time, and to come before
    // nameColumns, which reads the rules.
    chooseReading(logged, layout, header, cells, quotedCommas);
    nameColumns(logged, layout, cells);
    return logged;
}

// A column of counts alone, without a header: a stopwatch's table typed in,
// a spreadsheet's one column. None where the first line is no whole count
// alone; a later line that is none is refused at its place.
std::optional<LoggedRows> readSingleColumn(const std::vector<TextLine>& lines, const MeasurementReadOptions& options)
{
    // A choice of columns means that the caller sees a table, even one of a single column.
    if (!options.columns.empty())
        return std::nullopt;
    // Digits alone: a sign, a point or a separator makes the line something else, so a table's
    // first line is not taken here.
    const auto wholeCount = [](std::string_view text) -> std::optional<double> {
        const std::string_view t = trimmed(text);
        if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        return parseDecimal(t, false);
    };
    // The first line decides. From there on the text is held to be a column of counts, and a later
    // line of another form is an error, not a reason to try the next reader.
    if (!wholeCount(lines.front().text))
        return std::nullopt;
    const double seconds = options.intervalSeconds.value_or(singleColumnIntervalSeconds);
    LoggedRows logged;
    logged.headerLine = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TextLine& line = lines[i];
        const auto counts = wholeCount(line.text);
        if (!counts)
            throw MeasurementError(line.number, 1, "",
                                   say(Text::readerNoWholeCountSingle, {{"value", quotedText(trimmed(line.text))}}));
        MeasuredRow row;
        row.line = static_cast<std::uint32_t>(line.number);
        // The times are made up from the position: at 10 s a row, the third (i = 2) starts at 20
        // s, or 0.333 min.
        row.start = static_cast<double>(i) * seconds / 60.0;
        row.value = *counts;
        logged.rows.push_back(row);
    }
    // Row i counts from its own start to that of row i + 1, which fits a first time of 0.
    logged.rules.times = TimeReading::starts;
    logged.rules.values = ValueReading::counts;
    logged.rules.timeColumn = 1;
    logged.rules.valueColumn = 1;
    logged.stampColumn = 1;
    // The file has no times to show, so a row is named by its number, worked back from its start:
    // 20 s / 10 s + 1 = 3.
    logged.timeText = [seconds](const MeasuredRow& row) { return shortestText(row.start * 60.0 / seconds + 1.0); };
    logged.reading.columns.push_back({1, "", roleName(ColumnRole::counts), ""});
    logged.reading.headers = {""};
    // The note says whether the length of an interval was given or assumed, as the file itself
    // cannot tell.
    logged.reading.notes.push_back(say(options.intervalSeconds ? Text::noteSingleColumnGiven
                                                                : Text::noteSingleColumnAssumed,
                                        {{"seconds", numberText(seconds)}}));
    logged.columnsUsed = say(Text::columnNumber, {{"column", "1"}});
    logged.reading.singleColumn = true;
    return logged;
}

} // namespace

Measurement readMeasurement(std::string_view bytes, const MeasurementReadOptions& options)
{
    // The lines' texts are views, not copies, so decoded has to stay unchanged until lines and
    // comments are dropped.
    DecodedText decoded = decodeText(bytes);
    std::vector<TextLine> lines, comments;
    splitLines(decoded.utf8(), lines, comments);
    // A text of comments alone ends here too. The readers below rely on this check, as they take
    // lines.front() without asking.
    if (lines.empty())
        throw MeasurementError(0, 0, "", say(Text::readerEmptyText));
    // From the narrowest form to the widest: readTable comes last because it gives no empty result
    // but throws on what it cannot read.
    std::optional<LoggedRows> logged = readSingleColumn(lines, options);
    if (!logged)
        logged = readLoggerFile(lines, comments, options);
    if (!logged)
        logged = readTable(lines, comments, options);
    logged->reading.encoding = decoded.encoding;
    // Takes the rows over by move, so the encoding has to be set before it. It has to run while
    // lines still exist, as a table's timeText reads from them.
    CountedRows counted = countRows(std::move(*logged), options);
    // The text's lines and a converted copy are given back before the intervals are made:
    // of a long log, only the rows and the intervals are held at once.
    logged.reset();
    // A swap with an empty vector gives the memory back, which clear() need not do. The views go
    // first, then the text they point into.
    std::vector<TextLine>().swap(lines);
    std::vector<TextLine>().swap(comments);
    decoded = DecodedText{};
    return measurementOf(std::move(counted));
}
} // namespace velkora
