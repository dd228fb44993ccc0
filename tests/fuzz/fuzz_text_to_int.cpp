// textToInt against a reference written from the rules: blanks and tabs, one
// sign, a base prefix, digits of that base to the end, at most 255 bytes, the
// magnitude within the 64-bit range, the low 32 bits as the value; a rejected
// text gives its quoted message, NUL bytes included.

#include "runtime/errors.h"
#include "runtime/integer_text.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// A digit up to 15 whatever the base is, so the caller must still compare it with the base: '9'
// gives 9 here and is refused there in a binary text.
int digitOf(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::int32_t> reference(std::string_view text)
{
    // The limit counts the whole text, with its blanks, sign and prefix.
    if (text.size() > 255)
        return std::nullopt;
    std::string_view rest = text;
    while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
        rest.remove_prefix(1);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    int base = 10;
    // The sign comes before the prefix: "-$10" is -16, while "$-10" fails at the '-' as no digit.
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        rest.remove_prefix(2);
    } else if (!rest.empty() && (rest.front() == '$' || rest.front() == 'x' || rest.front() == 'X')) {
        base = 16;
        rest.remove_prefix(1);
    } else if (!rest.empty() && rest.front() == '%') {
        base = 2;
        rest.remove_prefix(1);
    } else if (!rest.empty() && rest.front() == '&') {
        base = 8;
        rest.remove_prefix(1);
    }
    // Blanks, a sign or a prefix without a digit after them are no number: "", "-" and "0x" end
    // here.
    if (rest.empty())
        return std::nullopt;
    // 255 hex digits would overflow even 128 bits. Held at 2^65, the magnitude stays above every
    // limit, and the next step, at most 2^65 * 16 + 15, still fits.
    const unsigned __int128 ceiling = static_cast<unsigned __int128>(1) << 65; // beyond every limit
    unsigned __int128 magnitude = 0;
    for (const char c : rest) {
        const int digit = digitOf(c);
        if (digit < 0 || digit >= base)
            return std::nullopt;
        magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
        if (magnitude > ceiling)
            magnitude = ceiling;
    }
    // A prefixed number may fill all 64 bits under either sign; a decimal one must fit a signed
    // 64-bit integer, so 2^63 passes only with a minus.
    const unsigned __int128 limit = base != 10 ? static_cast<unsigned __int128>(UINT64_MAX)
                                    : negative ? static_cast<unsigned __int128>(1) << 63
                                               : (static_cast<unsigned __int128>(1) << 63) - 1;
    if (magnitude > limit)
        return std::nullopt;
    std::uint64_t value = static_cast<std::uint64_t>(magnitude);
    // Unsigned negation wraps, so a magnitude of 2^63 needs no special case.
    if (negative)
        value = 0 - value;
    // Only the low 32 bits count: "4294967297" gives 1 and "$FFFFFFFF" gives -1.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> expected = reference(text);
    try {
        const std::int32_t value = velkora::textToInt(text);
        if (!expected || *expected != value)
            std::abort();
    } catch (const velkora::EConvertError& error) {
        if (expected)
            std::abort();
        // std::string joins by length, so a NUL within the text stays in the expected message.
        if (error.message() != "\"" + text + "\" is an invalid integer")
            std::abort();
    }
    return 0;
}
