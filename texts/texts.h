#pragma once
// Every text that a user reads, in the language chosen. The texts live in
// one catalogue, one gettext file a language (texts/de.po, texts/en.po: the
// format translators use), turned into C++ when the program is built; a text
// is named by its msgid (say(Text::readerHeaderWithoutRows)) and its placeholders {name}
// are filled in here. German is the window's language and the one taken
// until a front end chooses another.

#include "texts/catalogue.h"

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace velkora {

// A placeholder's name (without its braces) and what stands for it. Both are
// views: a value made for the call (std::to_string(n)) lives until say() returns.
struct TextArgument {
    std::string_view name;
    std::string_view value;
};

// The text in the language chosen, its placeholders filled in.
std::string say(Text name, std::initializer_list<TextArgument> arguments = {});
// The text's form for `count` (one or several, by the language's rule), {count} filled in too.
std::string say(Text name, unsigned long long count, std::initializer_list<TextArgument> arguments = {});

// The language texts are given in (one for the whole program: a front end speaks one at a time).
Language textLanguage();
void setTextLanguage(Language language);

// Another language for a while (a test, a call of the page in the language it asks for).
class TextLanguageScope {
public:
    explicit TextLanguageScope(Language language) : before_(textLanguage()) { setTextLanguage(language); }
    ~TextLanguageScope() { setTextLanguage(before_); }
    TextLanguageScope(const TextLanguageScope&) = delete;
    TextLanguageScope& operator=(const TextLanguageScope&) = delete;

private:
    Language before_;
};

// "de", "en": a text of the program's tables, ended by a NUL (it may go to C as it is).
std::string_view languageCode(Language language);
// "Deutsch", "English": a language's name in itself.
std::string_view languageName(Language language);
// The catalogue's language of a code such as "de", "de-AT", "en_GB.UTF-8"; none where it has none.
std::optional<Language> languageOfCode(std::string_view code);

// The first language of a list ("fr:de", "en-US,en") that the catalogue has; none where it has none.
std::optional<Language> firstLanguageOf(std::string_view list, char separator);

// The language gettext would take from these variables (each may be null):
// LANGUAGE's first language that the catalogue has, unless the locale is C;
// else the locale's (LC_ALL, else LC_MESSAGES, else LANG) where the catalogue
// has it; else English.
Language languageOfEnvironment(const char* language, const char* lcAll, const char* lcMessages, const char* lang);
// The same from the process's environment.
Language languageOfEnvironment();

// The mark between a number's whole part and its fraction in a language: ',' or '.'.
char decimalMark(Language language);

// x as the shortest text that reads back as x (the project's own digits), with
// the chosen language's decimal mark: "1,5" in German, "1.5" in English.
std::string numberText(double x);
// x with this many decimals (correctly rounded) and the chosen language's decimal mark: "12,5".
std::string numberText(double x, int decimals);

} // namespace velkora
