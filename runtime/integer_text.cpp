/*
 * Turns doubles into integers and integer texts into numbers and back. roundToInt32 leaves the NaN
 * and range checks to round and only narrows its result. textToInt walks one position through
 * blanks, sign, prefix and digits, building an unsigned magnitude; each refusal goes through
 * rejectInteger, which throws with the whole original text.
 */
#include "runtime/integer_text.h"

#include "runtime/errors.h"

#include <charconv>
#include <cmath>

namespace velkora {

std::int64_t round(double x)
{
    // Tested first because both range comparisons below are false for a NaN, which would then
    // reach the cast.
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
    // Wraps modulo 2^32 instead of raising: 4294967297.0 gives 1.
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
    // Above every base, so the caller's digit >= base test rejects it.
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
    // Stops blank texts and a lone sign or prefix such as "-" or "$", which would otherwise yield
    // 0.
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
        // Checked before multiplying, so value never wraps: with limit 2^63 - 1,
        // 922337203685477580 may take a 7 but not an 8.
        if (value > (limit - digit) / base)
            rejectInteger(text);
        value = value * base + digit;
    }
    // Negated modulo 2^64, so "-1" becomes all one bits and narrows to -1.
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

} // namespace velkora
