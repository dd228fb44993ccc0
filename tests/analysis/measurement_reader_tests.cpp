// Reading measurements as loggers, spreadsheets and teachers write them, and
// the line and column of every problem.

#include "analysis/measurement_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velkora {
namespace {

// One file's text, the options it is read with, and the intervals it must give. Empty columns
// leave the choice to the header; loadingEnded is a timestamp as a user would type it, needed
// where the file holds clock times.
struct ReadCase {
    const char* name;
    std::string text;
    std::vector<std::string> columns;
    std::optional<std::string> loadingEnded;
    std::vector<CountInterval> expected;
};

class ReadsRealFiles : public ::testing::TestWithParam<ReadCase> {};

// Reads the text from memory with the case's options and compares interval by interval.
TEST_P(ReadsRealFiles, IntoIntervals)
{
    const ReadCase& c = GetParam();
    MeasurementReadOptions options;
    options.columns = c.columns;
    if (c.loadingEnded)
        options.loadingEnded = parseLoadingEnd(*c.loadingEnded);
    const Measurement m = readMeasurement(c.text, options);
    // Must stop the test on a mismatch, since the loop indexes both lists up to the expected size.
    ASSERT_EQ(m.intervals.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        // Times may carry rounding from decimals and from seconds turned into minutes, so they get
        // a tolerance; counts must match exactly.
        EXPECT_NEAR(m.intervals[i].startMinutes, c.expected[i].startMinutes, 1e-12) << i;
        EXPECT_NEAR(m.intervals[i].endMinutes, c.expected[i].endMinutes, 1e-12) << i;
        EXPECT_EQ(m.intervals[i].counts, c.expected[i].counts) << i;
    }
}

// Where a file has a single column of times without a start in its name, each time ends an
// interval and the first interval begins at 0: times 2, 4, 6 give 0-2, 2-4, 4-6. With clock times,
// 0 is the end of loading: 11:30:30+01:00 is 10:30:30 UTC, half a minute after 10:30:00Z, and 78
// per minute over that half minute are 39 counts. Seconds become minutes, so 60 gives 1. The
// chosen column "B" finds the header's "b", so names match regardless of case.
INSTANTIATE_TEST_SUITE_P(
    Files, ReadsRealFiles,
    ::testing::Values(
        // A German spreadsheet: semicolons, decimal commas, a byte order mark and CR LF.
        ReadCase{"GermanSpreadsheet",
                 "\xEF\xBB\xBF"
                 "Beginn (min);Ende (min);Impulse;Bemerkung\r\n0;0,5;41;erste Messung\r\n0,5;1,0;39;\r\n"
                 "1,0;1,5;44;\"Fenster auf; kurz\"\r\n",
                 {},
                 std::nullopt,
                 {{0.0, 0.5, 41}, {0.5, 1.0, 39}, {1.0, 1.5, 44}}},
        // A logger: timestamps at the end of each minute, counts per minute.
        ReadCase{"LoggerTimestampsWithRates",
                 "timestamp,cpm\n2026-03-12T10:31:00,78\n2026-03-12T10:32:00,80\n2026-03-12T10:33:00,75\n",
                 {},
                 "2026-03-12T10:30:00",
                 {{0.0, 1.0, 78}, {1.0, 2.0, 80}, {2.0, 3.0, 75}}},
        // The same with a UTC offset on both sides and 30-s intervals: the rate halves into counts.
        ReadCase{"LoggerHalfMinutesWithOffset",
                 "Zeit;Zählrate (1/min)\n2026-03-12 11:30:30+01:00;78\n2026-03-12 11:31:00+01:00;80\n",
                 {},
                 "2026-03-12T10:30:00Z",
                 {{0.0, 0.5, 39}, {0.5, 1.0, 40}}},
        // Tab-separated, times in seconds.
        ReadCase{"TabsWithSeconds",
                 "t/s\tcounts\n60\t512\n120\t498\n180\t505\n",
                 {},
                 std::nullopt,
                 {{0.0, 1.0, 512}, {1.0, 2.0, 498}, {2.0, 3.0, 505}}},
        // Typed by hand: comments, blank lines, blanks around the fields.
        ReadCase{"HandTypedWithComments",
                 "# Ballon, 20 min geladen\n# Nullrate vorher: 150 in 10 min\n\nt in min, N\n 2 , 75\n\n4,70 \n"
                 "# Pause\n6, 66\n",
                 {},
                 std::nullopt,
                 {{0.0, 2.0, 75}, {2.0, 4.0, 70}, {4.0, 6.0, 66}}},
        // velkora-sim's own --counts file.
        ReadCase{"OwnSyntheticCounts",
                 "# velkora-sim synthetic counts\n# seed: 1\nstart_minutes,end_minutes,counts\n0,1,450\n1,2,462\n",
                 {},
                 std::nullopt,
                 {{0.0, 1.0, 450}, {1.0, 2.0, 462}}},
        // Columns separated by runs of blanks.
        ReadCase{"Blanks", "t   N\n1   75\n 2  70\n", {}, std::nullopt, {{0.0, 1.0, 75}, {1.0, 2.0, 70}}},
        // A German spreadsheet's date and time, with the end of loading given the same way.
        ReadCase{"GermanDates",
                 "Zeit;Impulse\n12.03.2026 10:32:00;150\n12.03.2026 10:34:00;148\n",
                 {},
                 "12.03.2026 10:30:00",
                 {{0.0, 2.0, 150}, {2.0, 4.0, 148}}},
        // Columns chosen by number and by name where the header does not say.
        ReadCase{"ChosenColumns",
                 "a;b;c\n5;10;100\n10;15;90\n",
                 {"1", "B", "3"},
                 std::nullopt,
                 {{5.0, 10.0, 100}, {10.0, 15.0, 90}}},
        // Start times alone: each interval reaches the next start, the last is as long as the one before.
        ReadCase{"StartTimesAlone",
                 "start;Impulse\n0;30\n2;28\n4;25\n",
                 {},
                 std::nullopt,
                 {{0.0, 2.0, 30}, {2.0, 4.0, 28}, {4.0, 6.0, 25}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
    const char* name;
    std::string text;
    std::size_t line;
    std::size_t column;
    std::string says;
};

class RejectsBadFiles : public ::testing::TestWithParam<ErrorCase> {};

// Reads with default options, so neither chosen columns nor an end of loading can help a case
// along. An exception of another type is not caught here and fails the test as well.
TEST_P(RejectsBadFiles, NamingLineColumnAndCause)
{
    const ErrorCase& c = GetParam();
    try {
        readMeasurement(c.text);
        // Reached only when the reader returns normally, which is itself the failure.
        FAIL() << "read without complaint";
    } catch (const MeasurementError& e) {
        EXPECT_EQ(e.line(), c.line) << e.message();
        EXPECT_EQ(e.column(), c.column) << e.message();
        EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
    }
}

// The position names the field at fault: in "2;-3" the count is column 2, and "1;2" under three
// names lacks column 3. An overlap or a backward interval is reported at column 2, a backward time
// at its own column. RateNotWhole fails because 75 per minute over the first half minute would be
// 37.5 counts. NulByte passes its length of 10 explicitly, since a string built from the bare
// literal would end at the NUL and the reader would not see it.
INSTANTIATE_TEST_SUITE_P(
    Files, RejectsBadFiles,
    ::testing::Values(ErrorCase{"Empty", "", 0, 0, "no header"},
                      ErrorCase{"OnlyComments", "# nothing\n\n", 0, 0, "no header"},
                      ErrorCase{"HeaderOnly", "t;Impulse\n", 1, 0, "no measurements"},
                      ErrorCase{"NoHeader", "1;75\n2;70\n", 1, 0, "not the names"},
                      ErrorCase{"NoCountColumn", "t;Temperatur\n1;20\n", 1, 0, "no column of counts"},
                      ErrorCase{"NoTimeColumn", "Impulse;Bemerkung\n75;x\n", 1, 0, "no column of times"},
                      ErrorCase{"SingleInterval", "t;Impulse\n1;75\n", 2, 0, "one time gives no interval"},
                      ErrorCase{"NegativeCount", "t;N\n1;75\n2;-3\n", 3, 2, "negative"},
                      ErrorCase{"FractionalCount", "t;N\n1;75\n2;7,5\n", 3, 2, "not a whole number"},
                      ErrorCase{"NotANumber", "t;N\n1;75\n2;viele\n", 3, 2, "not a number"},
                      ErrorCase{"BadTime", "t;N\n1;75\nzwei;70\n", 3, 1, "neither a time"},
                      ErrorCase{"ShortLine", "start;end;counts\n0;1;5\n1;2\n", 3, 3, "ends after 2 fields"},
                      ErrorCase{"Backwards", "start;end;counts\n0;1;5\n2;1;5\n", 3, 2, "runs backwards"},
                      ErrorCase{"Overlapping", "start;end;counts\n0;2;5\n1;3;5\n", 3, 2, "overlaps"},
                      ErrorCase{"TimesBackwards", "t;N\n2;5\n3;5\n2,5;5\n", 4, 1, "runs backwards"},
                      ErrorCase{"BeforeLoadingEnded", "t;N\n-1;5\n1;5\n", 2, 1, "before the end of loading"},
                      ErrorCase{"TimestampWithoutLoadingEnd", "time,counts\n2026-03-12T10:31:00,5\n2026-03-12T10:32:00,5\n",
                                2, 1, "give the time at which loading ended"},
                      ErrorCase{"RateNotWhole", "t;cpm\n0,5;75\n1,0;75\n", 2, 2, "not a whole number"},
                      ErrorCase{"NulByte", std::string("t;N\n1;7\0;\n", 10), 2, 0, "NUL"}),
    [](const auto& info) { return std::string(info.param.name); });

// Parsed times are seconds since 1970-01-01 UTC, and a time without an offset is read as UTC:
// 11:30 at +01:00 equals the plain 10:30. The comparisons can be exact because whole and half
// seconds of this size have exact doubles.
TEST(Timestamps, IsoAndGermanFormsWithOffsets)
{
    const auto base = parseTimestamp("2026-03-12T10:30:00");
    // The lines below dereference base, so the test must stop here if it is empty.
    ASSERT_TRUE(base);
    EXPECT_EQ(*parseTimestamp("2026-03-12 10:31:30"), *base + 90.0);
    // The seconds may be left out; they then count as 0.
    EXPECT_EQ(*parseTimestamp("12.03.2026 10:30"), *base);
    EXPECT_EQ(*parseTimestamp("2026-03-12T11:30:00+01:00"), *base);
    EXPECT_EQ(*parseTimestamp("2026-03-12T10:30:00.5Z"), *base + 0.5);
    EXPECT_EQ(*parseTimestamp("2026-03-13T00:00:00") - *parseTimestamp("2026-03-12T00:00:00"), 86400.0);
    // Pins the origin, which the differences from base alone would leave open.
    EXPECT_EQ(*parseTimestamp("1970-01-01T00:00:00Z"), 0.0);
    // Refused are an empty text, a time without a date, month 13, a date without a time, text
    // after a complete timestamp, and plain text.
    for (const char* bad : {"", "10:30", "2026-13-01T10:00", "2026-03-12", "2026-03-12T10:30:00 Uhr", "x"})
        EXPECT_FALSE(parseTimestamp(bad)) << bad;
}

} // namespace
} // namespace velkora
