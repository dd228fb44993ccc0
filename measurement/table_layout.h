#pragma once
// A text table's layout: the line that names its columns (after titles, or a
// logger's behind '#'), and which columns hold the times, the ends, the
// counts and the live time, found by their names or taken as the user chose.

#include "measurement/column_vocabulary.h"
#include "measurement/measurement_reader.h"
#include "measurement/text_dialect.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace velkora {

struct TableLayout {
    std::optional<Column> start, end, time, value;
    std::optional<Column> live; // a click counter's live time
    std::vector<Column> seconds; // a GMC export's #1(CPS) ... #60(CPS)
    bool timesAreStarts = false;  // a single column named start/Beginn
};

struct TableHeader {
    TextLine line;
    std::vector<std::string> fields;
    char separator;
    std::size_t firstData; // index into the lines
    std::size_t titleLines = 0;
    bool commented = false;
    bool none = false; // columns chosen by number, and the first line is data
};

// The header: the first of the first lines that names a layout (after titles),
// else a commented one just before the data, else the first line. The text has lines.
TableHeader findHeader(const std::vector<TextLine>& lines, const std::vector<TextLine>& comments,
                       const MeasurementReadOptions& options);

// The columns the header names or the choice takes; the header checked for data below it.
TableLayout tableLayout(const std::vector<TextLine>& lines, const TableHeader& header,
                        const MeasurementReadOptions& options);

// A comma-separated file whose quoted cells hold decimal commas ("67,00"), as a German spreadsheet writes it.
bool quotesDecimalCommas(const std::vector<TextLine>& lines, std::size_t firstData);

// A rate column beside a counter's readings: where it is empty, the counter began a new session (Rad Pro).
std::optional<Column> sessionMarkOf(const TableLayout& layout, const TableHeader& header);

} // namespace velkora
