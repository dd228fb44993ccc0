#pragma once
// How the compute command takes the three field texts, in every front end:
// a text of more than 9 bytes is emptied first (and stays empty in its field),
// so that the field keeps its value; the limited values are then written back.

#include <string>
#include <string_view>

namespace velkora {

inline constexpr std::size_t maxFieldTextBytes = 9;

inline bool isOverlongFieldText(std::string_view text) { return text.size() > maxFieldTextBytes; }

// Whether a field with NumbersOnly takes this text typed from the keyboard:
// digits only. Pasted or dropped text is not filtered.
inline bool numbersOnlyAccepts(std::string_view typed)
{
    return typed.find_first_not_of("0123456789") == std::string_view::npos;
}

// The text as the command takes it: empty where it is over-long.
inline std::string fieldTextAsTaken(std::string_view text)
{
    return isOverlongFieldText(text) ? std::string() : std::string(text);
}

} // namespace velkora
