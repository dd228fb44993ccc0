// The page's packed parts: the measurement's module and the map workers'
// module stand in the page as base64 of raw DEFLATE, a little over half the
// room of their text, and are unpacked here when first used.

#include "runtime/base64_text.h"
#include "texts/inflate.h"
#include "web/entry_points.h"

#include <emscripten/emscripten.h>

#include <stdexcept>
#include <string>

using namespace velkora;

extern "C" {

// The text a packed part stands for, or null where it is damaged. The text
// stays until the next call; one with an empty part gives its room back.
EMSCRIPTEN_KEEPALIVE const char* velkora_unpack(const char* packed)
{
    static std::string text;
    std::string().swap(text);
    const auto bytes = base64Bytes(packed);
    if (!bytes)
        return nullptr;
    try {
        text = inflateRaw(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
    } catch (const std::runtime_error&) {
        return nullptr;
    }
    return text.c_str();
}

} // extern "C"
