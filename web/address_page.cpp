// The page's address: the form's case, the language and the practice
// options it carries, read and written in the module as the page shows them.

#include "texts/texts.h"
#include "web/entry_points.h"
#include "web/module_json.h"
#include "web/page_address.h"

#include <emscripten/emscripten.h>

#include <string>
#include <string_view>
#include <vector>

using namespace velkora;
using namespace velkora::web;

namespace {

// The value of the fragment's part that `mark` (";key=") begins, taken out
// of `rest`; the part may also stand first, without its ';' ("lang=en").
std::string takePart(std::string& rest, std::string_view mark)
{
    std::size_t at = rest.find(mark);
    std::size_t from = at + mark.size();
    if (at == std::string::npos) {
        if (!rest.starts_with(mark.substr(1)))
            return {};
        at = 0;
        from = mark.size() - 1;
    }
    const std::size_t end = rest.find(';', from);
    std::string value = rest.substr(from, end == std::string::npos ? std::string::npos : end - from);
    rest.erase(at, end == std::string::npos ? std::string::npos : end - at);
    return value;
}

} // namespace

extern "C" {

// The address of the values in use ("#15,45,30"), with the language where one
// was chosen (";lang=en") and the projector's view where it is on.
EMSCRIPTEN_KEEPALIVE const char* velkora_address(const char* load, const char* total, const char* point,
                                                 const char* language, int projector)
{
    static std::string address;
    address = "#" + uriComponent(load) + "," + uriComponent(total) + "," + uriComponent(point);
    if (const auto chosen = languageOfCode(language))
        address += std::string(languageMark) + std::string(languageCode(*chosen));
    if (projector != 0)
        address += std::string(viewMark) + std::string(projectorView);
    return address.c_str();
}

// The parts of an address fragment (without '#'): the form's texts where it
// names three, the practice options where it carries them, as "key=value"
// lines, the language where it names one (";lang=en") and whether it asks
// for the projector's view (";ansicht=projektor").
EMSCRIPTEN_KEEPALIVE const char* velkora_link_parts(const char* fragment)
{
    std::string rest(fragment);
    const std::string language = takePart(rest, languageMark);
    const bool projector = takePart(rest, viewMark) == projectorView;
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
    json.field("projector", projector ? "true" : "false");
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
