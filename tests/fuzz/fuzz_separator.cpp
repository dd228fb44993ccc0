// separatorFromLocaleText: for well-formed UTF-8 the rule itself (the first
// character that is not space-like; ASCII for itself, the listed mappings, a
// blank for space-likes only, "." for anything else or nothing); for any bytes
// an answer that is one 7-bit character.

#include "runtime/locale_separator.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

bool spaceLike(char32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x2002 || c == 0x2003 || c == 0x2009 || c == 0x202F;
}

char expectedFor(const std::vector<char32_t>& characters)
{
    if (characters.empty())
        return '.';
    for (const char32_t c : characters) {
        if (spaceLike(c))
            continue;
        if (c < 0x80)
            return static_cast<char>(c);
        if (c == 0xB7)
            return '.';
        if (c == 0x66B)
            return ',';
        if (c == 0x2D9 || c == 0x66C || c == 0x2396)
            return '\'';
        if (c == 0x2014)
            return '-';
        return '.';
    }
    return ' ';
}

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The characters that the rule names, so that the fuzzer meets them often.
constexpr char32_t named[] = {0x20,  0xA0,  0x2002, 0x2003, 0x2009, 0x202F, 0xB7, 0x66B,
                              0x2D9, 0x66C, 0x2396, 0x2014, ',',    '.',    '\'', 0x2019};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        // Any bytes at all.
        const char answer = velkora::separatorFromLocaleText(bytes);
        if (static_cast<unsigned char>(answer) >= 0x80)
            std::abort();
        return 0;
    }
    // Well-formed UTF-8 built from the input: a byte below 0x20 picks a named
    // character, one up to 0x7F is itself, three bytes from 0x80 on make any code point.
    std::vector<char32_t> characters;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x20) {
            characters.push_back(named[b % (sizeof named / sizeof named[0])]);
            i += 1;
        } else if (b < 0x80) {
            characters.push_back(b);
            i += 1;
        } else if (i + 2 < bytes.size()) {
            char32_t c = static_cast<char32_t>(((b & 0x7F) << 14) | (static_cast<unsigned char>(bytes[i + 1]) << 7) |
                                               static_cast<unsigned char>(bytes[i + 2])) % 0x110000;
            if (c >= 0xD800 && c <= 0xDFFF)
                c -= 0x800; // not a character: move below the surrogates
            characters.push_back(c);
            i += 3;
        } else {
            break;
        }
    }
    std::string text;
    for (const char32_t c : characters)
        appendUtf8(text, c);
    if (velkora::separatorFromLocaleText(text) != expectedFor(characters))
        std::abort();
    return 0;
}
