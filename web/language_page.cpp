// The language of a module's texts, in each of the page's modules: the page
// tells every module and worker the language it shows.

#include "texts/texts.h"
#include "web/entry_points.h"

#include <emscripten/emscripten.h>

using namespace velkora;

extern "C" {

// The language of every text the module gives from now on: a code such as "de"
// or "en-GB"; one the catalogue has not leaves it as it is. Gives the code taken.
EMSCRIPTEN_KEEPALIVE const char* velkora_language(const char* code)
{
    if (const auto language = languageOfCode(code))
        setTextLanguage(*language);
    return languageCode(textLanguage()).data();
}

} // extern "C"
