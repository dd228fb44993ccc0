// The catalogue of texts: each text in German and in English with the same
// placeholders, filled in; a plural's form by the language's rule; the
// language that gettext's variables choose; numbers with the language's mark.

#include "texts/catalogue_tables.h"
#include "texts/texts.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace velkora {
namespace {

std::set<std::string> placeholdersOf(const char* text)
{
    std::set<std::string> names;
    const std::string s = text ? text : "";
    const std::regex placeholder(R"(\{([A-Za-z][A-Za-z0-9]*)\})");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), placeholder); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

TEST(Catalogue, EveryTextIsInGermanAndEnglishWithTheSamePlaceholders)
{
    const catalogue::LanguageTexts& de = catalogue::languages[static_cast<std::size_t>(Language::de)];
    const catalogue::LanguageTexts& en = catalogue::languages[static_cast<std::size_t>(Language::en)];
    for (std::size_t i = 0; i < textCount; ++i) {
        const char* name = catalogue::textNames[i];
        for (const catalogue::LanguageTexts* language : {&de, &en}) {
            ASSERT_NE(language->one[i], nullptr) << language->code << ": " << name;
            ASSERT_NE(language->several[i], nullptr) << language->code << ": " << name;
            EXPECT_NE(std::string(language->one[i]), "") << language->code << ": " << name;
        }
        // A plural's form for one may say "one" where the other says {count}.
        std::set<std::string> english = placeholdersOf(en.several[i]), german = placeholdersOf(de.several[i]);
        EXPECT_EQ(german, english) << name << ": " << de.several[i] << " / " << en.several[i];
        std::set<std::string> germanOne = placeholdersOf(de.one[i]), englishOne = placeholdersOf(en.one[i]);
        germanOne.erase("count");
        englishOne.erase("count");
        english.erase("count");
        EXPECT_EQ(germanOne, englishOne) << name << ": " << de.one[i] << " / " << en.one[i];
        EXPECT_EQ(englishOne, english) << name << ": " << en.one[i] << " / " << en.several[i];
        if (!catalogue::isPlural[i])
            EXPECT_STREQ(en.one[i], en.several[i]) << name << ": a text without a plural has one form";
    }
}

TEST(Catalogue, FillsPlaceholdersAndChoosesThePluralForm)
{
    {
        const TextLanguageScope german(Language::de);
        EXPECT_EQ(say(Text::readerNotANumber, {{"value", "\"x\""}}), "\"x\" ist keine Zahl");
        EXPECT_EQ(say(Text::noteBlankRows, 1), "Eine leere Zeile (nur Trennzeichen) ausgelassen.");
        EXPECT_EQ(say(Text::noteBlankRows, 3), "3 leere Zeilen (nur Trennzeichen) ausgelassen.");
        EXPECT_EQ(say(Text::noteBlankRows, 0), "0 leere Zeilen (nur Trennzeichen) ausgelassen.");
        EXPECT_EQ(numberText(1.5), "1,5");
        EXPECT_EQ(decimalMark(Language::de), ',');
    }
    {
        const TextLanguageScope english(Language::en);
        EXPECT_EQ(say(Text::readerNotANumber, {{"value", "\"x\""}}), "\"x\" is not a number");
        EXPECT_EQ(say(Text::noteBlankRows, 3), "3 empty rows (separators only) left out.");
        EXPECT_EQ(numberText(1.5), "1.5");
        EXPECT_EQ(numberText(-2.25), "-2.25");
        // A value that looks like a placeholder is not filled in again.
        EXPECT_EQ(say(Text::readerNotANumber, {{"value", "{value}"}}), "{value} is not a number");
    }
    EXPECT_EQ(textLanguage(), Language::de) << "a scope gives the language back";
}

TEST(Language, IsChosenAsGettextChoosesIt)
{
    const struct {
        const char *language, *lcAll, *lcMessages, *lang;
        Language chosen;
    } cases[] = {
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", Language::de},
        {nullptr, nullptr, nullptr, "de_AT", Language::de},
        {nullptr, nullptr, nullptr, "en_GB.UTF-8", Language::en},
        {nullptr, nullptr, nullptr, "fr_FR.UTF-8", Language::en},
        {nullptr, nullptr, nullptr, "C", Language::en},
        {nullptr, nullptr, nullptr, nullptr, Language::en},
        {nullptr, "C", nullptr, "de_DE.UTF-8", Language::en},         // LC_ALL before LANG
        {nullptr, "", "de_CH.UTF-8", "en_US.UTF-8", Language::de},     // an empty one is none
        {nullptr, "en_US.UTF-8", "de_DE.UTF-8", nullptr, Language::en},
        {"fr:de", nullptr, nullptr, "en_US.UTF-8", Language::de},      // LANGUAGE's first known one
        {"de", nullptr, nullptr, "C.UTF-8", Language::en},             // LANGUAGE is not read in the C locale
        {"de", "POSIX", nullptr, nullptr, Language::en},
        {"sv:fr", nullptr, nullptr, "de_DE.UTF-8", Language::de},      // none known: the locale's
        {"en", nullptr, nullptr, "de_DE.UTF-8", Language::en},
    };
    for (const auto& c : cases)
        EXPECT_EQ(languageOfEnvironment(c.language, c.lcAll, c.lcMessages, c.lang), c.chosen)
            << (c.language ? c.language : "-") << " " << (c.lcAll ? c.lcAll : "-") << " "
            << (c.lcMessages ? c.lcMessages : "-") << " " << (c.lang ? c.lang : "-");
    EXPECT_EQ(languageOfCode("EN-gb"), Language::en);
    EXPECT_EQ(languageOfCode("deutsch"), std::nullopt);
    EXPECT_EQ(languageOfCode(""), std::nullopt);
    EXPECT_EQ(languageCode(Language::de), "de");
}

} // namespace
} // namespace velkora
