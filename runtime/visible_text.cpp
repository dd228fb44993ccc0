#include "runtime/visible_text.h"

namespace velkora {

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

std::string quotedText(std::string_view text)
{
    // A message names a cell, it does not repeat a megabyte of it: the first characters, then "…".
    std::size_t end = 0, characters = 0;
    while (end < text.size() && characters < quotedCharacters) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        ++characters;
    }
    return "\"" + visibleText(text.substr(0, end)) + (end < text.size() ? "…" : "") + "\"";
}

} // namespace velkora
