#pragma once
// UTF-8 as the project reads and writes it, and the two ways it compares a
// name: trimmed of blanks, and folded (lower case, umlauts spelled out).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velkora {

// The code point that begins at `at` and the bytes it takes; none where the
// bytes there are no well-formed UTF-8 (an overlong form, a surrogate, beyond
// U+10FFFF, a lone or missing continuation byte).
struct CodePoint {
    char32_t value = 0;
    std::size_t length = 0;
};
std::optional<CodePoint> codePointAt(std::string_view text, std::size_t at);

bool isValidUtf8(std::string_view text);

// Every code point of well-formed UTF-8; none for anything else.
std::optional<std::u32string> decodeUtf8(std::string_view text);

void appendUtf8(std::string& out, char32_t c);

// Without blanks, tabs, CR, VT and FF at either end.
std::string_view trimmed(std::string_view s);

// Lower case for ASCII and the German capitals with umlauts; umlauts become ae, oe, ue, ß ss.
std::string folded(std::string_view s);

} // namespace velkora
