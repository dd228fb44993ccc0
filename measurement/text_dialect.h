#pragma once
// The dialect of a text table: its encoding, its lines, its separator, its
// fields and the decimals in them, as spreadsheets and loggers write them.

#include "runtime/utf8_text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velkora {

enum class TextEncoding { utf8, utf8WithMark, utf16LittleEndian, utf16BigEndian, windows1252 };

// "UTF-8", "UTF-8 mit BOM", "UTF-16 (LE)", "UTF-16 (BE)", "Windows-1252".
std::string encodingName(TextEncoding encoding);

// The text as UTF-8: UTF-8 bytes are viewed where they lie (a long log is not
// copied), others converted into `converted`. Valid while the bytes are.
struct DecodedText {
    std::string_view utf8() const { return isConverted ? std::string_view(converted) : original; }
    std::string converted;
    std::string_view original;
    bool isConverted = false;
    TextEncoding encoding = TextEncoding::utf8;
};

// UTF-16 with its byte order mark and UTF-8 with or without one as they are;
// any other text that is not valid UTF-8 is Windows-1252 (what Excel writes
// on a German Windows). The result views `bytes` where they are UTF-8. Throws MeasurementError for a broken UTF-16 text.
DecodedText decodeText(std::string_view bytes);

// True for what is plainly no text table, by its first bytes: a picture, a
// PDF, a zipped spreadsheet (.xlsx, .ods), an old .xls. (Other bytes with
// NULs the reader refuses at their line.)
bool isBinaryFile(std::string_view bytes);

struct TextLine {
    std::size_t number; // from 1
    std::string_view text;
};

// A spreadsheet's widest row (16384 columns): a line with more fields is no table.
inline constexpr std::size_t maxFieldsPerLine = 16384;

// The lines with something on them; lines that begin with '#' go to comments.
// Lines end at LF, or at CR in a text that has no LF.
// Throws MeasurementError for a NUL byte and for more than maxFieldsPerLine fields.
void splitLines(std::string_view text, std::vector<TextLine>& lines, std::vector<TextLine>& comments);

// A tab, ';' or ',' (the first of these outside quotes), or ' ' for runs of blanks.
char separatorOf(std::string_view header);

// The separator's name in the language chosen: "Tabulator", "Semikolon", "Komma", "Leerzeichen".
std::string separatorName(char separator);

// Splits one line at the separator (' ' for runs of blanks), with quoted fields.
std::vector<std::string> splitFields(std::string_view line, char separator);

// The field `index` (from 0) of the line numbered `number` among the lines; empty where there is none.
std::string fieldOfLine(const std::vector<TextLine>& lines, std::size_t number, std::size_t index, char separator);

// A decimal as spreadsheets write it: an optional sign, digits with one
// decimal mark ('.', or ',' where decimalComma), an exponent (1.5E-3). The
// nearest double (fast_float's, correctly rounded: the same in every build);
// none for anything else, or for a value too large for a double.
std::optional<double> parseDecimal(std::string_view text, bool decimalComma);

// A whole number written in groups of three digits: "1.000", "12,345,678",
// with one mark throughout; its value and the mark. None for anything else
// ("1.5", "1.0000", "1.000,5").
struct DigitGroups {
    double value = 0.0;
    char mark = '.';
};
std::optional<DigitGroups> parseDigitGroups(std::string_view text);

// "NaN", "nan", "-" and the like: a cell that says it holds nothing.
bool isEmptyCell(std::string_view text);

} // namespace velkora
