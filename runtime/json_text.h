#pragma once
// JSON texts: every JSON text that velkora-sim and the page write is made
// here, its strings escaped, its objects and arrays joined in one way.

#include <string>
#include <string_view>

namespace velkora {

// "text" with '"', '\' and the control bytes escaped (\n, \t, \u0001, ...);
// bytes from 0x80 pass as they are, since the texts are UTF-8.
std::string jsonString(std::string_view text);

// x in its shortest round-trip text; null where x is not finite.
std::string jsonNumber(double x);

inline std::string jsonBool(bool value) { return value ? "true" : "false"; }

// An array, its values in the order given: [1,2,3], or [1, 2, 3] spaced.
class JsonArray {
public:
    enum class Spacing { compact, spaced };

    explicit JsonArray(Spacing spacing = Spacing::compact) : spacing_(spacing) {}

    // `value` is JSON already: a number, a jsonString, an object, an array.
    JsonArray& add(std::string_view value);
    JsonArray& addString(std::string_view text) { return add(jsonString(text)); }
    // The values of `other` after these.
    JsonArray& append(const JsonArray& other);

    bool empty() const { return items_.empty(); }
    std::string text() const { return "[" + items_ + "]"; }

private:
    const char* separator() const { return spacing_ == Spacing::compact ? "," : ", "; }

    Spacing spacing_;
    std::string items_;
};

// An object, its fields in the order given. The lines layout has one field a
// line and ends with a line break, as a whole answer does:
//   {
//     "name": value,
//     ...
//   }
// the inline one stands within a line: {"name": value, ...}.
class JsonObject {
public:
    enum class Layout { lines, inline_ };

    explicit JsonObject(Layout layout = Layout::lines) : layout_(layout) {}

    // `value` is JSON already: a number, a jsonString, an object, an array.
    JsonObject& field(std::string_view name, std::string_view value);
    JsonObject& field(std::string_view name, const JsonArray& value) { return field(name, value.text()); }
    JsonObject& field(std::string_view name, const JsonObject& value) { return field(name, value.text()); }

    std::string text() const;

private:
    Layout layout_;
    std::string fields_;
};

} // namespace velkora
