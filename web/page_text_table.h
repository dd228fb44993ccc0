#pragma once
// A table of the catalogue's texts under the keys by which the page's script finds them.

#include "runtime/json_text.h"
#include "texts/texts.h"

#include <cstddef>
#include <string_view>

namespace velkora::web {

struct PageText {
    std::string_view key;
    Text text;
};

// Each text of the table in the language chosen, under its key.
template <std::size_t N>
void addPageTexts(JsonObject& json, const PageText (&table)[N])
{
    for (const PageText& t : table)
        json.field(t.key, jsonString(say(t.text)));
}

} // namespace velkora::web
