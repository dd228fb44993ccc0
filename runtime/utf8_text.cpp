/*
 * Decodes, checks and writes UTF-8, and prepares text for comparison. Decoding rests on one step
 * that reads a single code point and reports its length; validation and whole-text decoding
 * advance by that length from offset 0 and give up at the first ill-formed sequence. Trimming and
 * folding work on bytes and do not decode.
 */
#include "runtime/utf8_text.h"

namespace velkora {

// Needs at < text.size(), since the lead byte is read unchecked; both loops below guarantee it.
std::optional<CodePoint> codePointAt(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80)
        return CodePoint{lead, 1};
    // The lead's top bits give the number of continuation bytes: 110 one, 1110 two, 11110 three. 0
    // marks a byte that cannot lead a sequence.
    const std::size_t extra = (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : 0;
    // C0 and C1 could begin only overlong forms of ASCII. The last test keeps the loop below from
    // reading past the end of a cut-off sequence.
    if (extra == 0 || lead < 0xC2 || at + extra >= text.size())
        return std::nullopt;
    // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07. For E2 82 AC that is 0x2, then 0x82,
    // then 0x20AC, the euro sign.
    char32_t code = lead & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[at + k]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        code = (code << 6) | (next & 0x3F);
    }
    // Two-byte forms need no test here: a lead of at least C2 already gives 0x80 or more.
    if ((extra == 2 && (code < 0x800 || (code >= 0xD800 && code < 0xE000))) ||
        (extra == 3 && (code < 0x10000 || code > 0x10FFFF)))
        return std::nullopt;
    return CodePoint{code, extra + 1};
}

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto c = codePointAt(text, i);
        if (!c)
            return false;
        i += c->length;
    }
    return true;
}

std::optional<std::u32string> decodeUtf8(std::string_view text)
{
    std::u32string codePoints;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = codePointAt(text, i);
        if (!c)
            return std::nullopt;
        codePoints += c->value;
        i += c->length;
    }
    return codePoints;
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

namespace {

// A line feed is not among them, so trimming stops at one.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string folded(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The letters replaced here share the lead byte C3, and the second byte tells them apart.
        // A C3 at the very end has no second byte and is copied as it is.
        if (c == 0xC3 && i + 1 < s.size()) {
            const auto d = static_cast<unsigned char>(s[i + 1]);
            const char* replacement = nullptr;
            if (d == 0xA4 || d == 0x84)
                replacement = "ae";
            else if (d == 0xB6 || d == 0x96)
                replacement = "oe";
            else if (d == 0xBC || d == 0x9C)
                replacement = "ue";
            else if (d == 0x9F)
                replacement = "ss";
            if (replacement) {
                out += replacement;
                // Skips the second byte, which would otherwise follow the replacement as a stray
                // continuation byte.
                ++i;
                continue;
            }
        }
        out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    }
    return out;
}

} // namespace velkora
