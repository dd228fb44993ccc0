// velkora-sim's synthetic counts and fits, run as a script would: the files
// it writes, what it says of bad files and calls, and its JSON.

#include "sim_process.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace sim_process;

// The process id keeps parallel cases apart when they use the same name, such as fit.csv. Within
// one process the same name gives the same path, so a later write replaces the earlier file.
std::string own(const std::string& name) { return ::testing::TempDir() + std::to_string(::getpid()) + "-" + name; }

std::string writeText(const std::string& name, const std::string& text)
{
    const std::string path = own(name);
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the path goes to another process. Binary mode keeps the line ends and control bytes as
    // given.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Keeps the measurement lines: empty lines, the # settings and the column header are dropped.
// rfind with position 0 tests whether the line starts with the header's first column name.
std::vector<std::string> dataRows(const std::string& csv)
{
    std::vector<std::string> rows;
    std::istringstream lines(csv);
    std::string line;
    while (std::getline(lines, line))
        if (!line.empty() && line[0] != '#' && line.rfind("start_minutes", 0) != 0)
            rows.push_back(line);
    return rows;
}

// Whether Python's json module reads the text, and the value at a path of keys.
Result pythonJson(const std::string& json, const std::string& expression)
{
    // The expression stands inside single quotes for the shell, so it may hold double quotes but
    // no single ones. Several values separated by commas are printed with spaces between them, as
    // in "True 120 118 chi-square 10". Text that is not JSON, or a key that is absent, makes
    // Python raise and shows as a non-zero exit code.
    const std::string path = writeText("out.json", json);
    return runShell("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(" + expression + ")' " + path);
}

TEST(VelkoraSimCounts, OneRowPerIntervalWithTheSettingsAsComments)
{
    const std::string file = own("counts.csv");
    // The file repeats the first two trailing numbers as load_minutes and total_minutes, so the
    // settings can be checked against this call.
    const Result r = runSim("--counts " + file + " --interval 30 --peak-cpm 80 --background-cpm 12 --seed 7 20 120 30");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string csv = readFile(file);
    // The last entry ties three things together: the header stands on a line of its own, the first
    // row follows directly, and that row runs from 0 to 0.5 minutes, which is 30 seconds.
    for (const char* line : {"# load_minutes: 20\n", "# total_minutes: 120\n", "# peak_cpm: 80\n",
                             "# background_cpm: 12\n", "# interval_seconds: 30\n", "# dead_time_seconds: 0\n",
                             "# seed: 7\n", "\nstart_minutes,end_minutes,counts\n0,0.5,"})
        EXPECT_NE(csv.find(line), std::string::npos) << line;
    const auto rows = dataRows(csv);
    // 120 minutes at two intervals a minute make 240 rows, the last from 119.5 to 120.
    ASSERT_EQ(rows.size(), 240u);
    EXPECT_EQ(rows.back().substr(0, 10), "119.5,120,");
    double total = 0.0;
    for (const std::string& row : rows) {
        // The text after the last comma must be digits alone: no sign, decimal point or exponent.
        // An empty field would get past the digit check, but std::stod throws on it and the test
        // fails all the same.
        const std::string counts = row.substr(row.rfind(',') + 1);
        ASSERT_EQ(counts.find_first_not_of("0123456789"), std::string::npos) << row;
        total += std::stod(counts);
    }
    // About 80 per minute at the peak, over a background of 12 per minute for 120 minutes.
    EXPECT_GT(total, 12.0 * 120.0 + 2000.0);
    // The background alone gives 1440, so the total has to lie between 3440 and 10440. A curve
    // that stayed at its peak would add 80 * 120 = 9600 and break the upper bound.
    EXPECT_LT(total, 12.0 * 120.0 + 9000.0);
}

TEST(VelkoraSimCounts, TheSameSeedGivesTheSameFile)
{
    const std::string a = own("a.csv"), b = own("b.csv"), c = own("c.csv");
    ASSERT_EQ(runSim("--counts " + a + " --seed 11 --dead-time 0.0001 15 45 30").exitCode, 0);
    ASSERT_EQ(runSim("--counts " + b + " --seed 11 --dead-time 0.0001 15 45 30").exitCode, 0);
    ASSERT_EQ(runSim("--counts " + c + " --seed 12 --dead-time 0.0001 15 45 30").exitCode, 0);
    // Compared byte for byte although the two files have different names, so neither the file name
    // nor the time of the run may appear in them.
    EXPECT_EQ(readFile(a), readFile(b));
    // Only the rows are compared here: the seed is among the # settings, so the whole files would
    // differ even with equal counts.
    EXPECT_NE(dataRows(readFile(a)), dataRows(readFile(c)));
}

TEST(VelkoraSimFit, FitsItsOwnCountsWithAGermanSummary)
{
    const std::string file = own("fit.csv");
    ASSERT_EQ(runSim("--counts " + file + " --seed 3 20 120 30").exitCode, 0);
    const Result r = runSim("--fit " + file + " 20 120 30", "LC_ALL=de_DE.UTF-8");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Without --interval the 120 minutes are counted in 120 intervals of one minute. The fit has
    // three parameters (loading time, peak rate and background), which leaves 120 - 3 = 117
    // degrees of freedom.
    for (const char* text : {"120 Intervalle von 0 min bis 120 min nach Beladung", "\nBeladungszeit: ",
                             "\nZählrate im Maximum: ", "\nNullrate: ",
                             "\nHalbwertszeit Betastrahlung bei 30 min, aus der Kette: ",
                             "\nHalbwertszeit Betastrahlung bei 30 min, aus den Daten (20 Intervalle, ohne Nullrate): ",
                             " bei 117 Freiheitsgraden, p = ", "(Chi-Quadrat)"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    if (readFile("/usr/lib/locale/locale-archive").empty() && r.out.find(',') == std::string::npos)
        GTEST_SKIP() << "no German locale for the decimal comma";
}

TEST(VelkoraSimFit, JsonHasEveryEstimateWithItsInterval)
{
    const std::string file = own("fit.csv");
    ASSERT_EQ(runSim("--counts " + file + " --seed 4 20 120 30").exitCode, 0);
    // The measured background is given as counts over minutes: 150 in 10 minutes, or 15 per
    // minute.
    const Result r = runSim("--fit " + file + " --json --background 150/10 20 120 30");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const Result check = pythonJson(
        r.out, "all(d[k][\"low\"] <= d[k][\"value\"] <= d[k][\"high\"] for k in (\"loadMinutes\", "
               "\"peakCountsPerMinute\", \"backgroundCountsPerMinute\", \"chainHalfLifeMinutes\")), "
               "d[\"intervals\"], d[\"degreesOfFreedom\"], d[\"pValueMethod\"], d[\"measuredBackground\"][\"minutes\"]");
    // One degree of freedom more than in the fit without a measured background: that measurement
    // counts as a further observation, so 120 + 1 - 3 = 118.
    EXPECT_EQ(check.out, "True 120 118 chi-square 10\n") << check.err << r.out;
    // The counts are random, so the fit cannot return exactly 20. The fixed seed makes the outcome
    // repeatable, and 5 minutes is the margin allowed.
    const Result load = pythonJson(r.out, "abs(d[\"loadMinutes\"][\"value\"] - 20) < 5");
    EXPECT_EQ(load.out, "True\n");
}

TEST(VelkoraSimFit, BothModelsAndTheirComparisonForAFilterAndABalloon)
{
    // A sample rich in Bi-214, counted two minutes after ten minutes of
    // collection: no loading of Po-218 alone leaves that; a balloon's 20
    // minutes: Po-218 alone. (A filter's 1 : 0.6 : 0.45 is often mimicked by a
    // longer loading of Po-218 alone, whose betas show only through its daughters.)
    const std::string filter = own("filter.csv"), balloon = own("balloon.csv");
    ASSERT_EQ(runSim("--counts " + filter + " --load 10 --delay 2 --supply 0.2:1:1.5 --peak-cpm 2000 --seed 8 15 120 30")
                  .exitCode,
              0);
    ASSERT_EQ(runSim("--counts " + balloon + " --seed 9 20 120 30").exitCode, 0);
    // The fit is told the same delay of 2 minutes that the counts were made with. It is given, not
    // estimated, so it comes back as exactly 2 below.
    const Result f = runSim("--fit " + filter + " --delay 2 --sample all --json 15 120 30");
    ASSERT_EQ(f.exitCode, 0) << f.err;
    const Result fc = pythonJson(
        f.out, "d[\"leadingModel\"], d[\"delayMinutes\"][\"value\"], "
               "all(e[\"low\"] <= e[\"value\"] <= e[\"high\"] for e in d[\"allMembers\"][\"activitiesCountsPerMinute\"].values()), "
               "d[\"allMembers\"][\"degreesOfFreedom\"], d[\"modelComparison\"][\"poAloneRejected\"]");
    // Three activities and the background are four parameters, which leaves 120 - 4 = 116 degrees
    // of freedom.
    EXPECT_EQ(fc.out, "allMembers 2 True 116 True\n") << fc.err << f.out;
    const Result b = runSim("--fit " + balloon + " --json 20 120 30");
    ASSERT_EQ(b.exitCode, 0) << b.err;
    // Without --sample the result leads with Po-218 alone. The comparison has 1 degree of freedom,
    // the difference between the four parameters of one model and the three of the other.
    EXPECT_EQ(pythonJson(b.out, "d[\"leadingModel\"], d[\"modelComparison\"][\"degreesOfFreedom\"], "
                                "d[\"modelComparison\"][\"poAloneRejected\"]")
                  .out,
              "po218 1 False\n")
        << b.out;
    // The summary leads with the model asked for.
    const Result summary = runSim("--fit " + filter + " --delay 2 --sample all 15 120 30");
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    // The position after the first line break is the start of the second line, so the heading must
    // stand exactly there and not merely somewhere in the summary.
    EXPECT_EQ(summary.out.find("Modell aller drei Glieder"), summary.out.find('\n') + 1) << summary.out;
    EXPECT_NE(summary.out.find("Po-218 allein erklärt die Zählraten nicht"), std::string::npos) << summary.out;
}

TEST(VelkoraSimFit, GivenLoadingTimeAndStandardInput)
{
    const std::string file = own("fit.csv");
    ASSERT_EQ(runSim("--counts " + file + " --seed 5 20 120 30").exitCode, 0);
    // The redirection works because runSim passes its arguments through a shell. The dash makes
    // the program read that input, which the JSON then names as "(standard input)".
    const Result r = runSim("--fit - --load 20 --json 20 120 30 < " + file);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A loading time given with --load is taken over and not fitted, so the value can be compared
    // with 20 exactly, unlike an estimate.
    EXPECT_EQ(pythonJson(r.out, "d[\"loadGiven\"], d[\"loadMinutes\"][\"value\"], d[\"file\"]").out,
              "True 20 (standard input)\n");
}

TEST(VelkoraSimFit, DrawsTheCountsTheChainAndTheResiduals)
{
    const std::string file = own("fit.csv"), svg = own("fit.svg");
    ASSERT_EQ(runSim("--counts " + file + " --seed 6 20 120 30").exitCode, 0);
    const Result r = runSim("--fit " + file + " --fit-svg " + svg + " --size 900x500 20 120 30");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The labels are searched for as plain UTF-8 text, so the SVG has to carry them as text and
    // not as drawn outlines.
    const std::string picture = readFile(svg);
    for (const char* text : {"width=\"900\"", "Zählrate in Impulsen pro Minute", "t nach Beladung in min",
                             "Residuen (n - μ) / √μ", "Po-218 allein, mit Nullrate", "alle drei Glieder, mit Nullrate"})
        EXPECT_NE(picture.find(text), std::string::npos) << text;
    // Led by the model of all three, after a delay: the time counts from the start of counting.
    const std::string all = own("fit-all.svg");
    // These counts were made without a delay. That does not matter here, as only the labels are
    // checked and not the quality of the fit.
    ASSERT_EQ(runSim("--fit " + file + " --delay 2 --sample all --fit-svg " + all + " 20 120 30").exitCode, 0);
    const std::string allPicture = readFile(all);
    for (const char* text : {"Messung und alle drei Glieder", "t ab Beginn des Zählens in min"})
        EXPECT_NE(allPicture.find(text), std::string::npos) << text;
#ifdef VELKORA_HAS_RASTER
    const std::string png = own("fit.png");
    ASSERT_EQ(runSim("--fit " + file + " --fit-png " + png + " 20 120 30").exitCode, 0);
    // The first eight bytes of every PNG file. If the file were absent, readFile would return an
    // empty text and the comparison would fail.
    EXPECT_EQ(readFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
#endif
}

// Bad files and data: exit code 2, one line that names the file, the line
// and the column, and no pointer to --help (the call was right).
struct BadFile {
    // Becomes the last part of the test's name, so it must be unique in the list and hold only
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // The whole content of the file, written byte for byte.
    std::string text;
    const char* options;
    std::string says; // after "velkora-sim: FILE"
};

// Holds no state; GoogleTest needs the class to tie the test body to the list of cases by name.
class VelkoraSimBadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(VelkoraSimBadFiles, AreNamedWithLineAndColumn)
{
    const BadFile& c = GetParam();
    const std::string path = writeText("bad.csv", c.text), svg = own("bad.svg");
    // A picture is requested as well, so that the test can show that bad data leaves none behind.
    const Result r = runSim("--fit " + path + " --fit-svg " + svg + " " + c.options);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    // The comparison covers all of standard error, so a second line or a pointer to --help would
    // fail it.
    EXPECT_EQ(r.err, "velkora-sim: " + path + c.says + "\n");
    // readFile returns an empty text for an absent file as well as for an empty one; either
    // passes.
    EXPECT_EQ(readFile(svg), "") << "a picture from a bad file";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VelkoraSimBadFiles,
    ::testing::Values(
        BadFile{"empty", "", "", ": the file holds no header and no measurements"},
        BadFile{"negative", "t;Impulse\n1;75\n2;-3\n", "", ":3: column 2 (Impulse): \"-3\" is negative; counts cannot be"},
        BadFile{"fraction", "t;Impulse\n1;75\n2;7,5\n", "", ":3: column 2 (Impulse): \"7,5\" is not a whole number of counts"},
        BadFile{"overlap", "start,end,counts\n0,2,5\n1,3,5\n", "",
                ":3: column 2 (end): the interval from 1 min overlaps the one before, which ends at 2 min"},
        BadFile{"backwards", "start,end,counts\n0,2,5\n3,2,5\n", "",
                ":3: column 2 (end): the interval from 3 min to 2 min runs backwards or has no length"},
        BadFile{"singleInterval", "start,end,counts\n0,1,75\n", "", ": 1 interval is too few to fit 3 parameters; at least 4 are needed"},
        BadFile{"allZero", "t,N\n1,0\n2,0\n3,0\n4,0\n5,0\n", "", ": all counts are zero: there is nothing to fit"},
        BadFile{"backgroundAboveEvery", "t,N\n1,10\n2,12\n3,9\n4,11\n", "--background 300/10",
                ": the measured background (30 per minute) is at or above every count: the sample shows no "
                "activity of its own"},
        BadFile{"controlBytesShown", "t;N\n1;7\x01\n", "", ":2: column 2 (N): \"7\\x01\" is not a number"},
        // A time that runs back: two sessions, neither the only long one; the message lists them and its option.
        BadFile{"twoSessions",
                "Zeit;Impulse\n2026-03-12 10:31;75\n2026-03-12 10:32;70\n2026-03-11 10:31;80\n2026-03-11 10:32;77\n", "",
                ": the file holds 2 sessions, where its times jump back or pause: 1 from 2026-03-12 10:31:00, 2 min, "
                "145 counts (lines 2-3); 2 from 2026-03-11 10:31:00, 2 min, 157 counts (lines 4-5); choose one with "
                "--session"},
        BadFile{"noSuchSession", "Zeit;Impulse\n2026-03-12 10:31;75\n2026-03-12 10:32;70\n", "--session 2",
                ": there is no session 2, the file holds 1: 1 from 2026-03-12 10:31:00, 2 min, 145 counts (lines "
                "2-3); choose one with --session"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(VelkoraSimFit, AMissingFileIsNamed)
{
    const Result r = runSim("--fit /nonexistent/counts.csv");
    EXPECT_EQ(r.exitCode, 2);
    // The system's own error text is expected in English, which relies on runSim's default of
    // LC_ALL=C.
    EXPECT_EQ(r.err, "velkora-sim: cannot read \"/nonexistent/counts.csv\": No such file or directory\n");
}

// Wrong calls: exit code 2, the cause, and the pointer to --help; nothing written.
struct WrongCall {
    // Used as the end of the test's name, with the same limits as BadFile's name.
    const char* name;
    // Read by a shell, so '' reaches the program as an empty argument.
    const char* arguments;
    // Without the program's name in front and the pointer to --help behind; the test adds both.
    const char* errorLine;
};

class VelkoraSimWrongCalls : public ::testing::TestWithParam<WrongCall> {};

TEST_P(VelkoraSimWrongCalls, AreRefused)
{
    const WrongCall& c = GetParam();
    const Result r = runSim(c.arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("velkora-sim: ") + c.errorLine + "\nTry 'velkora-sim --help'.\n");
}

// The file name x stands for no file the tests create: the complaint must be about the option, so
// the call has to be refused before x is read. Several values lie just past a limit: a delay of 61
// where 60 is the most, session 0 where counting starts at 1, and a dead time of 0.1 that equals
// the interval and is refused because it must be shorter. A decimal comma, as in 1,5, is refused
// too. The last case names /dev/null, which can be opened but is empty, and still expects the
// complaint about the timestamp.
INSTANTIATE_TEST_SUITE_P(
    Cases, VelkoraSimWrongCalls,
    ::testing::Values(WrongCall{"emptyPng", "--png ''", "option '--png' needs a file name, not an empty text"},
                      WrongCall{"emptySvg", "--svg=", "option '--svg' needs a file name, not an empty text"},
                      WrongCall{"emptyHalfLifePng", "--halflife-png ''", "option '--halflife-png' needs a file name, not an empty text"},
                      WrongCall{"emptyMapCsv", "--map-csv ''", "option '--map-csv' needs a file name, not an empty text"},
                      WrongCall{"emptyMapPng", "--map-png ''", "option '--map-png' needs a file name, not an empty text"},
                      WrongCall{"emptyMapSvg", "--map-svg ''", "option '--map-svg' needs a file name, not an empty text"},
                      WrongCall{"emptyCounts", "--counts ''", "option '--counts' needs a file name, not an empty text"},
                      WrongCall{"emptyFit", "--fit ''", "option '--fit' needs a file name, not an empty text"},
                      WrongCall{"emptyFitPng", "--fit x --fit-png ''", "option '--fit-png' needs a file name, not an empty text"},
                      WrongCall{"emptyFitSvg", "--fit x --fit-svg ''", "option '--fit-svg' needs a file name, not an empty text"},
                      WrongCall{"peakWithoutCounts", "--peak-cpm 80", "--peak-cpm goes with --counts"},
                      WrongCall{"loadWithoutFit", "--load 20", "--load goes with --counts or --fit"},
                      WrongCall{"sampleWithoutFit", "--counts x --sample all", "--sample goes with --fit"},
                      WrongCall{"badSample", "--fit x --sample filter", "--sample wants po218 or all, not \"filter\""},
                      WrongCall{"supplyWithoutCounts", "--fit x --supply 1:0:0", "--supply goes with --counts"},
                      WrongCall{"badSupply", "--counts x --supply 1:0.6", "--supply wants PO:PB:BI, three rates of at least 0 and not all 0, as in 1:0.6:0.45, not \"1:0.6\""},
                      WrongCall{"noSupply", "--counts x --supply 0:0:0", "--supply wants PO:PB:BI, three rates of at least 0 and not all 0, as in 1:0.6:0.45, not \"0:0:0\""},
                      WrongCall{"delayFitForCounts", "--counts x --delay fit", "--delay fit goes with --fit; practice data want the delay in minutes"},
                      WrongCall{"delayOutside", "--fit x --delay 61", "--delay wants a number from 0 to 60, not \"61\""},
                      WrongCall{"deadTimeAlone", "--dead-time 0.0001", "--dead-time goes with --counts or --fit"},
                      WrongCall{"fitAsCsv", "--fit x --csv", "--fit prints its result as a summary or with --json, not as CSV"},
                      WrongCall{"badPeak", "--counts x --peak-cpm fast", "--peak-cpm wants a number from 0.001 to 100000000, not \"fast\""},
                      WrongCall{"commaInNumber", "--counts x --interval 1,5", "--interval wants a number from 0.1 to 36000, not \"1,5\""},
                      WrongCall{"loadOutside", "--fit x --load 700", "--load wants a number from 1 to 600, not \"700\""},
                      WrongCall{"badSeed", "--counts x --seed -1", "--seed wants a whole number from 0 to 18446744073709551615, not \"-1\""},
                      WrongCall{"badBackground", "--fit x --background 15", "--background wants COUNTS/MINUTES, whole counts over a time above 0, as in 150/10, not \"15\""},
                      WrongCall{"deadTimeLongerThanInterval", "--counts x --interval 0.1 --dead-time 0.1", "--dead-time must be shorter than --interval"},
                      WrongCall{"sessionWithoutFit", "--counts x --session 2", "--session goes with --fit"},
                      WrongCall{"sessionZero", "--fit x --session 0", "--session wants the number of a session, 1 or more, not \"0\""},
                      WrongCall{"sessionNotANumber", "--fit x --session zwei", "--session wants the number of a session, 1 or more, not \"zwei\""},
                      WrongCall{"badLoadingEnded", "--fit /dev/null --loading-ended gestern", "--loading-ended wants a timestamp such as 2026-03-12T10:30:00 or a clock time such as 10:30, not \"gestern\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every JSON text is valid JSON, whatever the locale's separator.
TEST(VelkoraSimJson, IsValidUnderEveryInstalledLocale)
{
    // Prints one locale name per line; each is then set through LC_ALL, which overrides the other
    // locale variables.
    const Result locales = runShell("locale -a");
    int checked = 0;
    std::istringstream names(locales.out);
    std::string name;
    while (std::getline(names, name)) {
        const Result r = runSim("--json", "LC_ALL=" + name);
        ASSERT_EQ(r.exitCode, 0) << name;
        // Python exits with an error if the text is not JSON, as a decimal comma inside a number
        // would cause, or if halfLifeText is absent. The loop goes on after such a failure, so one
        // run shows every locale concerned.
        EXPECT_EQ(pythonJson(r.out, "d[\"halfLifeText\"]").exitCode, 0) << name << "\n" << r.out;
        ++checked;
    }
    // If locale -a is unavailable or prints nothing, the loop body never runs; without this line
    // the test would pass having checked nothing.
    EXPECT_GE(checked, 1);
}

} // namespace
