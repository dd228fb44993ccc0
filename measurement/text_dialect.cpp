/*
 * Turns a file's bytes into UTF-8 text, lines, fields and numbers. decodeText settles the encoding
 * first, splitLines cuts its text into numbered lines and sets comments apart, separatorOf picks
 * the separator from one line, and splitFields uses it to cut a line into strings that
 * parseDecimal, isEmptyCell and parseDigitGroups interpret. The lines are views, so the decoded
 * text and the bytes below it must outlive them. Problems with a whole file or line throw a
 * MeasurementError, while a cell that is no number gives an empty optional.
 */
#include "measurement/text_dialect.h"

#include "measurement/measurement_error.h"
#include "texts/texts.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace velkora {

std::string encodingName(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::utf8: return "UTF-8";
    case TextEncoding::utf8WithMark: return say(Text::encodingUtf8WithMark);
    case TextEncoding::utf16LittleEndian: return "UTF-16 (LE)";
    case TextEncoding::utf16BigEndian: return "UTF-16 (BE)";
    case TextEncoding::windows1252: return "Windows-1252";
    }
    return "";
}

namespace {

// Windows-1252's characters 0x80 to 0x9F; the rest of the upper half is Latin-1.
constexpr std::array<std::uint16_t, 32> cp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// The byte order mark must already be cut off. An odd length is refused first, which lets unit()
// read two bytes at each even index without running past the end.
std::string fromUtf16(std::string_view bytes, bool bigEndian)
{
    if (bytes.size() % 2 != 0)
        throw MeasurementError(0, 0, "", say(Text::readerHalfUtf16));
    std::string out;
    out.reserve(bytes.size() / 2);
    auto unit = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<std::uint32_t>(bigEndian ? (a << 8) | b : (b << 8) | a);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        std::uint32_t c = unit(i);
        // A pair of surrogates makes one character: 0xD83D and 0xDE00 give 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600. The bound on i + 3 makes sure that the second unit is there.
        if (c >= 0xD800 && c < 0xDC00 && i + 3 < bytes.size()) {
            const std::uint32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        // A surrogate left without its partner becomes the replacement character, since valid
        // UTF-8 cannot hold it. The unit after it has not been skipped and is read in the next
        // round.
        if (c >= 0xD800 && c < 0xE000)
            c = 0xFFFD;
        appendUtf8(out, c);
    }
    return out;
}

} // namespace

DecodedText decodeText(std::string_view bytes)
{
    const auto converted = [](std::string text, TextEncoding encoding) {
        DecodedText d;
        d.converted = std::move(text);
        d.isConverted = true;
        d.encoding = encoding;
        return d;
    };
    const auto viewed = [](std::string_view text, TextEncoding encoding) {
        DecodedText d;
        d.original = text;
        d.encoding = encoding;
        return d;
    };
    // The marks are tested first because they settle the encoding. Windows-1252 comes last because
    // this code can read any bytes as it, so an earlier place would hide the other cases.
    if (bytes.starts_with("\xFF\xFE"))
        return converted(fromUtf16(bytes.substr(2), false), TextEncoding::utf16LittleEndian);
    if (bytes.starts_with("\xFE\xFF"))
        return converted(fromUtf16(bytes.substr(2), true), TextEncoding::utf16BigEndian);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return viewed(bytes.substr(3), TextEncoding::utf8WithMark);
    if (isValidUtf8(bytes))
        return viewed(bytes, TextEncoding::utf8);
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Below 0x80 the byte is ASCII, 0x80 to 0x9F go through the table (0x80 becomes 0x20AC,
        // the euro sign), and from 0xA0 on the byte equals its code point.
        appendUtf8(out, c < 0x80 ? c : c < 0xA0 ? cp1252High[c - 0x80] : c);
    }
    return converted(std::move(out), TextEncoding::windows1252);
}

bool isBinaryFile(std::string_view bytes)
{
    for (std::string_view magic : {std::string_view("PK\x03\x04", 4), std::string_view("\x89PNG"),
                                   std::string_view("\xFF\xD8\xFF"), std::string_view("GIF8"),
                                   std::string_view("%PDF"), std::string_view("\xD0\xCF\x11\xE0")})
        if (bytes.starts_with(magic))
            return true;
    return false;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }
} // namespace

void splitLines(std::string_view text, std::vector<TextLine>& lines, std::vector<TextLine>& comments)
{
    // A line ends at LF (a CR before it is a blank at its end); in a text
    // without any LF, as a Macintosh's spreadsheet writes its "CSV", at CR.
    const char lineEnd = text.find('\n') == std::string_view::npos && text.find('\r') != std::string_view::npos ? '\r'
                                                                                                              : '\n';
    // As many as the text has: no doubling of a long log's list.
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), lineEnd)) + 1);
    // Blank lines and comments are counted too, so a number in a message matches the line in the
    // user's file.
    std::size_t number = 0;
    // The <= gives an empty text one empty line and lets a text that ends with a line end yield
    // one more; both are dropped below as having no content.
    for (std::size_t begin = 0; begin <= text.size();) {
        auto end = text.find(lineEnd, begin);
        if (end == std::string_view::npos)
            end = text.size();
        // The rows keep their line in 32 bits; a text of more lines is no log (and over 4 GB).
        if (++number > std::numeric_limits<std::uint32_t>::max())
            throw MeasurementError(0, 0, "", say(Text::readerTooManyLines));
        const std::string_view line = text.substr(begin, end - begin);
        if (line.find('\0') != std::string_view::npos)
            throw MeasurementError(number, 0, "", say(Text::readerNulByte));
        // Each field becomes a string: a line of a million separators would take a million of them.
        if (line.size() >= maxFieldsPerLine)
            for (char separator : {';', ',', '\t'})
                if (static_cast<std::size_t>(std::count(line.begin(), line.end(), separator)) >= maxFieldsPerLine)
                    throw MeasurementError(number, 0, "",
                                           say(Text::readerTooManyFields, {{"fields", std::to_string(maxFieldsPerLine)}}));
        // Trimming serves the test alone; the line is stored as it stands, since a leading tab
        // marks an empty first field in a tab-separated table.
        const std::string_view content = trimmed(line);
        if (!content.empty())
            (content.front() == '#' ? comments : lines).push_back({number, line});
        begin = end + 1;
    }
}

