#pragma once
// The catalogue's tables as texts/catalogue.py writes them: for each
// language, all its forms in one compressed string, each ended by a NUL (form
// 2i is text i's for one, 2i + 1 its for several; an empty one is missing),
// and the rule that picks the form.

#include "texts/catalogue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velkora::catalogue {

struct LanguageTexts {
    const char* code;
    const unsigned char* packed;
    std::size_t packedSize;
    std::size_t firstScreenBytes; // the unpacked length of the first screen's texts
    bool (*isSeveral)(unsigned long long n);
};

extern const bool isPlural[textCount];
extern const LanguageTexts languages[languageCount];
// Each language's name in itself ("Deutsch", "English"), its catalogue's languageName.
extern const char* const languageNames[languageCount];
// The texts' names (catalogue_names.cpp, linked by the tests alone).
extern const char* const textNames[textCount];

// A language's form of text `index`, inflated on first use; empty where the language has none.
std::string_view form(Language language, std::size_t index, bool several);

} // namespace velkora::catalogue
