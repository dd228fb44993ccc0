// The catalogue with a third language whose plural has three forms (Polish's
// Plural-Forms): each count takes its form by that language's rule, and a
// text the language leaves out is English's, in English's form for the count.

#include "texts/catalogue_tables.h"
#include "texts/texts.h"

#include <gtest/gtest.h>

#include <string>

namespace velkora {
namespace {

TEST(PluralForms, EachCountTakesItsFormByTheLanguagesRule)
{
    ASSERT_EQ(languageCount, 3u);
    const Language polish = languageOfCode("pl-PL").value();
    EXPECT_EQ(languageName(polish), "Polski");
    EXPECT_EQ(catalogue::programTexts.languages[static_cast<std::size_t>(polish)].forms, 3u);
    setTextLanguage(polish);
    const struct {
        unsigned long long count;
        const char* said;
    } cases[] = {{1, "Brakuje 1 interwału: a."},   {2, "Brakują 2 interwały: a."},   {4, "Brakują 4 interwały: a."},
                 {5, "Brakuje 5 interwałów: a."},  {0, "Brakuje 0 interwałów: a."},  {12, "Brakuje 12 interwałów: a."},
                 {22, "Brakują 22 interwały: a."}, {25, "Brakuje 25 interwałów: a."}, {112, "Brakuje 112 interwałów: a."}};
    for (const auto& c : cases)
        EXPECT_EQ(say(Text::recordingOverdue, c.count, {{"intervals", "a"}}), c.said) << c.count;
    // Left out: English's text, its form chosen by English's rule.
    setTextLanguage(Language::en);
    const std::string englishOne = say(Text::recordingSkipped, 1, {{"from", "10:45"}});
    const std::string englishTwo = say(Text::recordingSkipped, 2, {{"from", "10:45"}});
    setTextLanguage(polish);
    EXPECT_EQ(say(Text::recordingSkipped, 1, {{"from", "10:45"}}), englishOne);
    EXPECT_EQ(say(Text::recordingSkipped, 2, {{"from", "10:45"}}), englishTwo);
    EXPECT_NE(englishOne, englishTwo);
    setTextLanguage(Language::de);
}

} // namespace
} // namespace velkora
