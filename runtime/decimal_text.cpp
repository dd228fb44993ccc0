#include "runtime/decimal_text.h"

#include "runtime/locale_separator.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

namespace velkora {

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

std::string shortestText(double x, char separator)
{
    std::string text = shortestText(x);
    std::replace(text.begin(), text.end(), '.', separator);
    return text;
}

} // namespace velkora