// A tab decides at once, but ';' and ',' wait for the end of the line: in "1,5;20" the comma comes
// first and is a decimal mark, so ';' must win. A doubled quote flips the state twice and changes
// nothing.
char separatorOf(std::string_view header)
{
    bool quoted = false;
    bool semicolon = false;
    bool comma = false;
    for (char c : header) {
        if (c == '"')
            quoted = !quoted;
        if (quoted)
            continue;
        if (c == '\t')
            return '\t';
        semicolon = semicolon || c == ';';
        comma = comma || c == ',';
    }
    return semicolon ? ';' : comma ? ',' : ' ';
}

std::string separatorName(char separator)
{
    switch (separator) {
    case '\t': return say(Text::separatorTab);
    case ';': return say(Text::separatorSemicolon);
    case ',': return say(Text::separatorComma);
    default: return say(Text::separatorBlank);
    }
}

std::vector<std::string> splitFields(std::string_view line, char separator)
{
    std::vector<std::string> fields;
    std::string field;
    bool quoted = false;
    bool fieldStarted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field when nothing but blanks stands before it; later in a field,
        // as in 5", it is an ordinary character. Setting fieldStarted keeps an empty "" as a field
        // where blanks separate.
        if (c == '"' && trimmed(field).empty()) {
            field.clear();
            quoted = true;
            fieldStarted = true;
            continue;
        }
        const bool splits = separator == ' ' ? isBlank(c) : c == separator;
        if (splits) {
            if (separator == ' ' && !fieldStarted && field.empty())
                continue; // runs of blanks are one separator
            fields.emplace_back(trimmed(field));
            field.clear();
            fieldStarted = false;
            continue;
        }
        field += c;
        fieldStarted = fieldStarted || !isBlank(c);
    }
    // With a real separator the last field is added even when empty: "1;2;" has three fields. With
    // blanks, trailing ones add no field.
    if (separator != ' ' || fieldStarted || !field.empty())
        fields.emplace_back(trimmed(field));
    return fields;
}


// A binary search, which needs the lines in rising order of number, as splitLines writes them.
// Numbers have gaps where blank lines and comments were left out, so the hit must be compared
// again.
std::string fieldOfLine(const std::vector<TextLine>& lines, std::size_t number, std::size_t index, char separator)
{
    const auto at = std::lower_bound(lines.begin(), lines.end(), number,
                                     [](const TextLine& l, std::size_t n) { return l.number < n; });
    if (at == lines.end() || at->number != number)
        return {};
    const std::vector<std::string> fields = splitFields(at->text, separator);
    return index < fields.size() ? fields[index] : std::string();
}

std::optional<double> parseDecimal(std::string_view text, bool decimalComma)
{
    const std::string_view s = trimmed(text);
    // The form first, which fast_float is more lenient about ("inf", "nan", a lone sign).
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // fast_float by default takes a leading minus but no plus, so the plus is left out of what it
    // is given.
    const std::size_t body = !s.empty() && s[0] == '+' ? 1 : 0;
    bool digits = false;
    auto skipDigits = [&] {
        const std::size_t from = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        digits = digits || i > from;
    };
    skipDigits();
    char mark = '.';
    // One mark is taken at most. In "1.000,5" the comma is left over and the check for the end
    // refuses the text; "5." and ".5" pass, while a lone mark has no digits.
    if (i < s.size() && (s[i] == '.' || (decimalComma && s[i] == ','))) {
        mark = s[i++];
        skipDigits();
    }
    if (!digits)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t exponentStart = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i;
        if (i == exponentStart)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;
    // The nearest double, correctly rounded in every build.
    double value = 0.0;
    const auto [end, error] = fast_float::from_chars_advanced(
        s.data() + body, s.data() + s.size(), value, fast_float::parse_options{fast_float::chars_format::general, mark});
    if (error != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isEmptyCell(std::string_view text)
{
    const std::string_view s = trimmed(text);
    return s.empty() || s == "NaN" || s == "nan" || s == "NAN" || s == "-" || s == "—" || s == "n/a" ||
           s == "N/A";
}

// Reads "12,345,678" as 12, then 345 and 678 in steps of four characters. "1.000" gives 1000 here
// but 1 in parseDecimal, so the caller has to decide which reading holds.
std::optional<DigitGroups> parseDigitGroups(std::string_view text)
{
    const std::string_view t = trimmed(text);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t first = t.find_first_of(".,");
    if (first == std::string_view::npos || first == 0 || first > 3 ||
        !std::all_of(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(first), isDigit))
        return std::nullopt;
    const char mark = t[first];
    std::string digits(t.substr(0, first));
    for (std::size_t i = first; i < t.size(); i += 4) {
        // The length is tested before the three digits are read, so a short last group as in "1.5"
        // is refused without reading past the end.
        if (t[i] != mark || i + 4 > t.size() || !isDigit(t[i + 1]) || !isDigit(t[i + 2]) || !isDigit(t[i + 3]))
            return std::nullopt;
        digits += t.substr(i + 1, 3);
    }
    const auto value = parseDecimal(digits, false);
    if (!value)
        return std::nullopt;
    return DigitGroups{*value, mark};
}

} // namespace velkora
