#include "runtime/conversions.h"

#include "runtime/errors.h"

#include <cassert>
#include <charconv>
#include <clocale>
#include <cmath>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <vector>

namespace velkora {

std::int64_t round(double x)
{
    if (std::isnan(x))
        throw EInvalidOp();
    const double nearest = std::nearbyint(x); // round-to-nearest is the process mode
    // -2^63 is representable, 2^63 is not.
    if (nearest < -9223372036854775808.0 || nearest >= 9223372036854775808.0)
        throw EInvalidOp();
    return static_cast<std::int64_t>(nearest);
}

std::int32_t roundToInt32(double x)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(round(x)));
}

namespace {

[[noreturn]] void rejectInteger(std::string_view text)
{
    std::string message;
    message.reserve(text.size() + 24);
    message += '"';
    message += text;
    message += "\" is an invalid integer";
    throw EConvertError(message);
}

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

} // namespace

std::int32_t textToInt(std::string_view text)
{
    if (text.size() > 255)
        rejectInteger(text);
    std::size_t pos = 0;
    const std::size_t n = text.size();
    while (pos < n && (text[pos] == ' ' || text[pos] == '\t'))
        ++pos;
    bool negative = false;
    if (pos < n && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    unsigned base = 10;
    if (pos < n) {
        const char c = text[pos];
        if (c == '$' || c == 'x' || c == 'X') {
            base = 16;
            ++pos;
        } else if (c == '0' && pos + 1 < n && (text[pos + 1] == 'x' || text[pos + 1] == 'X')) {
            base = 16;
            pos += 2;
        } else if (c == '%') {
            base = 2;
            ++pos;
        } else if (c == '&') {
            base = 8;
            ++pos;
        }
    }
    if (pos == n)
        rejectInteger(text);

    // Decimal magnitudes are bounded by the signed range (one more for a minus),
    // the other bases by the unsigned range.
    const std::uint64_t limit = base != 10 ? UINT64_MAX
                                : negative ? std::uint64_t{1} << 63
                                           : (std::uint64_t{1} << 63) - 1;
    std::uint64_t value = 0;
    for (; pos < n; ++pos) {
        const unsigned digit = static_cast<unsigned>(digitValue(text[pos]));
        if (digit >= base)
            rejectInteger(text);
        if (value > (limit - digit) / base)
            rejectInteger(text);
        value = value * base + digit;
    }
    if (negative)
        value = std::uint64_t{0} - value;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::string intToText(std::int32_t n)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
    return std::string(buffer, result.ptr);
}

std::string shortestText(double x)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, result.ptr);
}

namespace {

// A first dropped 4 followed by 9...98 or 9...99 (at least three digits) rounds up.
bool roundsUp(std::string_view dropped)
{
    if (dropped.empty())
        return false;
    if (dropped[0] >= '5')
        return true;
    if (dropped[0] != '4')
        return false;
    const std::string_view rest = dropped.substr(1);
    if (rest.size() < 3)
        return false;
    for (std::size_t i = 0; i + 1 < rest.size(); ++i)
        if (rest[i] != '9')
            return false;
    return rest.back() == '8' || rest.back() == '9';
}

} // namespace

std::string formatOneDecimal(double x, char separator)
{
    assert(std::isfinite(x) && "formatOneDecimal takes finite values only");

    // 17 significant digits of the exact value, ties to even: d.dddddddddddddddde±XX
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(x),
                                      std::chars_format::scientific, 16);
    const std::string_view repr(buffer, result.ptr);
    std::string digits;
    digits += repr[0];
    digits.append(repr.substr(2, 16));
    int exponent = 0;
    const std::string_view exponentText = repr.substr(repr.find('e') + 1);
    std::from_chars(exponentText.data() + (exponentText[0] == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);

    // Digits down to the tenths: exponent + 2 of them.
    const int kept = exponent + 2;
    std::string tenths;
    std::string_view dropped;
    if (kept <= 0) {
        tenths = "0";
        if (kept == 0)
            dropped = digits; // the first dropped digit is the hundredths
    } else if (kept >= 17) {
        tenths = digits + std::string(static_cast<std::size_t>(kept - 17), '0');
    } else {
        tenths = digits.substr(0, static_cast<std::size_t>(kept));
        dropped = std::string_view(digits).substr(static_cast<std::size_t>(kept));
    }

    if (roundsUp(dropped)) {
        std::size_t i = tenths.size();
        while (i > 0 && tenths[i - 1] == '9')
            tenths[--i] = '0';
        if (i == 0)
            tenths.insert(tenths.begin(), '1');
        else
            ++tenths[i - 1];
    }

    std::string text;
    if (x < 0)
        text += '-';
    if (tenths.size() == 1)
        text += '0';
    else
        text.append(tenths, 0, tenths.size() - 1);
    text += separator;
    text += tenths.back();
    return text;
}

std::string formatOneDecimal(double x)
{
    return formatOneDecimal(x, decimalSeparator());
}

namespace {

std::vector<char32_t> decodeUtf8(std::string_view text)
{
    std::vector<char32_t> codePoints;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return {}; // not UTF-8: no usable answer
        char32_t cp = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return {};
            cp = (cp << 6) | (next & 0x3F);
        }
        codePoints.push_back(cp);
        i += length;
    }
    return codePoints;
}

bool isSpaceLike(char32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x2002 || c == 0x2003 || c == 0x2009 || c == 0x202F;
}

char readSeparatorFromEnvironment()
{
    locale_t locale = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (locale == static_cast<locale_t>(0))
        return '.';
    const char* point = nl_langinfo_l(RADIXCHAR, locale);
    const char separator = separatorFromLocaleText(point ? point : "");
    freelocale(locale);
    return separator;
}

} // namespace

std::string visibleText(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string visible;
    visible.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            visible += "\\x";
            visible += hex[byte >> 4];
            visible += hex[byte & 0xF];
        } else {
            visible += c;
        }
    }
    return visible;
}

char separatorFromLocaleText(std::string_view utf8)
{
    const std::vector<char32_t> codePoints = decodeUtf8(utf8);
    if (codePoints.empty())
        return '.';
    char32_t chosen = codePoints.front();
    for (char32_t c : codePoints) {
        if (!isSpaceLike(c)) {
            chosen = c;
            break;
        }
    }
    if (isSpaceLike(chosen))
        return ' ';
    if (chosen < 0x80)
        return static_cast<char>(chosen);
    switch (chosen) {
    case 0x00B7: return '.';
    case 0x066B: return ',';
    case 0x02D9:
    case 0x066C:
    case 0x2396: return '\'';
    case 0x2014: return '-';
    default: return '.';
    }
}

char decimalSeparator()
{
    static const char separator = readSeparatorFromEnvironment();
    return separator;
}

} // namespace velkora
