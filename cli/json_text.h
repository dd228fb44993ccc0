#pragma once
// JSON string literals: every text that velkora-sim writes into JSON goes through here.

#include <string>
#include <string_view>

namespace velkora::sim {

// "text" with '"', '\' and the control bytes escaped (\n, \t, \u0001, ...);
// bytes from 0x80 pass as they are, since the texts are UTF-8.
std::string jsonString(std::string_view text);

} // namespace velkora::sim
