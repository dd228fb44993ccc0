/*
 * Turns the bytes of a measurement into counting intervals in one pass: decode, split into lines
 * and comments, read rows, count, make intervals. Three readers are tried in turn, a bare column
 * of counts, a logger's file and a table with a header, and the first two give none to pass the
 * text on. Each fills the same LoggedRows, rows with the rules to read them by, so the steps after
 * it need not know which one ran. Problems leave as a MeasurementError, which measurementErrorLine
 * turns into one line of text.
 */
#include "measurement/measurement_reader.h"

#include "measurement/column_vocabulary.h"
#include "measurement/logged_rows.h"
#include "measurement/logger_files.h"
#include "measurement/measurement_intervals.h"
#include "measurement/table_cells.h"
#include "measurement/table_layout.h"
#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>

namespace velkora {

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

std::vector<std::string> splitColumnChoice(std::string_view text)
{
    std::vector<std::string> parts;
    std::size_t begin = 0;
    for (;;) {
        const auto comma = text.find(',', begin);
        // Empty entries are kept, so "a,,b" gives three parts and an empty text gives one empty
        // part. At the last entry comma is npos, and substr stops at the end of the text.
        parts.emplace_back(trimmed(text.substr(begin, comma - begin)));
        if (comma == std::string_view::npos)
            break;
        begin = comma + 1;
    }
    return parts;
}

namespace {

// A text table of a spreadsheet, a teacher, phyphox, a GMC Data Viewer export or Rad Pro.
LoggedRows readTable(const std::vector<TextLine>& lines, const std::vector<TextLine>& comments,
                     const MeasurementReadOptions& options)
{
    const TableHeader header = findHeader(lines, comments, options);
    const TableLayout layout = tableLayout(lines, header, options);
    const bool quotedCommas = header.separator == ',' && quotesDecimalCommas(lines, header.firstData);
    LoggedRows logged;
    logged.headerLine = header.line.number;
    MeasurementReading& reading = logged.reading;
    reading.separator = header.separator;
    reading.headers = header.fields;
    // The first match names the program, so the mark in a comment goes before what the columns
    // suggest; where nothing matches the name stays empty.
    if (std::any_of(comments.begin(), comments.end(),
                    [](const TextLine& c) { return c.text.find(clickCountsMark) != std::string_view::npos; }))
        reading.program = "velkora-sim"; // clicks it counted in a sound recording
    else if (!layout.seconds.empty())
        reading.program = "GMC Data Viewer";
    else if (const auto mark = sessionMarkOf(layout, header); mark && folded(trimmed(mark->header)) == "cpm")
        reading.program = "Rad Pro";

    readTableRows(logged, lines, header, layout, options, quotedCommas);
    return logged;
}

// A column of counts alone, without a header: a stopwatch's table typed in,
// a spreadsheet's one column. None where the first line is no whole count
// alone; a later line that is none is refused at its place.
std::optional<LoggedRows> readSingleColumn(const std::vector<TextLine>& lines, const MeasurementReadOptions& options)
{
    // Columns chosen by the caller need the table reader, even where the text is digits alone.
    if (!options.columns.empty())
        return std::nullopt;
    // Digits only: "12" is a count, while "12.0", "-3" and a blank text are none.
    const auto wholeCount = [](std::string_view text) -> std::optional<double> {
        const std::string_view t = trimmed(text);
        if (t.empty() || t.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        return parseDecimal(t, false);
    };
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
        // Each start is worked out from the row's index, not summed up, so rounding does not build
        // up: at 30 s the rows start at 0, 0.5 and 1 min.
        row.start = static_cast<double>(i) * seconds / 60.0;
        row.value = *counts;
        logged.rows.push_back(row);
    }
    // Each count reaches to the start of the next row, and the last takes its length from the
    // steps before it; intervalsOfRows therefore refuses a single row.
    logged.rules.times = TimeReading::starts;
    logged.rules.values = ValueReading::counts;
    logged.rules.timeColumn = 1;
    logged.rules.valueColumn = 1;
    logged.stampColumn = 1;
    // Turns the start back into the count's place in the column, from 1: at 30 s a start of 1 min
    // gives 1 * 60 / 30 + 1 = 3.
    logged.timeText = [seconds](const MeasuredRow& row) { return shortestText(row.start * 60.0 / seconds + 1.0); };
    logged.reading.columns.push_back({1, "", roleName(ColumnRole::counts), ""});
    logged.reading.headers = {""};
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
    DecodedText decoded = decodeText(bytes);
    std::vector<TextLine> lines, comments;
    splitLines(decoded.utf8(), lines, comments);
    if (lines.empty())
        throw MeasurementError(0, 0, "", say(Text::readerEmptyText));
    // The order matters: a bare column has no header for readTable to find, and readTable comes
    // last because it returns rows or throws, never none.
    std::optional<LoggedRows> logged = readSingleColumn(lines, options);
    if (!logged)
        logged = readLoggerFile(lines, comments, options);
    if (!logged)
        logged = readTable(lines, comments, options);
    // The readers see only the split lines, so the encoding is filled in here for all three.
    logged->reading.encoding = decoded.encoding;
    CountedRows counted = countRows(std::move(*logged), options);
    // The text's lines and a converted copy are given back before the intervals are made:
    // of a long log, only the rows and the intervals are held at once.
    logged.reset();
    std::vector<TextLine>().swap(lines);
    std::vector<TextLine>().swap(comments);
    decoded = DecodedText{};
    return measurementOf(std::move(counted));
}
} // namespace velkora
