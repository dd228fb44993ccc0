#pragma once
// Base64 (RFC 4648, the standard alphabet with '=' padding) back into its
// bytes: the page keeps its larger parts as such texts of packed bytes.

#include <optional>
#include <string>
#include <string_view>

namespace velkora {

// The bytes the text stands for; nothing where a character is outside the
// alphabet, the padding is misplaced or the length is not a multiple of four.
std::optional<std::string> base64Bytes(std::string_view text);

} // namespace velkora
