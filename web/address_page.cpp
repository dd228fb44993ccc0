// The page's address: the form's case, the language and the practice
// options it carries, read and written in the module as the page shows them.

#include "texts/texts.h"
#include "web/module_json.h"
#include "web/page_address.h"

#include <emscripten/emscripten.h>

#include <string>
#include <string_view>
#include <vector>

using namespace velkora;
using namespace velkora::web;

extern "C" {

// The address of the values in use ("#15,45,30"), with the language where one was chosen (";lang=en").
EMSCRIPTEN_KEEPALIVE const char* velkora_address(const char* load, const char* total, const char* point,
                                                 const char* language)
{
    static std::string address;
    address = "#" + uriComponent(load) + "," + uriComponent(total) + "," + uriComponent(point);
    if (const auto chosen = languageOfCode(language))
        address += std::string(languageMark) + std::string(languageCode(*chosen));
    return address.c_str();
}

// The parts of an address fragment (without '#'): the form's texts where it
// names three, the practice options where it carries them, as "key=value"
// lines, and the language where it names one (";lang=en").
EMSCRIPTEN_KEEPALIVE const char* velkora_link_parts(const char* fragment)
{
    std::string rest(fragment);
    std::string language;
    if (const auto at = rest.find(languageMark); at != std::string::npos) {
        const auto end = rest.find(';', at + 1);
        language = rest.substr(at + languageMark.size(), end == std::string::npos ? std::string::npos
                                                                                  : end - at - languageMark.size());
        rest.erase(at, end == std::string::npos ? std::string::npos : end - at);
    } else if (rest.starts_with(languageMark.substr(1))) { // "#lang=en" alone
        language = rest.substr(languageMark.size() - 1);
        rest.clear();
    }
    const std::string_view text(rest);
    const auto mark = text.find(practiceMark);
    const std::string_view formPart = text.substr(0, mark);
    JsonObject json;
    JsonArray form;
    if (!formPart.empty()) {
        const std::string decoded = fromUriComponent(formPart);
        const std::vector<std::string_view> texts = splitAt(decoded, ',');
        if (texts.size() == 3)
            for (const std::string_view t : texts)
                form.addString(std::string(t));
    }
    json.field("form", form);
    const auto named = languageOfCode(language);
    json.field("language", jsonString(named ? std::string(languageCode(*named)) : std::string()));
    if (mark == std::string_view::npos) {
        json.field("practice", "null");
    } else {
        std::string lines;
        const std::string decoded = fromUriComponent(text.substr(mark + practiceMark.size()));
        for (const std::string_view pair : splitAt(decoded, ',')) {
            const auto colon = pair.find(':');
            if (colon != std::string_view::npos)
                lines += std::string(pair.substr(0, colon)) + "=" + std::string(pair.substr(colon + 1)) + "\n";
        }
        json.field("practice", jsonString(lines));
    }
    return answer(json);
}

} // extern "C"
