// The options of a fit and of practice data, parsed once for velkora-sim and the page.

#include "fit/fit_options.h"

#include <gtest/gtest.h>

#include <cmath>

namespace velkora {
namespace {

// Feeds literal texts to the option parsers and checks which value each gives, or that it refuses
// the text with an empty optional. The first test runs numeric options through one table, the
// second takes the background, time unit, sample, session and seed parsers in turn. The tests
// share no state, so each line stands alone.
TEST(FitOptions, NumbersWithinTheirBoundsAndNothingElse)
{
    const struct {
        const NumberOption& option;
        const char* text;
        bool decimalComma;
        std::optional<double> expected;
    } cases[] = {{schema::load, "600", false, 600.0},      {schema::load, "600.5", false, std::nullopt},
                 {schema::load, "0.9", false, std::nullopt}, {schema::load, " 20", false, std::nullopt},
                 {schema::delay, "60", false, 60.0},        {schema::delay, "1,5", true, 1.5},
                 {schema::delay, "1,5", false, std::nullopt}, {schema::deadTime, "0.1", false, 0.1},
                 {schema::deadTime, "0,2", true, std::nullopt}, {schema::interval, "+30", false, 30.0},
                 {schema::peak, "1e3", false, 1000.0},     {schema::peak, "inf", false, std::nullopt},
                 {schema::backgroundRate, "-1", false, std::nullopt}, {schema::point, "", true, std::nullopt}};
    // Whole optionals are compared, so a refusal matches only std::nullopt; the streamed option
    // name and text tell which row failed.
    for (const auto& c : cases)
        EXPECT_EQ(numberOption(c.option, c.text, c.decimalComma), c.expected) << c.option.option << " " << c.text;
    EXPECT_EQ(loadOption("saturated", false), unbounded);
    EXPECT_FALSE(loadOption("gesättigt", true));
}

TEST(FitOptions, TheOtherKindsOfOption)
{
    const auto background = backgroundOption("150/10", false);
    ASSERT_TRUE(background);
    EXPECT_EQ(background->counts, 150.0);
    EXPECT_EQ(background->minutes, 10.0);
    EXPECT_EQ(backgroundOption("150/2,5", true)->minutes, 2.5);
    // A rate per minute alone, as the label's unit says: weighed as one minute's count.
    const auto rate = backgroundOption("15", false);
    ASSERT_TRUE(rate);
    EXPECT_EQ(rate->counts, 15.0);
    EXPECT_EQ(rate->minutes, 1.0);
    // Minutes may carry a fraction, as 2,5 does above, but counts may not: 1.5/10 is refused, as
    // are zero minutes and an empty side.
    for (const char* bad : {"15,5", "1.5/10", "150/0", "1e13/1", "150/1e7", "/10", "150/", "-1/10", "-15", "abc"})
        EXPECT_FALSE(backgroundOption(bad, false)) << bad;
    EXPECT_EQ(timeUnitOption("h"), 60.0);
    EXPECT_FALSE(timeUnitOption("stunden")) << "the command line and the page take the same units";
    EXPECT_EQ(sampleAllOption("all"), true);
    EXPECT_FALSE(sampleAllOption("filter"));
    EXPECT_EQ(sessionOption("2"), 2u);
    for (const char* bad : {"0", "-1", "+2", "2a", "", "1234567"})
        EXPECT_FALSE(sessionOption(bad)) << bad;
    // This is 2^64 - 1, the largest 64-bit seed; one more must be refused, not wrapped round to 0.
    EXPECT_EQ(seedOption("18446744073709551615"), 18446744073709551615u);
    EXPECT_FALSE(seedOption("18446744073709551616"));
}

} // namespace
} // namespace velkora
