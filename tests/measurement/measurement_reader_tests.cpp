// Reading measurements as loggers, spreadsheets and teachers write them, and
// the line and column of every problem.

#include "measurement/measurement_reader.h"
#include "measurement/text_dialect.h"

#include "texts/texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <random>
#include <fstream>
#include <iterator>

#include <string>
#include <vector>

namespace velkora {
namespace {

struct ReadCase {
    const char* name;
    std::string text;
    std::vector<std::string> columns;
    std::optional<std::string> loadingEnded;
    std::vector<CountInterval> expected;
};

class ReadsRealFiles : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadsRealFiles, IntoIntervals)
{
    const ReadCase& c = GetParam();
    MeasurementReadOptions options;
    options.columns = c.columns;
    if (c.loadingEnded)
        options.loadingEnded = parseLoadingEnd(*c.loadingEnded);
    const Measurement m = readMeasurement(c.text, options);
    ASSERT_EQ(m.intervals.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        EXPECT_NEAR(m.intervals[i].startMinutes, c.expected[i].startMinutes, 1e-12) << i;
        EXPECT_NEAR(m.intervals[i].endMinutes, c.expected[i].endMinutes, 1e-12) << i;
        EXPECT_EQ(m.intervals[i].counts, c.expected[i].counts) << i;
    }
}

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
        // The same as Excel for Mac saves it ("CSV (Macintosh)"): CR alone ends a line.
        ReadCase{"MacintoshCsvWithCarriageReturns",
                 "Beginn (min);Ende (min);Impulse;Bemerkung\r0;0,5;41;erste Messung\r0,5;1,0;39;\r"
                 "1,0;1,5;44;\"Fenster auf; kurz\"\r",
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

// The bad files that every front end must refuse alike: the page's tests read the same folder.
std::string measurementFile(const std::string& name)
{
    std::ifstream in(std::string(VELKORA_MEASUREMENTS_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ErrorCase {
    const char* file; // in bad/
    std::size_t line;
    std::size_t column;
    std::string says;
    const char* columns = ""; // a choice of columns
};

class RejectsBadFiles : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(RejectsBadFiles, NamingLineColumnAndCause)
{
    const TextLanguageScope english(Language::en); // the messages as the table writes them
    const ErrorCase& c = GetParam();
    try {
        MeasurementReadOptions options;
        if (*c.columns)
            options.columns = splitColumnChoice(c.columns);
        readMeasurement(measurementFile(std::string("bad/") + c.file), options);
        FAIL() << "read without complaint";
    } catch (const MeasurementError& e) {
        EXPECT_EQ(e.line(), c.line) << e.message();
        EXPECT_EQ(e.column(), c.column) << e.message();
        EXPECT_NE(e.message().find(c.says), std::string::npos) << e.message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, RejectsBadFiles,
    ::testing::Values(ErrorCase{"empty.csv", 0, 0, "no header"},
                      ErrorCase{"only_comments.csv", 0, 0, "no header"},
                      ErrorCase{"header_only.csv", 1, 0, "no measurements"},
                      ErrorCase{"no_header.csv", 1, 0, "not the names"},
                      ErrorCase{"no_count_column.csv", 1, 0, "no column of counts"},
                      ErrorCase{"no_time_column.csv", 1, 0, "no column of times"},
                      ErrorCase{"single_interval.csv", 2, 0, "one time gives no interval"},
                      ErrorCase{"negative_count.csv", 3, 2, "negative"},
                      ErrorCase{"fractional_count.csv", 3, 2, "not a whole number"},
                      ErrorCase{"not_a_number.csv", 3, 2, "not a number"},
                      ErrorCase{"bad_time.csv", 3, 1, "neither a time"},
                      ErrorCase{"short_line.csv", 3, 3, "ends after 2 fields"},
                      ErrorCase{"backwards.csv", 3, 2, "runs backwards"},
                      ErrorCase{"overlapping.csv", 3, 2, "overlaps"},
                      ErrorCase{"times_backwards.csv", 4, 1, "runs backwards"},
                      ErrorCase{"timestamp_without_loading_end.csv", 2, 1, "give the time at which loading ended"},
                      ErrorCase{"clock_without_loading_end.csv", 2, 1, "is a clock time"},
                      ErrorCase{"rate_not_whole.csv", 2, 2, "not a whole number"},
                      ErrorCase{"nul_byte.csv", 2, 0, "NUL"},
                      ErrorCase{"control_bytes.csv", 2, 2, "not a number"},
                      ErrorCase{"reading_alone.csv", 2, 0, "one reading"},
                      // A comment of GeigerLog above a table of its own: a rate that gives no whole count.
                      ErrorCase{"geigerlog_cpm_not_whole.csv", 3, 2, "not a whole number"},
                      // One fault in each logger's file.
                      ErrorCase{"geigerlog_cps_not_multiple.log", 608, 3, "no multiple of 60"},
                      ErrorCase{"geigerlog_bad_timestamp.log", 11, 2, "no timestamp"},
                      ErrorCase{"gmc_bad_second.csv", 6, 13, "not a number"},
                      ErrorCase{"bgeigie_bad_count.log", 9, 5, "no whole number of counts"},
                      ErrorCase{"radiacode_bad_rate.rctrk", 21, 7, "no rate per second"},
                      ErrorCase{"quoted_comma_bad.csv", 8, 1, "neither a time"},
                      ErrorCase{"geigerlog_history_bad_time.csv", 31, 2, "no timestamp"},
                      ErrorCase{"hand_no_header_word.csv", 13, 2, "not a number", "1,2"},
                      // A unit of time the reader does not know: refused by its name, never taken as minutes.
                      ErrorCase{"unknown_time_unit.csv", 2, 1, "no unit of time"}),
    [](const auto& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
        return name;
    });

// The counters' and the classes' files: what was read, and how the reader says it chose.
struct CounterFile {
    const char* file;
    const char* loadingEnded;
    std::size_t intervals;
    double firstStart, firstEnd, firstCounts;
    double lastEnd;
    const char* program;       // "" where the text is no program's
    const char* note;          // one of the notes says this
    TextEncoding encoding;
    const char* columns = "";  // a choice of columns, where the file wants one
    std::size_t session = 0;   // a session chosen; 0 for none
};

class ReadsCounterFiles : public ::testing::TestWithParam<CounterFile> {};

TEST_P(ReadsCounterFiles, AndSaysHow)
{
    const CounterFile& c = GetParam();
    MeasurementReadOptions options;
    if (*c.loadingEnded)
        options.loadingEnded = parseLoadingEnd(c.loadingEnded);
    if (*c.columns)
        options.columns = splitColumnChoice(c.columns);
    if (c.session)
        options.session = c.session;
    const Measurement m = readMeasurement(measurementFile(c.file), options);
    ASSERT_EQ(m.intervals.size(), c.intervals);
    EXPECT_NEAR(m.intervals.front().startMinutes, c.firstStart, 1e-9);
    EXPECT_NEAR(m.intervals.front().endMinutes, c.firstEnd, 1e-9);
    EXPECT_EQ(m.intervals.front().counts, c.firstCounts);
    EXPECT_NEAR(m.intervals.back().endMinutes, c.lastEnd, 1e-9);
    EXPECT_EQ(m.reading.program, c.program);
    EXPECT_EQ(m.reading.encoding, c.encoding);
    const auto& notes = m.reading.notes;
    if (*c.note) {
        EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [&](const std::string& n) { return n.find(c.note) != std::string::npos; }))
            << "no note says \"" << c.note << "\"";
    }
    for (std::size_t i = 1; i < m.intervals.size(); ++i)
        EXPECT_GE(m.intervals[i].startMinutes, m.intervals[i - 1].endMinutes - 1e-9) << i;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadsCounterFiles,
    ::testing::Values(
        // Commented header; a cycle of 60 s, then of 30 s, whose every other minute overlaps.
        CounterFile{"geigerlog.csv", "2026-03-12 10:30", 100, 0, 1, 258, 100, "GeigerLog", "überlappt",
                    TextEncoding::utf8},
        // The cumulative pulse count; the new session at line 48 leaves its minute out.
        CounterFile{"radpro.csv", "10:30", 88, 1, 2, 328, 90, "Rad Pro", "Zeile 48", TextEncoding::utf8},
        // A title line; per-second counts summed for 40 minutes, CPM after.
        CounterFile{"gmc_data_viewer.csv", "10:30", 80, 1, 2, 275, 81, "GMC Data Viewer", "Sekundenwerte",
                    TextEncoding::utf8},
        // Scientific notation; the first row is NaN, so the times end their intervals.
        CounterFile{"phyphox.csv", "", 90, 0, 1, 269, 90, "", "ohne Wert", TextEncoding::utf8},
        CounterFile{"hand_readings_de.csv", "", 39, 0, 2, 584, 80, "", "Zeile 22", TextEncoding::utf8},
        CounterFile{"hand_clock_de.csv", "10:30", 75, 0, 1, 241, 75, "", "Uhrzeiten", TextEncoding::utf8},
        CounterFile{"hand_clock_midnight_de.csv", "23:40", 60, 0, 1, 281, 60, "", "Mitternacht", TextEncoding::utf8},
        CounterFile{"hand_from_zero_de.csv", "", 90, 0, 1, 275, 90, "", "beginnen bei 0", TextEncoding::utf8},
        CounterFile{"excel_windows1252.csv", "", 60, 0, 1, 256, 60, "", "Zählrate", TextEncoding::windows1252},
        CounterFile{"excel_unicode_text.txt", "", 70, 0.5, 1.5, 329, 70.5, "", "", TextEncoding::utf16LittleEndian},
        CounterFile{"spreadsheet_seconds_bom.csv", "", 80, 0, 1, 248, 80, "", "beendet", TextEncoding::utf8WithMark},
        // GeigerLog 0.9: no legend; 30 min at a cycle of 3 s in mode CPM (a minute from every 20th row, a
        // warning row, a row fetched twice), then 30 min at 1 s in mode CPS (each value a second's count x 60).
        CounterFile{"geigerlog_09.log", "2017-06-01 12:42:00", 1830, 8.0 / 60, 68.0 / 60, 563, 61.2, "GeigerLog",
                    "Modus CPS", TextEncoding::utf8},
        // The older comments, a cycle of 1 s in mode CPM, CR LF and no last newline.
        CounterFile{"geigerlog_old.log", "10:34", 40, 40.0 / 60, 100.0 / 60, 551, 2440.0 / 60, "GeigerLog",
                    "Abstand einer Minute", TextEncoding::utf8},
        // A quick log: a try of 28 s, stopped, then the run: the only session long enough is taken.
        CounterFile{"geigerlog_quick.log", "14:20", 40, 3.0 / 60, 63.0 / 60, 560, 2403.0 / 60, "GeigerLog",
                    "nur Sitzung 2", TextEncoding::utf8},
        // A history downloaded from a counter: the legend first of four comments, one row a second, CPS x 60.
        CounterFile{"geigerlog_history.csv", "09:15", 2700, 0, 1.0 / 60, 10, 45, "GeigerLog", "Vielfache von 60",
                    TextEncoding::utf8},
        // A counter's memory: three sessions out of time order, the third chosen; its last row holds 37 seconds.
        CounterFile{"gmc_sessions.csv", "15:47", 40, 1, 2, 549, 40 + 37.0 / 60, "GMC Data Viewer", "Sitzung 3 von 3",
                    TextEncoding::utf8, "", 3},
        // 5-s counts in UTC; one sentence with a wrong checksum left out.
        CounterFile{"safecast_bgeigie.log", "18:00", 479, 0, 5.0 / 60, 59, 40, "Safecast bGeigie", "Prüfsumme",
                    TextEncoding::utf8},
        // A smoothed rate per second: approximate counts of whole minutes, and said so (the first minute held
        // 549 counts; the smoothing lags behind the rising rate).
        CounterFile{"radiacode.rctrk", "12:00", 43, 1, 2, 559, 44, "Radiacode", "keine Poisson-Zählungen",
                    TextEncoding::utf8},
        // A comma-separated file with quoted decimal commas and names set as formulas ($t~[s]$ in seconds).
        CounterFile{"spreadsheet_quoted_commas.csv", "", 60, 0, 1, 560, 60, "", "Dezimalkomma", TextEncoding::utf8},
        // Bare numbers, the columns chosen by number: the first line is data.
        CounterFile{"hand_no_header.csv", "", 50, 0, 1, 560, 50, "", "Keine Kopfzeile", TextEncoding::utf8, "1,2"}),
    [](const auto& info) {
        std::string name = info.param.file;
        name = name.substr(0, name.find('.'));
        name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
        return name;
    });

TEST(DecimalParser, GivesTheNearestDoubleAndRefusesTheRest)
{
    const std::pair<const char*, double> exact[] = {
        {"9,99", 9.99},          {"1.5E-3", 1.5e-3},    {"6.000000000E+01", 60.0},   {"+2", 2.0},
        {"-0.25", -0.25},        {".5", 0.5},           {"5.", 5.0},                 {"0.1", 0.1},
        {"123456789012345678901234", 123456789012345678901234.0},                   {"2.2250738585072014e-308", 2.2250738585072014e-308},
        {"0.30000000000000004", 0.30000000000000004}, {"1e23", 1e23},               {"4.9e-324", 4.9e-324}};
    for (const auto& [text, value] : exact)
        EXPECT_EQ(parseDecimal(text, true), value) << text;
    for (const char* bad : {"", "1,5,3", "e5", "1e", "1e+", "--1", "0x10", "1.5 kg", "inf", "NaN", "1e400", ","})
        EXPECT_FALSE(parseDecimal(bad, true)) << bad;
    EXPECT_FALSE(parseDecimal("9,99", false)) << "a comma where it separates fields";
}

// fast_float's doubles are the C library's correctly rounded ones: the same as
// strtod in the C locale on decimals of every length and exponent, with either mark.
TEST(DecimalParser, GivesStrtodsDoublesOnRandomDecimals)
{
    std::mt19937_64 random(20261217);
    const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    for (int n = 0; n < 200000; ++n) {
        std::string text = random() % 4 == 0 ? "-" : "";
        const int whole = static_cast<int>(random() % 25), fraction = static_cast<int>(random() % 25);
        for (int k = 0; k < whole; ++k)
            text += static_cast<char>('0' + random() % 10);
        if (fraction > 0 || whole == 0) {
            text += '.';
            for (int k = 0; k < std::max(fraction, 1); ++k)
                text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 3 == 0)
            text += "e" + std::to_string(static_cast<int>(random() % 700) - 350);
        const double expected = strtod_l(text.c_str(), nullptr, c);
        const auto parsed = parseDecimal(text, false);
        if (!std::isfinite(expected)) {
            EXPECT_FALSE(parsed) << text;
            continue;
        }
        ASSERT_TRUE(parsed) << text;
        EXPECT_EQ(std::signbit(*parsed), std::signbit(expected)) << text;
        ASSERT_EQ(*parsed, expected) << text;
        std::string comma = text;
        std::replace(comma.begin(), comma.end(), '.', ',');
        ASSERT_EQ(parseDecimal(comma, true), expected) << comma;
    }
    freelocale(c);
}

// A unit of time or of a rate is read as it is written, or the text is refused with its name: never a guess.
// The text is refused at this line and column, saying this, and asking for this.
void expectRefusedAt(const char* text, std::size_t line, std::size_t column, const char* says, MeasurementNeed need)
{
    const TextLanguageScope english(Language::en); // the messages as the cases write them
    try {
        readMeasurement(text);
        ADD_FAILURE() << "read without complaint: " << text;
    } catch (const MeasurementError& e) {
        EXPECT_EQ(e.line(), line) << e.message();
        EXPECT_EQ(e.column(), column) << e.message();
        EXPECT_NE(e.message().find(says), std::string::npos) << e.message();
        EXPECT_EQ(e.need(), need) << e.message();
    }
}

TEST(Units, KnownOnesAreReadAndAnUnknownOneIsRefusedByName)
{
    const struct {
        const char* text;
        double secondEnd; // minutes
        double firstCounts;
    } known[] = {{"Zeit (ms);Impulse\n60000;5\n120000;7\n", 2.0, 5},
                 {"Zeit (in s);Impulse\n60;5\n120;7\n", 2.0, 5},
                 {"Zeit (Sek.);Impulse\n60;5\n120;7\n", 2.0, 5},
                 {"t (Std.);N\n1;5\n2;7\n", 120.0, 5},
                 {"Zeit in Millisekunden;Impulse\n60000;5\n120000;7\n", 2.0, 5},
                 {"Zeit (min);Zählrate (Imp/s)\n1;2\n2;3\n", 2.0, 120},
                 {"Zeit (min);Zählrate (counts per second)\n1;2\n2;3\n", 2.0, 120},
                 {"Datum (TT.MM.JJJJ hh:mm);Impulse\n12.03.2026 10:31;5\n12.03.2026 10:32;7\n", 2.0, 5}};
    for (const auto& c : known) {
        MeasurementReadOptions options;
        options.loadingEnded = parseLoadingEnd("10:30");
        const Measurement m = readMeasurement(c.text, options);
        ASSERT_EQ(m.intervals.size(), 2u) << c.text;
        EXPECT_NEAR(m.intervals[1].endMinutes, c.secondEnd, 1e-9) << c.text;
        EXPECT_EQ(m.intervals[0].counts, c.firstCounts) << c.text;
    }
    const struct {
        const char* text;
        std::size_t line, column;
        const char* says;
        MeasurementNeed need;
    } unknown[] = {{"Zeit (Tage);Impulse\n1;5\n2;7\n", 2, 1, "\"tage\" is no unit of time", MeasurementNeed::timeUnit},
                   {"t (Schläge);N\n1;5\n2;7\n", 2, 1, "no unit of time", MeasurementNeed::timeUnit},
                   {"Zeit (min);Zählrate (Imp)\n1;5\n2;7\n", 1, 2, "names no time", MeasurementNeed::nothing}};
    for (const auto& c : unknown)
        expectRefusedAt(c.text, c.line, c.column, c.says, c.need);
    // Where CR alone ends the lines, the line named is the line as a spreadsheet counts it.
    expectRefusedAt("Zeit (Tage);Impulse\r1;5\r2;7\r", 2, 1, "\"tage\" is no unit of time", MeasurementNeed::timeUnit);
    // The caller gives the unit, and the times are read in it.
    MeasurementReadOptions inHours;
    inHours.timeUnitMinutes = 60.0;
    EXPECT_NEAR(readMeasurement("Zeit (Tage);Impulse\n1;5\n2;7\n", inHours).intervals[1].endMinutes, 120.0, 1e-9);
}

// A session asked of a table without timestamps is refused with why, not passed
// over; session 1, the whole table, is read as without one.
TEST(Sessions, OfATableWithoutTimestampsAreNoneButTheFirst)
{
    const TextLanguageScope english(Language::en);
    const char* table = "Beginn;Ende;Impulse\n0;1;300\n1;2;280\n";
    MeasurementReadOptions seventh;
    seventh.session = 7;
    try {
        readMeasurement(table, seventh);
        ADD_FAILURE() << "session 7 of a plain table was passed over";
    } catch (const MeasurementError& e) {
        EXPECT_NE(e.message().find("there is no session 7"), std::string::npos) << e.message();
    }
    MeasurementReadOptions first;
    first.session = 1;
    EXPECT_EQ(readMeasurement(table, first).intervals.size(), 2u);
}

// Counts beyond 2^53, typed or a rate times a time, are no counts: refused at
// their cell, whatever the file; 2^53 itself is read.
TEST(Counts, BeyondWhatCanBeCountedAreRefusedAtTheirCell)
{
    const struct {
        const char* text;
        std::size_t line, column;
    } refused[] = {{"Beginn;Ende;Impulse\n0;1;5\n1;2;10000000000000000000\n", 3, 3},
                   {"Beginn;Ende;Impulse\n0;1;9007199254740994\n", 2, 3},
                   {"Zeit (min);Zählrate (Imp/s)\n1;1e305\n2;1e305\n", 2, 2},
                   {"Zeit;Zählerstand\n0;0\n1;100000000000000000000\n", 3, 2}};
    for (const auto& c : refused)
        expectRefusedAt(c.text, c.line, c.column, "more than can be counted", MeasurementNeed::nothing);
    const Measurement most = readMeasurement("Beginn;Ende;Impulse\n0;1;9007199254740992\n1;2;5\n");
    ASSERT_EQ(most.intervals.size(), 2u);
    EXPECT_EQ(most.intervals[0].counts, 9007199254740992.0);
}

// A click counter's live time: read in its unit into each interval's live
// share; without a unit, longer than its interval or no number, refused at
// its place.
TEST(LiveTime, IsReadInItsUnitAndRefusedWhereItCannotBe)
{
    for (const char* text : {"start_minutes,end_minutes,counts,live_seconds\n0,1,300,57\n1,2,280,60\n",
                             "Beginn;Ende;Impulse;Lebenszeit (min)\n0;1;300;0,95\n1;2;280;1\n"}) {
        const Measurement m = readMeasurement(text);
        ASSERT_EQ(m.intervals.size(), 2u) << text;
        EXPECT_NEAR(m.intervals[0].liveShare, 0.95, 1e-12) << text;
        EXPECT_EQ(m.intervals[1].liveShare, 1.0) << text;
        EXPECT_EQ(m.reading.columns.back().role, "Lebenszeit") << text;
        EXPECT_EQ(m.reading.program, "") << text;
    }
    // The clicks velkora-sim or the page counted in a sound recording: read as that program's.
    const Measurement clicks = readMeasurement("# velkora-sim clicks counted in a sound recording\n# sound: class.wav\n"
                                               "start_minutes,end_minutes,counts,live_seconds\n0,1,300,57\n");
    EXPECT_EQ(clicks.reading.program, "velkora-sim");
    EXPECT_NEAR(clicks.intervals[0].liveShare, 0.95, 1e-12);
    const struct {
        const char* text;
        std::size_t line, column;
        const char* says;
    } refused[] = {{"start,end,counts,live\n0,1,300,57\n", 1, 4, "needs its unit of time"},
                   {"start,end,counts,live time (Tage)\n0,1,300,57\n", 1, 4, "needs its unit of time"},
                   {"start,end,counts,live_seconds\n0,1,300,61\n", 2, 4, "does not lie within the interval"},
                   {"start,end,counts,live_seconds\n0,1,300,0\n", 2, 4, "does not lie within the interval"},
                   {"start,end,counts,live_seconds\n0,1,300,lang\n", 2, 4, "is no live time"}};
    for (const auto& c : refused)
        expectRefusedAt(c.text, c.line, c.column, c.says, MeasurementNeed::nothing);
}

// What pupils type: a stopwatch's minutes and seconds under a time since the
// start, read as durations (not clock times, which would need the end of
// loading); and a single column of counts without a header, one interval of
// the asked length per row, with the assumption said.
TEST(PupilsTables, StopwatchTimesAreDurationsAndABareColumnIsCounts)
{
    const struct {
        const char* text;
        double secondEnd; // minutes
    } stopwatch[] = {{"Zeit seit Start;Impulse\n0:30;120\n1:00;130\n1:30;128\n", 1.0},
                     {"elapsed,counts\n1:00,120\n2:00,130\n3:00,128\n", 2.0},
                     {"Stoppuhr;Impulse\n1:00:00;120\n1:01:00;130\n1:02:00;128\n", 61.0},
                     {"t (mm:ss);N\n00:30;120\n01:00;130\n01:30.5;128\n", 1.0},
                     {"Laufzeit;Impulse\n59:00;120\n75:00;130\n76:00;128\n", 75.0}};
    for (const auto& c : stopwatch) {
        const Measurement m = readMeasurement(c.text); // no end of loading asked for
        ASSERT_EQ(m.intervals.size(), 3u) << c.text;
        EXPECT_NEAR(m.intervals[1].endMinutes, c.secondEnd, 1e-9) << c.text;
    }
    expectRefusedAt("Zeit seit Start;Impulse\n0:30;120\n1:75;130\n", 3, 1, "no time since the start",
                    MeasurementNeed::nothing);
    // Under a plain "Zeit", 10:31 stays a clock time.
    expectRefusedAt("Zeit;Impulse\n10:31;120\n10:32;130\n", 2, 1, "clock time", MeasurementNeed::loadingEnd);

    const Measurement bare = readMeasurement("312\n300\n291\n\n280\n");
    ASSERT_EQ(bare.intervals.size(), 4u);
    EXPECT_EQ(bare.intervals[3].startMinutes, 3.0);
    EXPECT_EQ(bare.intervals[3].endMinutes, 4.0);
    EXPECT_EQ(bare.intervals[3].counts, 280.0);
    EXPECT_TRUE(bare.reading.singleColumn);
    ASSERT_FALSE(bare.reading.notes.empty());
    EXPECT_NE(bare.reading.notes.front().find("60 s ab dem Ende der Beladung (angenommen"), std::string::npos)
        << bare.reading.notes.front();
    MeasurementReadOptions tenSeconds;
    tenSeconds.intervalSeconds = 10;
    const Measurement asked = readMeasurement("312\n300\n291\n", tenSeconds);
    EXPECT_NEAR(asked.intervals[2].endMinutes, 0.5, 1e-12);
    EXPECT_EQ(asked.reading.notes.front().find("angenommen"), std::string::npos);
    expectRefusedAt("312\n300\n29,5\n", 3, 1, "no whole count", MeasurementNeed::nothing);
}

// What spreadsheets leave: rows of separators alone, a table of ends with
// rows missing (a gap kept as a gap, not one long interval holding one
// row's counts), and counts written with a thousands mark, read as thousands
// where the file cannot mean a decimal and refused where it can.
TEST(SpreadsheetLeavings, BlankRowsGapsAndThousands)
{
    const Measurement blank = readMeasurement("t (min);Impulse\n1;300\n2;290\n;\n3;280\n4;270\n;\n;\n");
    ASSERT_EQ(blank.intervals.size(), 4u);
    EXPECT_EQ(blank.intervals[2].startMinutes, 2.0);
    EXPECT_NE(std::find(blank.reading.notes.begin(), blank.reading.notes.end(),
                        "3 leere Zeilen (nur Trennzeichen) ausgelassen."), blank.reading.notes.end());
    // An empty reading of a counter: the interval from the reading before to the one after, nothing lost.
    const Measurement readings = readMeasurement("Zeit (min);Zählerstand\n0;1000\n1;1300\n2;1590\n3;\n4;2130\n5;2390\n");
    ASSERT_EQ(readings.intervals.size(), 4u);
    EXPECT_EQ(readings.intervals[2].startMinutes, 2.0);
    EXPECT_EQ(readings.intervals[2].endMinutes, 4.0);
    EXPECT_EQ(readings.intervals[2].counts, 540.0);
    EXPECT_NE(std::find(readings.reading.notes.begin(), readings.reading.notes.end(),
                        "1 leerer Zählerstand überbrückt: das Intervall reicht von der Ablesung davor bis zur nächsten."),
              readings.reading.notes.end());
    // Nothing but blank rows below the header: no measurement, said at the header.
    expectRefusedAt("t;Impulse\n;\n;\n", 1, 0, "header but no measurements", MeasurementNeed::nothing);

    const Measurement ends = readMeasurement("Ende (min);Impulse\n1;300\n2;290\n3;280\n9;250\n10;240\n11;235\n12;230\n");
    ASSERT_EQ(ends.intervals.size(), 7u);
    for (const CountInterval& c : ends.intervals)
        EXPECT_EQ(c.minutes(), 1.0) << c.startMinutes;
    EXPECT_EQ(ends.intervals[3].startMinutes, 8.0); // after the gap: one minute, not six
    const Measurement starts = readMeasurement("Beginn (min);Impulse\n0;300\n1;290\n2;280\n8;250\n9;240\n10;235\n");
    EXPECT_EQ(starts.intervals[2].endMinutes, 3.0); // before the gap: one minute
    EXPECT_NE(starts.reading.notes.back().find("1 Lücke in den Zeiten bleibt eine Lücke"), std::string::npos)
        << starts.reading.notes.back();
    // Irregular times are no grid: each time still ends the interval that began at the time before.
    const Measurement uneven = readMeasurement("Ende (min);Impulse\n2;300\n4;290\n5;280\n8;250\n");
    EXPECT_EQ(uneven.intervals[3].startMinutes, 5.0);

    const Measurement german = readMeasurement("Zeit (min);Impulse\n1;1.000\n2;1.200\n3;1.100\n4;990\n");
    ASSERT_EQ(german.intervals.size(), 4u);
    EXPECT_EQ(german.intervals[0].counts, 1000.0);
    EXPECT_EQ(german.intervals[1].counts, 1200.0);
    EXPECT_NE(std::find(german.reading.notes.begin(), german.reading.notes.end(),
                        "Impulse mit Tausenderzeichen gelesen (1.000 = 1000)."), german.reading.notes.end());
    expectRefusedAt("Zeit (min);Impulse\n1;1,000\n2;1,200\n", 2, 2, "could be 1000 counts or a decimal",
                    MeasurementNeed::nothing);
    expectRefusedAt("t,counts\n1,\"1.000\"\n2,900\n", 2, 2, "could be 1000 counts or a decimal",
                    MeasurementNeed::nothing);
}

// A clock time written with a point under a clock time's name is a clock
// time; a date that does not exist is refused at its line.
TEST(Timestamps, ClockTimesWithAPointAndDatesThatDoNotExist)
{
    MeasurementReadOptions options;
    options.loadingEnded = parseLoadingEnd("10:30");
    const Measurement m = readMeasurement("Uhrzeit;Impulse\n10.31;300\n10.32;290\n10.33;280\n", options);
    ASSERT_EQ(m.intervals.size(), 3u);
    EXPECT_NEAR(m.intervals[2].endMinutes, 3.0, 1e-9);
    // Elsewhere 10.31 stays a number of minutes.
    EXPECT_NEAR(readMeasurement("Zeit (min);Impulse\n10.31;300\n10.32;290\n").intervals[1].endMinutes, 10.32, 1e-12);
    MeasurementReadOptions at;
    at.loadingEnded = parseLoadingEnd("2026-03-12 10:30");
    try {
        readMeasurement("Datum;Impulse\n12.03.2026 10:31;300\n31.02.2026 10:32;290\n", at);
        FAIL() << "31.02.2026 read";
    } catch (const MeasurementError& e) {
        EXPECT_EQ(e.line(), 3u) << e.message();
    }
}

// A choice that names one column twice is refused, not read as a time that is its own count.
TEST(Messages, AChoiceOfOneColumnTwiceIsRefused)
{
    MeasurementReadOptions options;
    options.columns = {"2", "2"};
    try {
        readMeasurement("t;Impulse\n1;300\n2;290\n", options);
        FAIL() << "read";
    } catch (const MeasurementError& e) {
        EXPECT_NE(e.message().find("nennt Spalte 2 zweimal"), std::string::npos) << e.message();
    }
}

// A line of separators beyond a spreadsheet's widest row is refused at its
// line before it is split (each field would be a string: 50 MB of ';' took 2.2 GB).
TEST(Messages, ALineOfMoreFieldsThanASpreadsheetHasIsRefused)
{
    for (const char separator : {';', ',', '\t'}) {
        try {
            readMeasurement("t;Impulse\n1;300\n" + std::string(maxFieldsPerLine, separator) + "\n2;290\n");
            FAIL() << "read";
        } catch (const MeasurementError& e) {
            EXPECT_EQ(e.line(), 3u);
            EXPECT_NE(e.message().find("mehr als 16384 Felder"), std::string::npos) << e.message();
        }
    }
    // A spreadsheet's row of separators alone, as wide as one is, is still a blank row.
    const Measurement m =
        readMeasurement("t;Impulse\n1;300\n" + std::string(maxFieldsPerLine - 1, ';') + "\n2;290\n3;280\n");
    EXPECT_EQ(m.intervals.size(), 3u);
}

// A cell of a megabyte is named by its first characters: the message stays a line.
TEST(Messages, QuoteACellInShort)
{
    try {
        readMeasurement("t;Impulse\n1;" + std::string(1 << 20, 'x') + "\n2;5\n");
        FAIL() << "read";
    } catch (const MeasurementError& e) {
        EXPECT_LT(e.message().size(), 200u) << e.message().substr(0, 200);
        EXPECT_NE(e.message().find("\"" + std::string(40, 'x') + "…\""), std::string::npos) << e.message();
    }
}

TEST(TextDecoding, SpreadsheetsEncodingsAllBecomeUtf8)
{
    EXPECT_EQ(decodeText("Z\xE4hlrate;\x80").utf8(), "Zählrate;€");
    EXPECT_EQ(decodeText("Z\xE4hlrate").encoding, TextEncoding::windows1252);
    EXPECT_EQ(decodeText(std::string("\xFF\xFEZ\0\xE4\0", 6)).utf8(), "Zä");
    EXPECT_EQ(decodeText(std::string("\xFE\xFF\0Z\0\xE4", 6)).utf8(), "Zä");
    EXPECT_EQ(decodeText("Zählrate").encoding, TextEncoding::utf8);
    EXPECT_TRUE(isBinaryFile("PK\x03\x04 an .xlsx"));
    EXPECT_TRUE(isBinaryFile("\x89PNG\r\n"));
    EXPECT_FALSE(isBinaryFile(std::string("t;N\n1;\0", 8))) << "the reader names its line";
    EXPECT_FALSE(isBinaryFile("t;N\n1;5\n"));
}

TEST(TextDecoding, Utf8IsReadWhereItLiesNotCopied)
{
    // A long log is held once: the reader views UTF-8 (with or without its mark) in the caller's bytes.
    const std::string plain = "t;Impulse\n1;5\n", marked = "\xEF\xBB\xBFt;Impulse\n";
    EXPECT_EQ(decodeText(plain).utf8().data(), plain.data());
    EXPECT_EQ(decodeText(marked).utf8().data(), marked.data() + 3);
    EXPECT_EQ(decodeText(marked).encoding, TextEncoding::utf8WithMark);
}

TEST(Timestamps, ClockTimesAndTheEndOfLoading)
{
    EXPECT_EQ(parseTimeOfDay("10:31"), 10 * 3600.0 + 31 * 60.0);
    EXPECT_EQ(parseTimeOfDay("9:05:30"), 9 * 3600.0 + 5 * 60.0 + 30.0);
    for (const char* bad : {"", "25:00", "10:60", "10", "10:3", "2026-03-12 10:31"})
        EXPECT_FALSE(parseTimeOfDay(bad)) << bad;
    EXPECT_TRUE(parseLoadingEnd("10:30")->timeOfDay);
    EXPECT_FALSE(parseLoadingEnd("2026-03-12 10:30")->timeOfDay);
    EXPECT_EQ(parseTimestamp("2026/03/12 10:31"), parseTimestamp("2026-03-12T10:31:00"));
}

TEST(Timestamps, IsoAndGermanFormsWithOffsets)
{
    const auto base = parseTimestamp("2026-03-12T10:30:00");
    ASSERT_TRUE(base);
    EXPECT_EQ(*parseTimestamp("2026-03-12 10:31:30"), *base + 90.0);
    EXPECT_EQ(*parseTimestamp("12.03.2026 10:30"), *base);
    EXPECT_EQ(*parseTimestamp("2026-03-12T11:30:00+01:00"), *base);
    EXPECT_EQ(*parseTimestamp("2026-03-12T10:30:00.5Z"), *base + 0.5);
    EXPECT_EQ(*parseTimestamp("2026-03-13T00:00:00") - *parseTimestamp("2026-03-12T00:00:00"), 86400.0);
    EXPECT_EQ(*parseTimestamp("1970-01-01T00:00:00Z"), 0.0);
    for (const char* bad : {"", "10:30", "2026-13-01T10:00", "2026-03-12", "2026-03-12T10:30:00 Uhr", "x",
                            "31.02.2026 10:00", "2025-02-29 10:00", "31.04.2026 10:00"})
        EXPECT_FALSE(parseTimestamp(bad)) << bad << ": no such date";
    EXPECT_EQ(*parseTimestamp("2024-02-29 00:00") - *parseTimestamp("2024-02-28 00:00"), 86400.0);
    // 24:00 ends the day (the next day's 00:00); a time past it, as a bGeigie's "24:31:00Z", is none.
    EXPECT_EQ(parseTimestamp("2026-03-12T24:00:00Z"), parseTimestamp("2026-03-13T00:00:00Z"));
    for (const char* bad : {"2026-03-12T24:31:00Z", "2026-03-12T24:00:01", "2026-03-12 24:00:00.5"})
        EXPECT_FALSE(parseTimestamp(bad)) << bad << ": past the end of the day";
    EXPECT_EQ(timestampText(*parseTimestamp("2026-03-12T23:59:59.7")), "2026-03-13 00:00:00") << "never 24:00:00";
}

// An end of loading after the first timestamp, or days before it, is refused
// at the first row, and an offset on one side only is named there and in the notes.
TEST(Timestamps, TheEndOfLoadingAgainstTheFirstTimestamp)
{
    const std::string withOffset = "time,counts\n2026-03-01T10:10:00+01:00,500\n2026-03-01T10:11:00+01:00,490\n"
                                   "2026-03-01T10:12:00+01:00,480\n2026-03-01T10:13:00+01:00,470\n";
    const std::string without = "time,counts\n2026-03-01T10:10:00,500\n2026-03-01T10:11:00,490\n"
                                "2026-03-01T10:12:00,480\n2026-03-01T10:13:00,470\n";
    struct Case {
        const std::string* text;
        const char* end;
        const char* refusal; // none: read, with this note
        const char* note;
    };
    const Case cases[] = {
        {&withOffset, "2026-03-01T10:09:00", "tragen den UTC-Versatz +01:00, das Ende der Beladung keinen", nullptr},
        {&withOffset, "10:09", "die Uhrzeit des Endes der Beladung ist daher als UTC gelesen", nullptr},
        {&withOffset, "2030-03-01T10:09:00+01:00", "liegt nach dem ersten Zeitstempel", nullptr},
        {&withOffset, "2026-02-25T10:09:00+01:00", "liegt 96 h vor dem ersten Zeitstempel", nullptr},
        {&withOffset, "2026-03-01T09:09:00", nullptr, "Die Zeitstempel tragen den UTC-Versatz +01:00, das Ende"},
        {&without, "2026-03-01T10:09:00+01:00", nullptr, "trägt den UTC-Versatz +01:00, die Zeitstempel keinen"},
        {&without, "2026-03-01T10:09:00", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        MeasurementReadOptions options;
        options.loadingEnded = parseLoadingEnd(c.end);
        try {
            const Measurement m = readMeasurement(*c.text, options);
            EXPECT_FALSE(c.refusal) << c.end;
            std::string notes;
            for (const std::string& n : m.reading.notes)
                notes += n + "\n";
            if (c.note)
                EXPECT_NE(notes.find(c.note), std::string::npos) << c.end << ": " << notes;
            else
                EXPECT_EQ(notes.find("UTC"), std::string::npos) << c.end << ": " << notes;
        } catch (const MeasurementError& e) {
            ASSERT_TRUE(c.refusal) << c.end << ": " << e.message();
            EXPECT_EQ(e.line(), 2u) << c.end;
            EXPECT_NE(e.message().find(c.refusal), std::string::npos) << c.end << ": " << e.message();
        }
    }
    EXPECT_EQ(timestampOffset("2026-03-01T10:10:00+01:00"), "+01:00");
    EXPECT_EQ(timestampOffset("2026-03-01 10:10:00Z"), "Z");
    EXPECT_FALSE(timestampOffset("2026-03-01 10:10:00"));
    EXPECT_FALSE(timestampOffset("12.03.2026 10:31"));
}

} // namespace
} // namespace velkora
