/*
 * Builds JSON by appending to strings, with no tree in between. Arrays and objects hold only their
 * joined inner text, and the brackets are added when text() is called. Field names are escaped
 * here, but values go in verbatim, so callers must pass finished JSON.
 */
#include "runtime/json_text.h"

#include "runtime/decimal_text.h"

#include <cmath>

namespace velkora {

std::string jsonString(std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 are negative and would pass the < 0x20 test and be
        // escaped.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xF];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string jsonNumber(double x)
{
    return std::isfinite(x) ? shortestText(x) : std::string("null");
}

JsonArray& JsonArray::add(std::string_view value)
{
    if (!items_.empty())
        items_ += separator();
    items_ += value;
    return *this;
}

JsonArray& JsonArray::append(const JsonArray& other)
{
    // An empty side adds no separator, so no stray comma appears.
    if (!other.items_.empty()) {
        if (!items_.empty())
            items_ += separator();
        items_ += other.items_;
    }
    return *this;
}

JsonObject& JsonObject::field(std::string_view name, std::string_view value)
{
    const bool lines = layout_ == Layout::lines;
    if (!fields_.empty())
        fields_ += lines ? "," : ", ";
    if (lines)
        fields_ += "\n  ";
    fields_ += jsonString(name);
    fields_ += ": ";
    fields_ += value;
    return *this;
}

std::string JsonObject::text() const
{
    // With no fields the lines layout still gives "{", a line break, "}" and a final line break.
    return layout_ == Layout::lines ? "{" + fields_ + "\n}\n" : "{" + fields_ + "}";
}

} // namespace velkora
