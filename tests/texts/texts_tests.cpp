// The catalogue of texts: each text in German and in English with the same
// placeholders, filled in; a plural's form by the language's rule; the
// language that gettext's variables choose; numbers with the language's mark.

#include "chart/chart_texts.h"
#include "form_texts.h"
#include "texts/catalogue_tables.h"
#include "texts/inflate.h"
#include "texts/sim_texts.h"
#include "texts/texts.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <stdexcept>
#include <string>

namespace velkora {
namespace {

std::set<std::string> placeholdersOf(const std::string& s)
{
    std::set<std::string> names;
    const std::regex placeholder(R"(\{([A-Za-z][A-Za-z0-9]*)\})");
    for (auto it = std::sregex_iterator(s.begin(), s.end(), placeholder); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

// Both parts of the catalogue: the program's texts and velkora-sim's own.
TEST(Catalogue, EveryTextIsInGermanAndEnglishWithTheSamePlaceholders)
{
    const struct {
        const catalogue::Part& part;
        const char* const* names;
    } parts[] = {{catalogue::programTexts, catalogue::textNames}, {catalogue::simTexts, catalogue::simTextNames}};
    for (const auto& [part, names] : parts)
        for (std::size_t i = 0; i < part.count; ++i) {
            const char* name = names[i];
            // A text without a plural has its one form; a plural has German's and English's two.
            const auto form = [&](Language language, bool several) {
                return std::string(catalogue::form(part, language, i, part.isPlural[i] && several ? 1 : 0));
            };
            for (Language language : {Language::de, Language::en}) {
                for (bool several : {false, true}) {
                    EXPECT_FALSE(form(language, several).empty()) << languageCode(language) << ": " << name;
                }
                EXPECT_TRUE(catalogue::form(part, language, i, 2).empty()) << name;
                if (!part.isPlural[i]) {
                    EXPECT_TRUE(catalogue::form(part, language, i, 1).empty()) << name;
                }
            }
            const std::string deOne = form(Language::de, false), deSeveral = form(Language::de, true);
            const std::string enOne = form(Language::en, false), enSeveral = form(Language::en, true);
            EXPECT_EQ(placeholdersOf(deSeveral), placeholdersOf(enSeveral)) << name << ": " << deSeveral << " / "
                                                                            << enSeveral;
            // A plural's form for one may say "one" where the other says {count}.
            std::set<std::string> germanOne = placeholdersOf(deOne), englishOne = placeholdersOf(enOne),
                                  english = placeholdersOf(enSeveral);
            germanOne.erase("count");
            englishOne.erase("count");
            english.erase("count");
            EXPECT_EQ(germanOne, englishOne) << name << ": " << deOne << " / " << enOne;
            EXPECT_EQ(englishOne, english) << name << ": " << enOne << " / " << enSeveral;
        }
}

// The compressed catalogue inflates to what was packed, and a damaged stream is refused, never read on.
TEST(Inflate, GivesTheBytesBackAndRefusesADamagedStream)
{
    // "Hallo, Hallo, Hallo" as zlib writes it raw (fixed Huffman codes), and a stored block.
    const unsigned char fixedBlock[] = {0xf3, 0x48, 0xcc, 0xc9, 0xc9, 0xd7, 0x51, 0xf0, 0x40, 0xa2, 0x00};
    EXPECT_EQ(inflateRaw(fixedBlock, sizeof fixedBlock), "Hallo, Hallo, Hallo");
    const unsigned char storedBlock[] = {0x01, 0x03, 0x00, 0xfc, 0xff, 'a', 'b', 'c'};
    EXPECT_EQ(inflateRaw(storedBlock, sizeof storedBlock), "abc");
    // Fixed codes, an empty stored block after them (read ahead of, then given back), fixed codes again.
    const unsigned char flushed[] = {0xf2, 0x48, 0xcc, 0xc9, 0xc9, 0xd7, 0x51, 0xf0, 0x00, 0x51, 0x00, 0x00,
                                     0x00, 0x00, 0xff, 0xff, 0x4b, 0x4c, 0x4a, 0x4e, 0x4c, 0x4a, 0x06, 0x00};
    EXPECT_EQ(inflateRaw(flushed, sizeof flushed), "Hallo, Halloabcabc");
    EXPECT_THROW(inflateRaw(fixedBlock, 4), std::runtime_error);
    const unsigned char badType[] = {0x07};
    EXPECT_THROW(inflateRaw(badType, sizeof badType), std::runtime_error);
    const unsigned char badStored[] = {0x01, 0x03, 0x00, 0x00, 0x00, 'a', 'b', 'c'};
    EXPECT_THROW(inflateRaw(badStored, sizeof badStored), std::runtime_error);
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

// The window stays German: the German catalogue holds its form's and its chart's texts as the window has them.
TEST(Catalogue, GermanHasTheWindowsOwnTexts)
{
    const TextLanguageScope german(Language::de);
    EXPECT_EQ(say(Text::formTitle), form_texts::title);
    EXPECT_EQ(say(Text::formChain), form_texts::chain);
    EXPECT_EQ(say(Text::formLoadCaption), form_texts::loadCaption);
    EXPECT_EQ(say(Text::formTotalCaption), form_texts::totalCaption);
    EXPECT_EQ(say(Text::formPointCaption), form_texts::pointCaption);
    EXPECT_EQ(say(Text::formButton), form_texts::button);
    EXPECT_EQ(say(Text::formHalfLifeCaption), form_texts::halfLifeCaption);
    EXPECT_EQ(say(Text::formChartName), form_texts::chartName);
    EXPECT_EQ(chart_texts::title(), "Betazählrate über der Zeit (ohne Nullrate), nach Beladung");
    EXPECT_EQ(chart_texts::timeAxis(), "   t /(min)");
    EXPECT_EQ(chart_texts::rateAxis(), "R");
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
    // Each language named in itself, as its own catalogue names it.
    for (Language language : {Language::de, Language::en}) {
        const TextLanguageScope own(language);
        EXPECT_EQ(languageName(language), say(Text::languageName));
    }
}

} // namespace
} // namespace velkora
