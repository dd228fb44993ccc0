#pragma once
// JSON string literals and objects: every text that velkora-sim and the page
// write into JSON goes through here.

#include <string>
#include <string_view>

namespace velkora {

// "text" with '"', '\' and the control bytes escaped (\n, \t, \u0001, ...);
// bytes from 0x80 pass as they are, since the texts are UTF-8.
std::string jsonString(std::string_view text);

// An object of one field per line, in the order given:
//   {
//     "name": value,
//     ...
//   }
class JsonObject {
public:
    // `value` is JSON already: a number, a jsonString, an object, an array.
    void field(std::string_view name, const std::string& value);
    std::string text() const { return out_ + "\n}\n"; }

private:
    std::string out_ = "{";
};

} // namespace velkora
