/*
 * Finds the line of a text table that names its columns and decides which columns give the times,
 * the ends, the counts and the live time. findHeader comes first: it tries candidate lines until
 * one yields a layout. Its result is handed to tableLayout, which builds the layout again, this
 * time throwing a MeasurementError that says what is wrong. Both go by the user's chosen columns
 * where there are some, else by the header's names. sessionMarkOf needs the finished layout,
 * because it reads the value column's role without a check.
 */
#include "measurement/table_layout.h"

#include "measurement/logger_files.h"
#include "measurement/timestamps.h"
#include "runtime/decimal_text.h"
#include "runtime/utf8_text.h"
#include "runtime/visible_text.h"
#include "texts/texts.h"

#include <algorithm>

namespace velkora {

namespace {

// Takes the columns in the order they were chosen: the last is the value, those before it are
// times. Two columns give one time and a value; three give start, end and value, whatever their
// names say about start and end.
TableLayout layoutByChoice(std::size_t headerLine, const std::vector<std::string>& headers,
                      const std::vector<std::string>& choice)
{
    if (choice.size() != 2 && choice.size() != 3)
        throw MeasurementError(0, 0, "", say(Text::readerColumnChoiceShape));
    std::vector<Column> columns;
    for (const std::string& c : choice) {
        const auto index = columnOfChoice(c, headers);
        if (!index) {
            // A choice of digits alone is treated as a column number, so the message tells how
            // many columns there are; anything else is reported as a missing name.
            const std::string wanted(trimmed(c));
            throw MeasurementError(headerLine, 0, "",
                                   wanted.find_first_not_of("0123456789") == std::string::npos && !wanted.empty()
                                       ? say(Text::readerChoiceColumnBeyond,
                                              {{"column", wanted}, {"columns", std::to_string(headers.size())}})
                                       : say(Text::readerChoiceNameMissing, {{"name", quotedText(c)}}));
        }
        for (const Column& chosen : columns)
            if (chosen.index == *index)
                throw MeasurementError(headerLine, *index + 1, headers[*index],
                                       say(Text::readerChoiceColumnTwice, {{"column", std::to_string(*index + 1)}}));
        columns.push_back(describeColumn(*index, headers[*index]));
    }
    TableLayout layout;
    Column value = columns.back();
    // The choice outweighs a name that says nothing of counts: such a column is read as counts. A
    // recognised rate or cumulative column keeps its role and the unit its header gave.
    if (value.role != ColumnRole::rate && value.role != ColumnRole::cumulative) {
        value.role = ColumnRole::counts;
        value.minutesPerUnit = 1.0;
    }
    layout.value = value;
    for (std::size_t i = 0; i + 1 < columns.size(); ++i) {
        // A reference, so that the changes reach the copies made into the layout below. A column
        // whose name gives no time role is taken to be in minutes.
        Column& time = columns[i];
        if (!isTimeRole(time.role))
            time.minutesPerUnit = 1.0;
        if (columns.size() == 3)
            time.role = i == 0 ? ColumnRole::start : ColumnRole::end;
    }
    if (columns.size() == 3) {
        layout.start = columns[0];
        layout.end = columns[1];
    } else {
        layout.timesAreStarts = columns[0].role == ColumnRole::start;
        layout.time = columns[0];
    }
    return layout;
}

// Which of two columns of one role is taken: counts before a counter's readings before a rate.
int valuePreference(ColumnRole role)
{
    return role == ColumnRole::counts ? 0 : role == ColumnRole::cumulative ? 1 : 2;
}

// The layout that the header's names give; none where they name no counts or no times.
std::optional<TableLayout> layoutByNames(const std::vector<std::string>& headers, std::string* problem,
                                    MeasurementNeed* need = nullptr)
{
    TableLayout layout;
    for (std::size_t i = 0; i < headers.size(); ++i) {
        const Column column = describeColumn(i, headers[i]);
        // Keeps the column of lowest rank; on equal ranks the one further left stays, because the
        // comparison is strict.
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
            // Here the role decides and the rank is not consulted. With a rate in column 1 and
            // counts in column 3, preference 0 beats 2 and column 3 is taken; a second counts
            // column changes nothing.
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
    if (layout.start && layout.end) {
        layout.time.reset();
    } else if (layout.end || layout.time) {
        // A lone end column goes before a time column. A start without an end is dropped here, so
        // start plus time reads as time alone and timesAreStarts stays false.
        layout.time = layout.end ? layout.end : layout.time;
        layout.start.reset();
        layout.end.reset();
    } else if (layout.start) {
        // Moved into `time` with the flag set, so that a single time column is found in the same
        // place whatever its role was.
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

// Empty fields pass as well, so a row like "1,5;;20" counts as numbers, and so does a row of empty
// fields alone.
bool allNumbers(const std::vector<std::string>& fields)
{
    return std::all_of(fields.begin(), fields.end(),
                       [](const std::string& f) { return parseDecimal(f, true).has_value() || f.empty(); });
}


bool isDataCell(const std::string& text)
{
    return text.empty() || isEmptyCell(text) || parseDecimal(text, true) || parseTimestamp(text) ||
           parseTimeOfDay(text);
}

bool allDigits(std::string_view text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

} // namespace

// `lines` must not be empty, since its front is read without a check. When no line fits, the first
// line is returned as the header all the same, so that tableLayout can throw with a line number.
TableHeader findHeader(const std::vector<TextLine>& lines, const std::vector<TextLine>& comments,
                  const MeasurementReadOptions& options)
{
    auto fits = [&](const std::vector<std::string>& fields) {
        if (!options.columns.empty())
            return std::all_of(options.columns.begin(), options.columns.end(),
                               [&](const std::string& c) { return columnOfChoice(c, fields).has_value(); });
        return layoutByNames(fields, nullptr).has_value();
    };
    if (!options.columns.empty() &&
        std::all_of(options.columns.begin(), options.columns.end(),
                    [](const std::string& c) { return allDigits(trimmed(c)); })) {
        // Columns chosen by number: a first line whose chosen fields are numbers or times is data, not a header.
        const char separator = separatorOf(lines.front().text);
        const std::vector<std::string> fields = splitFields(lines.front().text, separator);
        if (std::all_of(options.columns.begin(), options.columns.end(), [&](const std::string& c) {
                const std::string_view digits = trimmed(c);
                // Checked before std::stoul, which would throw on a number too large; allDigits
                // has already ruled out empty text and signs.
                if (digits.size() >= 6)
                    return false;
                const std::size_t number = std::stoul(std::string(digits));
                // Chosen numbers count from 1. Choosing 1 and 3 on "10:00;x;25" looks at "10:00"
                // and "25"; both are data cells, so the line is a row and firstData stays 0.
                return number >= 1 && number <= fields.size() && isDataCell(std::string(trimmed(fields[number - 1])));
            }))
            return {{lines.front().number, ""}, std::vector<std::string>(fields.size()), separator, 0, 0, false, true};
    }
    const std::size_t searched = std::min<std::size_t>(lines.size(), 10);
    for (std::size_t i = 0; i < searched; ++i) {
        const char separator = separatorOf(lines[i].text);
        std::vector<std::string> fields = splitFields(lines[i].text, separator);
        // A row of numbers ends the search, so a later line cannot become the header and turn
        // measured rows into titles above it.
        if (allNumbers(fields))
            break; // the data have begun
        if (fits(fields))
            return {lines[i], std::move(fields), separator, i + 1, i, false};
    }
    // A logger's header behind '#', the last comment before the first line.
    const TextLine* last = nullptr;
    for (const TextLine& c : comments)
        if (c.number < lines.front().number)
            last = &c;
    if (last) {
        std::string_view text = trimmed(last->text);
        text.remove_prefix(1);
        const char separator = separatorOf(text);
        std::vector<std::string> fields = splitFields(text, separator);
        if (fields.size() > 1 && fits(fields))
            return {{last->number, text}, std::move(fields), separator, 0, 0, true};
    }
    const char separator = separatorOf(lines.front().text);
    return {lines.front(), splitFields(lines.front().text, separator), separator, 1, 0, false};
}

bool quotesDecimalCommas(const std::vector<TextLine>& lines, std::size_t firstData)
{
    // Looks at 200 lines at most, which bounds the cost for a long log. The first hit decides: a
    // quoted "67,00" parses as a decimal, while "a,b" does not and the search goes on after its
    // closing quote.
    for (std::size_t i = firstData; i < lines.size() && i < firstData + 200; ++i) {
        const std::string_view text = lines[i].text;
        for (std::size_t open = text.find('"'); open != std::string_view::npos;) {
            const std::size_t close = text.find('"', open + 1);
            if (close == std::string_view::npos)
                break;
            const std::string_view cell = text.substr(open + 1, close - open - 1);
            if (cell.find(',') != std::string_view::npos && parseDecimal(cell, true))
                return true;
            open = text.find('"', close + 1);
        }
    }
    return false;
}

TableLayout tableLayout(const std::vector<TextLine>& lines, const TableHeader& header, const MeasurementReadOptions& options)
{
    // Two kinds of header are exempt: with `none` set the fields are all blank, which allNumbers
    // would take for numbers, and a commented one has already passed findHeader's test.
    if (!header.commented && !header.none && allNumbers(header.fields))
        throw MeasurementError(header.line.number, 0, "",
                               say(Text::readerHeaderIsNumbers));
    TableLayout layout;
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
    if (layout.value->role == ColumnRole::rate && !layout.value->unknownUnit.empty())
        throw MeasurementError(header.line.number, layout.value->index + 1, layout.value->header,
                               say(Text::readerRateUnitUnknown, {{"unit", quotedText(layout.value->unknownUnit)}}));
    if (layout.live && (layout.live->unit.empty() || !layout.live->unknownUnit.empty()))
        throw MeasurementError(header.line.number, layout.live->index + 1, layout.live->header,
                               say(Text::readerLiveTimeNeedsUnit));
    return layout;
}

// Gives a column only when the values are a counter's readings, and then the leftmost rate column.
// The header's names are read again, because the layout keeps one value column and drops the rate
// beside it.
std::optional<Column> sessionMarkOf(const TableLayout& layout, const TableHeader& header)
{
    if (layout.value->role != ColumnRole::cumulative)
        return std::nullopt;
    for (std::size_t i = 0; i < header.fields.size(); ++i)
        if (const Column c = describeColumn(i, header.fields[i]); c.role == ColumnRole::rate)
            return c;
    return std::nullopt;
}

} // namespace velkora
