/*
 * Checks the conversions between numbers and text, the rounding and checked arithmetic beside
 * them, and the JSON, UTF-8 and Base64 helpers. Fixed cases sit in tables that feed parameterised
 * tests, while the two double-to-text conversions are also compared with a second way of computing
 * them on seeded random values. The one-decimal format is measured against referenceOneDecimal,
 * which has a test of its own on known values. The numeric locale is shared by the whole process,
 * so the test that changes it must put it back.
 */
#include "runtime/base64_text.h"
#include "runtime/decimal_text.h"
#include "runtime/errors.h"
#include "runtime/floating_point.h"
#include "runtime/integer_text.h"
#include "runtime/json_text.h"
#include "runtime/locale_separator.h"
#include "runtime/utf8_text.h"
#include "runtime/visible_text.h"
#include "tests/runtime/exact_decimal.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cstring>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace velkora {
namespace {

// The name becomes the last part of the test's name, so within one table it must be unique and
// made of letters, digits and underscores. The same holds for the other case tables below.
struct RoundCase {
    const char* name;
    double x;
    std::int64_t expected;
};

class RoundTest : public ::testing::TestWithParam<RoundCase> {};

// Halves go to the even side, 97.5 to 98 but 94.5 to 94. The smallest excess over a half is no tie
// any more, so 299.5000000000001 gives 300.
TEST_P(RoundTest, TiesGoToTheEvenNeighbour)
{
    EXPECT_EQ(velkora::round(GetParam().x), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTest,
    ::testing::Values(RoundCase{"half", 0.5, 0}, RoundCase{"oneAndAHalf", 1.5, 2},
                      RoundCase{"twoAndAHalf", 2.5, 2}, RoundCase{"minusHalf", -0.5, 0},
                      RoundCase{"minusOneAndAHalf", -1.5, -2}, RoundCase{"minusTwoAndAHalf", -2.5, -2},
                      RoundCase{"ninetySevenAndAHalf", 97.5, 98}, RoundCase{"ninetyFourAndAHalf", 94.5, 94},
                      RoundCase{"justAboveHalf", 299.5000000000001, 300},
                      RoundCase{"lowestInt64", -9223372036854775808.0, INT64_MIN}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RoundErrors, NanAndValuesOutsideTheRangeAreInvalid)
{
    EXPECT_THROW(velkora::round(std::nan("")), EInvalidOp);
    // This is 2^63, one more than the largest int64. The next double below it is 1024 smaller, so
    // no double lies between the last valid value and this one.
    EXPECT_THROW(velkora::round(9223372036854775808.0), EInvalidOp);
    EXPECT_THROW(velkora::round(-1e19), EInvalidOp);
    EXPECT_THROW(velkora::round(HUGE_VAL), EInvalidOp);
}

TEST(RoundToInt32, KeepsTheLowThirtyTwoBits)
{
    EXPECT_EQ(roundToInt32(4294967311.0), 15);
    EXPECT_EQ(roundToInt32(2147483648.0), INT32_MIN);
    EXPECT_EQ(roundToInt32(-2.5), -2);
}

struct TextToIntCase {
    const char* name;
    std::string text;
    std::int32_t expected;
};

class TextToIntAccepts : public ::testing::TestWithParam<TextToIntCase> {};

// The text is read with 64 bits and then cut to the low 32. The largest int64 has all its low bits
// set and gives -1, the smallest has none of them set and gives 0, and hexadecimal may use the
// full unsigned range.
TEST_P(TextToIntAccepts, GivesTheLowThirtyTwoBits)
{
    EXPECT_EQ(textToInt(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextToIntAccepts,
    ::testing::Values(
        TextToIntCase{"leadingBlank", " 15", 15}, TextToIntCase{"leadingTabsAndBlanks", "\t \t15", 15},
        TextToIntCase{"leadingZeros", "0015", 15}, TextToIntCase{"minus", "-5", -5},
        TextToIntCase{"plus", "+7", 7}, TextToIntCase{"dollarHex", "$1F", 31},
        TextToIntCase{"lowerHex", "$ff", 255}, TextToIntCase{"xHex", "x10", 16},
        TextToIntCase{"upperXHex", "X10", 16}, TextToIntCase{"zeroXHex", "0x10", 16},
        TextToIntCase{"zeroUpperXHex", "0X1a", 26}, TextToIntCase{"binary", "%101", 5},
        TextToIntCase{"octal", "&17", 15}, TextToIntCase{"negativeHex", "-$10", -16},
        TextToIntCase{"zero", "0", 0}, TextToIntCase{"nineDigits", "999999999", 999999999},
        TextToIntCase{"twoToThe31", "2147483648", INT32_MIN},
        TextToIntCase{"twoToThe32Plus15", "4294967311", 15},
        TextToIntCase{"int64Max", "9223372036854775807", -1},
        TextToIntCase{"int64Min", "-9223372036854775808", 0},
        TextToIntCase{"uint64MaxHex", "$FFFFFFFFFFFFFFFF", -1},
        TextToIntCase{"longLeadingZeros", std::string(250, '0') + "42", 42},
        TextToIntCase{"exactly255Bytes", std::string(253, ' ') + "42", 42}),
    [](const auto& info) { return std::string(info.param.name); });

struct RejectCase {
    const char* name;
    std::string text;
};

class TextToIntRejects : public ::testing::TestWithParam<RejectCase> {};

// The limit is 255 bytes, blanks included: 253 blanks and two digits pass above, 254 blanks and
// two digits are refused here. Blanks and tabs may lead but not follow.
TEST_P(TextToIntRejects, WithTheQuotedTextInTheMessage)
{
    // Caught by hand rather than with EXPECT_THROW, because the message is checked too. Another
    // exception type is not caught here and fails the test.
    try {
        textToInt(GetParam().text);
        FAIL() << "accepted";
    } catch (const EConvertError& error) {
        // In the nulByte case the expected text contains the zero byte, so a message cut off there
        // would not match.
        EXPECT_EQ(error.message(), "\"" + GetParam().text + "\" is an invalid integer");
    }
}

// The nulByte literal is written in two pieces because "\07" in one piece would be a single octal
// escape. The length 3 keeps the zero byte inside the string.
INSTANTIATE_TEST_SUITE_P(Cases, TextToIntRejects,
    ::testing::Values(
        RejectCase{"empty", ""}, RejectCase{"blanksOnly", "   "}, RejectCase{"trailingBlank", "15 "},
        RejectCase{"letters", "abc"}, RejectCase{"loneMinus", "-"}, RejectCase{"loneDollar", "$"},
        RejectCase{"signAfterPrefix", "$-1"}, RejectCase{"twoSigns", "+-1"},
        RejectCase{"loneZeroX", "0x"}, RejectCase{"binaryDigitTwo", "%102"},
        RejectCase{"octalDigitEight", "&8"}, RejectCase{"hexLetterInDecimal", "1F"},
        RejectCase{"decimalPoint", "1.5"}, RejectCase{"blankAfterSign", "- 5"},
        RejectCase{"int64MaxPlusOne", "9223372036854775808"},
        RejectCase{"belowInt64Min", "-9223372036854775809"},
        RejectCase{"hexBeyondUint64", "$10000000000000000"},
        RejectCase{"over255Bytes", std::string(254, ' ') + "42"},
        RejectCase{"umlaut", "\xc3\xa4"}, RejectCase{"nulByte", std::string("5\0" "7", 3)},
        RejectCase{"trailingTab", "5\t"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VisibleText, WritesControlBytesAsHexEscapes)
{
    // An array with its size, less the terminator, keeps the zero byte in the middle; building the
    // string from a plain pointer would stop there.
    static constexpr char withNul[] = "\"5\0" "7\" is an invalid integer";
    // The escape has exactly two hex digits, so \x007 is the zero byte followed by the character
    // 7.
    EXPECT_EQ(visibleText(std::string(withNul, sizeof withNul - 1)), "\"5\\x007\" is an invalid integer");
    EXPECT_EQ(visibleText("a\tb\nc\x1f\x7f"), "a\\x09b\\x0ac\\x1f\\x7f");
    EXPECT_EQ(visibleText("15 \xc3\xa4 $1F \\"), "15 \xc3\xa4 $1F \\"); // printable and UTF-8 bytes stay
    EXPECT_EQ(visibleText(""), "");
}

TEST(JsonText, StringsEscapeQuotesBackslashesAndControlBytes)
{
    // Newline and tab have short escapes, while the other control bytes here, 0x7f among them,
    // take four hex digits.
    EXPECT_EQ(jsonString("a\"b\\c\n\t\x01\x7f"), "\"a\\\"b\\\\c\\n\\t\\u0001\\u007f\"");
    EXPECT_EQ(jsonString("Zählrate"), "\"Zählrate\""); // UTF-8 passes
    EXPECT_EQ(jsonNumber(0.1), "0.1");
    // JSON has no notation for infinity or NaN, so both are written as null.
    EXPECT_EQ(jsonNumber(std::numeric_limits<double>::infinity()), "null");
    EXPECT_EQ(jsonNumber(std::numeric_limits<double>::quiet_NaN()), "null");
}

TEST(JsonText, ObjectsAndArraysInEachLayout)
{
    JsonArray compact;
    EXPECT_EQ(compact.text(), "[]");
    // add puts ready JSON text in unchanged, while addString quotes its argument: 1 stays bare and
    // x gets quotation marks.
    compact.add("1").addString("x");
    EXPECT_EQ(compact.text(), "[1,\"x\"]");
    JsonArray spaced(JsonArray::Spacing::spaced);
    spaced.addString("a").addString("b");
    EXPECT_EQ(spaced.text(), "[\"a\", \"b\"]");

    // An array goes on from another's values, empty ones included.
    JsonArray joined;
    // Empty arrays stand at the start and in the middle, where a comma written without looking at
    // the contents would show.
    joined.append(JsonArray()).append(compact).append(JsonArray()).append(JsonArray().add("2"));
    EXPECT_EQ(joined.text(), "[1,\"x\",2]");

    JsonObject inlined(JsonObject::Layout::inline_);
    EXPECT_EQ(inlined.text(), "{}");
    // The value is JSON text already and is not quoted, which is how null and numbers get through.
    inlined.field("value", "1").field("low", "null");
    EXPECT_EQ(inlined.text(), "{\"value\": 1, \"low\": null}");

    JsonObject lines;
    // Even when empty, the line layout breaks between the braces and ends with a newline; the
    // inline layout does neither.
    EXPECT_EQ(lines.text(), "{\n}\n");
    // Keys are escaped like strings, and arrays and inline objects can be passed as values and
    // stay on their line.
    lines.field("a\"b", "true").field("list", compact).field("estimate", inlined);
    EXPECT_EQ(lines.text(), "{\n  \"a\\\"b\": true,\n  \"list\": [1,\"x\"],\n"
                            "  \"estimate\": {\"value\": 1, \"low\": null}\n}\n");
}

TEST(IntToText, PlainDecimalDigits)
{
    EXPECT_EQ(intToText(0), "0");
    EXPECT_EQ(intToText(-5), "-5");
    EXPECT_EQ(intToText(45), "45");
    // The magnitude of INT32_MIN does not fit in 32 signed bits, so a conversion that negates
    // first would overflow here.
    EXPECT_EQ(intToText(INT32_MIN), "-2147483648");
}

// The expected texts for one value, first with a point and then with a comma as separator.
struct FormatCase {
    const char* name;
    double x;
    const char* point;
    const char* comma;
};

class FormatOneDecimal : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatOneDecimal, WithBothSeparators)
{
    EXPECT_EQ(formatOneDecimal(GetParam().x, '.'), GetParam().point);
    EXPECT_EQ(formatOneDecimal(GetParam().x, ','), GetParam().comma);
}

// The cases follow the two roundings of the reference. 0.05 is stored slightly above its tie and
// goes up, and 0.35 slightly below but goes up as well. 0.1400000000000001 stays down because
// zeros, not nines, follow its 4, and 22.349963 because its nines end in a 6.
INSTANTIATE_TEST_SUITE_P(Cases, FormatOneDecimal,
    ::testing::Values(
        FormatCase{"zero", 0.0, "0.0", "0,0"}, FormatCase{"half", 0.5, "0.5", "0,5"},
        FormatCase{"quarterRoundsAwayFromZero", 0.25, "0.3", "0,3"},
        FormatCase{"nearestTo035CountsAsFive", 0.35, "0.4", "0,4"},
        FormatCase{"nearestTo096", 0.96, "1.0", "1,0"},
        FormatCase{"defaultHalfLife", 55.741368, "55.7", "55,7"},
        FormatCase{"carryIntoNewDigit", 9999.96, "10000.0", "10000,0"},
        FormatCase{"negativeTie", -22.35, "-22.4", "-22,4"},
        FormatCase{"negativeHalfLife", -22.349963, "-22.3", "-22,3"},
        FormatCase{"fourFollowedByZeros", 0.1400000000000001, "0.1", "0,1"},
        FormatCase{"hundredthsOnly", 0.05, "0.1", "0,1"},
        FormatCase{"belowHundredths", 0.004, "0.0", "0,0"},
        FormatCase{"negativeRoundsToZero", -0.04, "-0.0", "-0,0"},
        FormatCase{"large", 1e20, "100000000000000000000.0", "100000000000000000000,0"},
        FormatCase{"tenth", 0.1, "0.1", "0,1"},
        FormatCase{"sevenTenths", 0.7, "0.7", "0,7"}),
    [](const auto& info) { return std::string(info.param.name); });

// The checked operations never let an infinity or a NaN reach the format; a
// caller that did would get a text of no valid shape, so debug builds stop it.
TEST(FormatOneDecimalDeathTest, TakesFiniteValuesOnly)
{
#ifdef NDEBUG
    GTEST_SKIP() << "assertions are compiled out of this build";
#else
    // The threadsafe style starts the test program anew for each expected death instead of only
    // forking, which matters if other threads are running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The text is matched against what the dying process writes to its error output, so it must
    // stay in step with the assertion's wording.
    EXPECT_DEATH(formatOneDecimal(std::numeric_limits<double>::quiet_NaN(), '.'), "finite values only");
    EXPECT_DEATH(formatOneDecimal(std::numeric_limits<double>::infinity(), '.'), "finite values only");
    EXPECT_DEATH(formatOneDecimal(-std::numeric_limits<double>::infinity(), ','), "finite values only");
#endif
}

TEST(FormatOneDecimalReference, DiffersFromPrintfWhereTheRuleSaysSo)
{
    char buffer[32];
    // printf takes its decimal point from the numeric locale, so this comparison needs one that
    // writes a point.
    std::snprintf(buffer, sizeof buffer, "%.1f", 0.35);
    EXPECT_STREQ(buffer, "0.3"); // printf rounds the exact value 0.34999...
    EXPECT_EQ(testing::referenceOneDecimal(0.35, '.'), "0.4");
    EXPECT_EQ(testing::referenceOneDecimal(-22.35, '.'), "-22.4");
    EXPECT_EQ(testing::referenceOneDecimal(0.25, '.'), "0.3");
}

// The reference works with whole numbers only, so an error in the format's own digit generation
// cannot cancel out here.
TEST(FormatOneDecimalReference, AgreesOnRandomDoublesOfEveryMagnitude)
{
    std::mt19937_64 generator(20261216);
    std::uniform_real_distribution<double> exponent(-12.0, 12.0);
    std::uniform_int_distribution<int> tenths(-100000, 100000);
    for (int i = 0; i < 100000; ++i) {
        // Drawing the power of ten covers magnitudes from 1e-12 to 1e12 evenly, with the sign
        // changing at each turn.
        const double x = std::pow(10.0, exponent(generator)) * (i % 2 ? -1.0 : 1.0);
        // ASSERT stops at the first difference; a systematic error would otherwise print many
        // thousands of them.
        ASSERT_EQ(formatOneDecimal(x, '.'), testing::referenceOneDecimal(x, '.')) << x;
        // Values near a tie of the second decimal: n/10 + 0.05 and its neighbours.
        const double nearTie = tenths(generator) / 10.0 + 0.05;
        for (double y : {nearTie, std::nextafter(nearTie, 0.0), std::nextafter(nearTie, 1e9)})
            ASSERT_EQ(formatOneDecimal(y, ','), testing::referenceOneDecimal(y, ',')) << y;
    }
    for (int n = 0; n <= 10; ++n) // the rate labels
        EXPECT_EQ(formatOneDecimal(n / 10.0, '.'), testing::referenceOneDecimal(n / 10.0, '.'));
}

// The text a locale gives for its separator, which may be several bytes or empty, and the single
// character expected from it.
struct SeparatorCase {
    const char* name;
    std::string localeText;
    char expected;
};

// The text of std::to_chars from the C library's decimal conversions alone, as
// a standard library without std::to_chars for double needs it: the same
// text for every kind of double, in the C locale and in one with a comma.
TEST(ShortestText, ByDecimalConversionEqualsToChars)
{
    std::mt19937_64 random(5);
    // Returns how many values differ. Texts are compared rather than numbers, so NaN can take part
    // although it never equals itself.
    auto compare = [&](int count) {
        long differing = 0;
        for (int i = 0; i < count; ++i) {
            double x;
            switch (i % 4) {
            case 0: {
                // Random bit patterns reach all exponents, and with them subnormals, infinities
                // and NaN, which a uniform draw of values would practically miss.
                const std::uint64_t bits = random();
                std::memcpy(&x, &bits, sizeof x);
                break;
            }
            // The exponents run from -1074 to 1023, which is the full range of a double. Powers of
            // two are special for shortest digits because the neighbour below is, for normal
            // values, only half as far away as the one above.
            case 1: x = std::ldexp(1.0, static_cast<int>(random() % 2098) - 1074); break; // powers of two
            // Numbers of at most eight digits divided by up to 10^23, so that many have a short
            // decimal text.
            case 2: x = static_cast<double>(random() % 100000000) / std::pow(10.0, static_cast<double>(random() % 24)); break;
            // The random shift varies the length of the whole numbers; with a shift of 0 the cast
            // can also give negative ones.
            default: x = static_cast<double>(static_cast<std::int64_t>(random() >> (random() % 64))); break;
            }
            // The counter rises only when the texts differ, and just the first five differences of
            // a call are printed.
            if (shortestTextByDecimalConversion(x) != shortestText(x) && ++differing <= 5)
                ADD_FAILURE() << std::hexfloat << x << ": " << shortestTextByDecimalConversion(x) << " against "
                              << shortestText(x);
        }
        return differing;
    };
    EXPECT_EQ(compare(400'000), 0);
    // 1e22 is the last power of ten a double holds exactly and 1e23 the first it does not.
    // 9007199254740993 is 2^53 + 1, which no double holds, so the literal itself is already
    // rounded.
    for (double x : {0.0, -0.0, 1.0, -1.0, 0.1, 2700.0, 3.14e-07, 1e22, 1e23, 5e-324, DBL_MAX, DBL_MIN, 9007199254740993.0,
                     std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_EQ(shortestTextByDecimalConversion(x), shortestText(x)) << x;
    // A null locale only asks for the current setting. It is copied because a later setlocale call
    // may overwrite the returned text.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    // Where this locale is not installed, setlocale returns null and changes nothing, so the comma
    // part is left out without failing.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) {
        EXPECT_EQ(compare(100'000), 0);
        std::setlocale(LC_NUMERIC, previous.c_str());
    }
}


class SeparatorMapping : public ::testing::TestWithParam<SeparatorCase> {};

// Space-like characters are passed over in favour of what follows, so a no-break space before a
// dot gives the dot, and a blank comes out only when nothing else is there. Empty text, broken
// UTF-8 and characters without a mapping, such as the euro sign, fall back to the point.
TEST_P(SeparatorMapping, PicksOneEightBitCharacter)
{
    EXPECT_EQ(separatorFromLocaleText(GetParam().localeText), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeparatorMapping,
    ::testing::Values(
        SeparatorCase{"english", ".", '.'}, SeparatorCase{"german", ",", ','},
        SeparatorCase{"asciiStandsForItself", "'", '\''},
        SeparatorCase{"middleDot", "\xc2\xb7", '.'}, SeparatorCase{"arabicDecimal", "\xd9\xab", ','},
        SeparatorCase{"dotAbove", "\xcb\x99", '\''}, SeparatorCase{"arabicThousands", "\xd9\xac", '\''},
        SeparatorCase{"decimalSeparatorKey", "\xe2\x8e\x96", '\''},
        SeparatorCase{"emDash", "\xe2\x80\x94", '-'},
        SeparatorCase{"spaceLikeSkipped", "\xe2\x80\xaf,", ','},
        SeparatorCase{"noBreakSpaceThenDot", "\xc2\xa0.", '.'},
        SeparatorCase{"onlySpaceLike", "\xe2\x80\x89", ' '},
        SeparatorCase{"otherCharacter", "\xe2\x82\xac", '.'},
        SeparatorCase{"empty", "", '.'}, SeparatorCase{"notUtf8", "\xb7", '.'}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CheckedOperations, RaiseTheErrorKindsWithTheirMessages)
{
    // A nonzero number over zero is a division by zero, but 0/0 has no value at all and is
    // invalid. Dividing the largest double by 0.5 doubles it and overflows.
    EXPECT_THROW(checkedDivide(1.0, 0.0), EZeroDivide);
    EXPECT_THROW(checkedDivide(0.0, 0.0), EInvalidOp);
    EXPECT_THROW(checkedDivide(DBL_MAX, 0.5), EOverflow);
    // ln has a pole at 0, which counts as a division by zero, while a negative argument is outside
    // its domain.
    EXPECT_THROW(checkedLn(0.0), EZeroDivide);
    EXPECT_THROW(checkedLn(-1.0), EInvalidOp);
    EXPECT_DOUBLE_EQ(checkedDivide(1.0, 4.0), 0.25);
    EXPECT_DOUBLE_EQ(checkedLn(1.0), 0.0);
    EXPECT_STREQ(EZeroDivide().what(), "Floating point division by zero");
    EXPECT_STREQ(EInvalidOp().what(), "Invalid floating point operation");
    EXPECT_STREQ(EOverflow().what(), "Floating point overflow");
}

TEST(FloatingPointEnvironment, RoundsToNearestAndKeepsDenormals)
{
    setFloatingPointEnvironment();
    // volatile forces the multiplication to happen at run time, under the environment just set. If
    // denormals were flushed to zero, the product would be 0.
    volatile double smallest = std::numeric_limits<double>::denorm_min();
    EXPECT_GT(smallest * 1.0, 0.0);
    volatile double third = 1.0;
    // Rounding upward would give the next larger double, so the exact comparison notices a changed
    // rounding mode.
    EXPECT_EQ(third / 3.0, 0.3333333333333333);
}

// Well-formed UTF-8 only: what is not is never turned into characters.
TEST(Utf8Text, DecodesWellFormedTextAndRefusesTheRest)
{
    EXPECT_EQ(decodeUtf8("Zä€😀"), std::u32string(U"Zä€😀"));
    // In order: a comma in two and in three bytes where one is enough, a surrogate, a value above
    // U+10FFFF, a lone continuation byte, and two sequences cut short, the last one after a valid
    // letter.
    for (const char* bad : {"\xC0\xAC", "\xE0\x80\xAC", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xC3", "a\xE2\x82"})
        EXPECT_FALSE(decodeUtf8(bad)) << bad;
    // The way back: encoding the characters one by one must give the same bytes again.
    std::string written;
    for (const char32_t c : std::u32string(U"Zä€😀"))
        appendUtf8(written, c);
    EXPECT_EQ(written, "Zä€😀");
    // Blanks, tabs and the carriage return go at the ends only; the blank before the bracket
    // stays.
    EXPECT_EQ(trimmed(" \t Zeit (s)\r"), "Zeit (s)");
    // Folding lowers the case and spells umlauts and the sharp s with two letters, so both ways of
    // writing a word compare equal.
    EXPECT_EQ(folded("ZÄHLERSTAND Größe"), "zaehlerstand groesse");
}

TEST(Base64Text, ReadsTheStandardAlphabetAndRefusesTheRest)
{
    // RFC 4648's vectors, and every byte value once.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {"Zm9vYg==", "foob"}, {"Zm9vYmE=", "fooba"},
        {"Zm9vYmFy", "foobar"}};
    // base64Bytes returns an optional, and an empty one never equals a string, so a wrongly
    // refused text fails here too.
    for (const auto& [text, bytes] : vectors)
        EXPECT_EQ(base64Bytes(text), std::string(bytes)) << text;
    // 256 bytes are 85 groups of three and one byte over, so the encoded text below also ends in
    // two padding signs.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    const std::string allText =
        "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8gISIjJCUmJygpKissLS4vMDEyMzQ1Njc4OTo7PD0+P0BBQkNERUZHSElKS0xNTk9Q"
        "UVJTVFVWV1hZWltcXV5fYGFiY2RlZmdoaWprbG1ub3BxcnN0dXZ3eHl6e3x9fn+AgYKDhIWGh4iJiouMjY6PkJGSk5SVlpeYmZqbnJ2en6Ch"
        "oqOkpaanqKmqq6ytrq+wsbKztLW2t7i5uru8vb6/wMHCw8TFxsfIycrLzM3Oz9DR0tPU1dbX2Nna29zd3t/g4eLj5OXm5+jp6uvs7e7v8PHy"
        "8/T19vf4+fr7/P3+/w==";
    EXPECT_EQ(base64Bytes(allText), all);
    // A cut, a line break, a character of another alphabet, padding inside or three of it.
    for (const char* bad : {"Zm9", "Zm9v\nYmFy", "Zm9v-mFy", "Zm9v_mFy", "Zg==Zm9v", "Z===", "Zm=v"})
        EXPECT_FALSE(base64Bytes(bad).has_value()) << bad;
}

} // namespace
} // namespace velkora
