#pragma once
// Texts shown in messages with their control bytes made visible.

#include <cstddef>
#include <string>
#include <string_view>

namespace velkora {

// The text with its control bytes (below 0x20, and 0x7F) written as \xNN, so
// that a message shows all of itself: "5\x007" for a 5, a NUL and a 7.
std::string visibleText(std::string_view text);

// The visible text in double quotes, as messages quote what a file holds:
// at most its first quotedCharacters characters, then "…".
inline constexpr std::size_t quotedCharacters = 40;
std::string quotedText(std::string_view text);

} // namespace velkora
