#pragma once
// The catalogue's tables as texts/catalogue.py writes them: for each
// language, each text's form for one and for several (nullptr where a
// language has none), and the rule that picks the form.

#include "texts/catalogue.h"

namespace velkora::catalogue {

struct LanguageTexts {
    const char* code;
    const char* const* one;
    const char* const* several;
    bool (*isSeveral)(unsigned long long n);
};

extern const char* const textNames[textCount];
extern const bool isPlural[textCount];
extern const LanguageTexts languages[languageCount];

} // namespace velkora::catalogue
