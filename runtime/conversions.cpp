#include "runtime/conversions.h"

#include "runtime/errors.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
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


namespace {

// The digits of |x| to `precision` significant digits, correctly rounded
// (ties to even), and the decimal exponent of the first: |x| ~ d0.d1d2... 10^exponent.
// The C library's %e is an exact conversion, so the digits do not depend on
// which library it is; the radix character of the locale is left out.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
};

DecimalDigits decimalDigits(double x, int precision)
{
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(x));
    DecimalDigits result;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            result.digits += *p;
    result.exponent = *p == 'e' ? std::atoi(p + 1) : 0;
    return result;
}

// The digits with the last one raised by 1, carried: 1.99 -> 2.00.
DecimalDigits nextUp(DecimalDigits d)
{
    std::size_t i = d.digits.size();
    while (i > 0 && d.digits[i - 1] == '9')
        d.digits[--i] = '0';
    if (i == 0) {
        d.digits.insert(d.digits.begin(), '1');
        d.digits.pop_back();
        ++d.exponent;
    } else {
        ++d.digits[i - 1];
    }
    return d;
}

bool readsBack(const DecimalDigits& d, double x)
{
    std::string text = std::signbit(x) ? "-" : "";
    text += d.digits + "e" + std::to_string(d.exponent - static_cast<int>(d.digits.size()) + 1);
    return std::strtod(text.c_str(), nullptr) == x;
}

// The fewest significant digits that read back as x (strtod is exact too),
// the closest to x among them. Mostly that is x rounded to so many digits;
// at a power of two the doubles below lie twice as close as those above, and
// the decimal one step above the rounded one may read back where it does not.
std::optional<DecimalDigits> digitsThatReadBack(double x, int precision)
{
    const DecimalDigits rounded = decimalDigits(x, precision);
    if (readsBack(rounded, x))
        return rounded;
    const DecimalDigits above = nextUp(rounded);
    if (readsBack(above, x))
        return above;
    return std::nullopt;
}

DecimalDigits shortestDigits(double x)
{
    // Some digits read back from a precision on, and 17 always do: bisection.
    int low = 1, high = 17;
    while (low < high) {
        const int middle = (low + high) / 2;
        if (digitsThatReadBack(x, middle))
            high = middle;
        else
            low = middle + 1;
    }
    return *digitsThatReadBack(x, low);
}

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

    // 17 significant digits of the exact value, ties to even.
    const DecimalDigits exact = decimalDigits(x, 17);
    const std::string& digits = exact.digits;
    const int exponent = exact.exponent;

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

std::string shortestTextByDecimalConversion(double x)
{
    // The form of std::to_chars without a format: the shorter of the fixed
    // and the scientific form of the shortest digits, fixed on a tie.
    if (std::isnan(x))
        return std::signbit(x) ? "-nan" : "nan";
    if (std::isinf(x))
        return x < 0 ? "-inf" : "inf";
    const std::string sign = std::signbit(x) ? "-" : "";
    if (x == 0.0)
        return sign + "0";
    const DecimalDigits d = shortestDigits(x);
    const int n = static_cast<int>(d.digits.size());

    std::string scientific = sign + d.digits.substr(0, 1);
    if (n > 1)
        scientific += "." + d.digits.substr(1);
    const int magnitude = d.exponent < 0 ? -d.exponent : d.exponent;
    scientific += d.exponent < 0 ? "e-" : "e+";
    if (magnitude < 10)
        scientific += '0';
    scientific += std::to_string(magnitude);

    const int beforePoint = d.exponent + 1;
    std::string fixed = sign;
    if (beforePoint >= n) {
        // A whole number: of the texts of this length, its own digits lie closest.
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(x));
        fixed += whole;
    }
    else if (beforePoint > 0)
        fixed += d.digits.substr(0, static_cast<std::size_t>(beforePoint)) + "." +
                 d.digits.substr(static_cast<std::size_t>(beforePoint));
    else
        fixed += "0." + std::string(static_cast<std::size_t>(-beforePoint), '0') + d.digits;
    return fixed.size() <= scientific.size() ? fixed : scientific;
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

std::string shortestText(double x)
{
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    // The standard fixes this text to the character; where the library has
    // it, it is the fast way to the same text.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, x);
    return std::string(buffer, result.ptr);
#else
    return shortestTextByDecimalConversion(x);
#endif
}

std::string fixedText(double x, int decimals)
{
    std::vector<char> buffer(static_cast<std::size_t>(320 + (decimals > 0 ? decimals : 0)));
    std::snprintf(buffer.data(), buffer.size(), "%.*f", decimals, x);
    std::string text;
    bool pointWritten = false;
    for (const char* p = buffer.data(); *p; ++p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == 'n' || *p == 'a' || *p == 'i' || *p == 'f')
            text += *p;
        else if (!pointWritten) {
            text += '.'; // the radix, of however many bytes
            pointWritten = true;
        }
    }
    return text;
}

std::string fixedText(double x, int decimals, char separator)
{
    std::string text = fixedText(x, decimals);
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

} // namespace velkora
