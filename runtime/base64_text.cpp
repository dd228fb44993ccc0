/*
 * Decodes base64 in one pass over groups of four characters. base64Bytes counts the '=' at the
 * end, looks up six bits per character in a table built at compile time, joins them to 24 bits and
 * cuts these into up to three bytes. An empty text gives an empty string, not a failure.
 */
#include "runtime/base64_text.h"

#include <array>
#include <cstdint>

namespace velkora {

namespace {

// Each character's six bits; 64 marks one outside the alphabet.
constexpr std::array<std::uint8_t, 256> sextets = [] {
    std::array<std::uint8_t, 256> table{};
    // Six bits reach only 63, so 64 cannot be mistaken for a value. '=' keeps it too, which
    // refuses padding anywhere but at the counted end.
    table.fill(64);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}();

} // namespace

std::optional<std::string> base64Bytes(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const bool padded = last && k >= 4 - padding;
            const std::uint8_t bits = padded ? 0 : sextets[static_cast<unsigned char>(text[at + k])];
            if (bits == 64)
                return std::nullopt;
            group = group << 6 | bits;
        }
        // "TWE=" gives 19, 22, 4 and 0, so group is 0x4D6100: the bytes 4D and 61 are kept, the
        // third is dropped for the one '='.
        bytes += static_cast<char>(group >> 16);
        if (!last || padding < 2)
            bytes += static_cast<char>(group >> 8 & 0xff);
        if (!last || padding < 1)
            bytes += static_cast<char>(group & 0xff);
    }
    return bytes;
}

} // namespace velkora
