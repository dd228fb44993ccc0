#pragma once
// The catalogue's tables as texts/catalogue.py writes them. The catalogue
// comes in parts: the texts of the program (the page carries them) and the
// texts of velkora-sim alone (its help and its messages), which no other
// front end links. For each language a part holds all its forms in one
// compressed string, each ended by a NUL: a language of F plural forms
// gives text i the forms F*i to F*i + F - 1 (a text without a plural has
// its one form first); an empty one is missing.

#include "texts/catalogue.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace velkora {
struct TextArgument;
}

namespace velkora::catalogue {

struct LanguageTexts {
    const char* code;
    const unsigned char* packed;
    std::size_t packedSize;
    std::size_t firstScreenBytes; // the unpacked length of the first screen's texts
    std::size_t forms;            // of a plural, as the catalogue's Plural-Forms names them
    std::size_t (*formFor)(unsigned long long n); // the plural's form for a count, from 0
};

// The parts: the program's texts, and velkora-sim's own.
inline constexpr std::size_t partCount = 2;

struct Part {
    std::size_t slot;              // 0 the program's, 1 velkora-sim's
    std::size_t count;             // of texts
    std::size_t firstScreenTexts;  // unpacked before the rest
    const bool* isPlural;          // of each text
    const LanguageTexts* languages; // languageCount of them
};

// The program's texts (enum Text).
extern const Part programTexts;
// Each language's name in itself ("Deutsch", "English"), its catalogue's languageName.
extern const char* const languageNames[languageCount];
// The texts' names (catalogue_names.cpp, linked by the tests alone).
extern const char* const textNames[textCount];

// A language's form `slot` (0 for a text without a plural) of text `index`
// of a part, inflated on first use; empty where the language has none.
std::string_view form(const Part& part, Language language, std::size_t index, std::size_t slot);
inline std::string_view form(Language language, std::size_t index, std::size_t slot)
{
    return form(programTexts, language, index, slot);
}

// The text of a part in the language chosen (English where that language has
// none), in its form for `count` where one is given, its placeholders filled in.
std::string say(const Part& part, std::size_t index, const unsigned long long* count,
                std::initializer_list<TextArgument> arguments);

} // namespace velkora::catalogue
