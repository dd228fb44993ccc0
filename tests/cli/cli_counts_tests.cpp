// velkora-sim's synthetic counts and fits, run as a script would: the files
// it writes, what it says of bad files and calls, and its JSON.

#include "audio/compressed_length.h"
#include "sim_process.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace sim_process;

// The process id keeps test processes that run side by side out of each other's files. Within one
// process the same name gives the same path, and several tests use "fit.csv", so each writes its
// file before reading it.
std::string own(const std::string& name) { return ::testing::TempDir() + std::to_string(::getpid()) + "-" + name; }

// Binary mode leaves the bytes as given, which the UTF-16 and WAV tests depend on. The unnamed
// stream closes at the end of its statement, so the file is complete when the path is returned.
std::string writeText(const std::string& name, const std::string& text)
{
    const std::string path = own(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// Leaves out empty lines, the # comments and the header, and keeps the rest as text, so two
// results are compared digit for digit. It takes the contents of a file and what --clicks prints
// alike.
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
    // The JSON goes through a file and not the command line, so its quotes and length don't matter
    // to the shell. Each call overwrites out.json. Python's print puts a space between values
    // separated by commas and ends with a newline, hence expected texts such as "True 20\n".
    const std::string path = writeText("out.json", json);
    return runShell("python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); print(" + expression + ")' " + path);
}

// Compares settings and rows with what the call asked for: 120 minutes in steps of 30 s make 240
// rows, and the last one starts at 239 * 0.5 = 119.5 minutes.
TEST(VelkoraSimCounts, OneRowPerIntervalWithTheSettingsAsComments)
{
    const std::string file = own("counts.csv");
    const Result r = runSim("--counts " + file + " --interval 30 --peak-cpm 80 --background-cpm 12 --seed 7 20 120 30");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string csv = readFile(file);
    // The header is searched with a newline before it and the start of the first row after it, so
    // it must begin a line, and the first interval must run from 0 to 0.5 minutes.
    for (const char* line : {"# load_minutes: 20\n", "# total_minutes: 120\n", "# peak_cpm: 80\n",
                             "# background_cpm: 12\n", "# interval_seconds: 30\n", "# dead_time_seconds: 0\n",
                             "# seed: 7\n", "\nstart_minutes,end_minutes,counts\n0,0.5,"})
        EXPECT_NE(csv.find(line), std::string::npos) << line;
    const auto rows = dataRows(csv);
    // An assertion and not an expectation, because rows.back() below must not be called on an
    // empty vector.
    ASSERT_EQ(rows.size(), 240u);
    EXPECT_EQ(rows.back().substr(0, 10), "119.5,120,");
    double total = 0.0;
    for (const std::string& row : rows) {
        // The counts are the last column. They must consist of digits alone, so a sign, a decimal
        // point or an exponent stops the test before the number is added.
        const std::string counts = row.substr(row.rfind(',') + 1);
        ASSERT_EQ(counts.find_first_not_of("0123456789"), std::string::npos) << row;
        total += std::stod(counts);
    }
    // About 80 per minute at the peak, over a background of 12 per minute for 120 minutes.
    EXPECT_GT(total, 12.0 * 120.0 + 2000.0);
    EXPECT_LT(total, 12.0 * 120.0 + 9000.0);
}

// Equal seeds are compared over the whole file, comments included. For the different seed only the
// data rows count, since the seed is itself written as a comment and would make the files differ
// even if the counts were the same.
TEST(VelkoraSimCounts, TheSameSeedGivesTheSameFile)
{
    const std::string a = own("a.csv"), b = own("b.csv"), c = own("c.csv");
    ASSERT_EQ(runSim("--counts " + a + " --seed 11 --dead-time 0.0001 15 45 30").exitCode, 0);
    ASSERT_EQ(runSim("--counts " + b + " --seed 11 --dead-time 0.0001 15 45 30").exitCode, 0);
    ASSERT_EQ(runSim("--counts " + c + " --seed 12 --dead-time 0.0001 15 45 30").exitCode, 0);
    EXPECT_EQ(readFile(a), readFile(b));
    EXPECT_NE(dataRows(readFile(a)), dataRows(readFile(c)));
}

TEST(VelkoraSimFit, FitsItsOwnCountsWithAGermanSummary)
{
    const std::string file = own("fit.csv");
    ASSERT_EQ(runSim("--counts " + file + " --seed 3 20 120 30").exitCode, 0);
    const Result r = runSim("--fit " + file + " 20 120 30", "LC_ALL=de_DE.UTF-8");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // Without --interval the 120 minutes give 120 intervals of one minute. Three parameters are
    // fitted (loading time, peak rate and background), which leaves 120 - 3 = 117 degrees of
    // freedom.
    for (const char* text : {"120 Intervalle von 0 min bis 120 min nach Beladung", "\nBeladungszeit: ",
                             "\nZählrate im Maximum: ", "\nNullrate: ",
                             "\nHalbwertszeit Betastrahlung bei 30 min, aus der Kette: ",
                             "\nHalbwertszeit Betastrahlung bei 30 min, aus den Daten (20 Intervalle, ohne Nullrate): ",
                             " bei 117 Freiheitsgraden, p = ", "(Chi-Quadrat)"})
        EXPECT_NE(r.out.find(text), std::string::npos) << text << "\n" << r.out;
    // Checked last, after the texts have been compared, so a skip can't hide a wrong text. The
    // test counts as skipped only if there is no locale archive and the summary also shows no
    // comma.
    if (readFile("/usr/lib/locale/locale-archive").empty() && r.out.find(',') == std::string::npos)
        GTEST_SKIP() << "no German locale for the decimal comma";
}

// The summary, a refusal and the JSON's texts follow gettext's variables: German
// under LANG=de_DE.UTF-8, English under LANG=C, nothing of the other language in
// either; the JSON's keys and figures are the same in both.
TEST(VelkoraSimLanguage, SummaryErrorsAndJsonFollowTheLocale)
{
    const std::string file = own("language.csv");
    ASSERT_EQ(runSim("--counts " + file + " --seed 3 20 120 30").exitCode, 0);
    const std::string bad = own("language-bad.csv");
    {
        // The block closes the stream, so the rows are on disk before velkora-sim opens the file.
        std::ofstream out(bad);
        out << "t;Impulse\n1;5\n2;-3\n";
    }
    // gettext looks at LANGUAGE first, then LC_ALL, LC_MESSAGES and LANG. The first three are
    // emptied so that a value inherited from the machine can't outrank the LANG under test.
    const std::string german = "LANGUAGE= LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8";
    const std::string english = "LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C";
    // The two rows mirror each other: what one language must show is, in the main, what the other
    // must not. The environment is a pointer to the strings above, which outlive the table.
    const struct {
        const std::string* environment;
        std::vector<const char*> has, hasNot;
        const char* refusal;
        const char* code;
    } languages[] = {
        {&german, {"Messung: ", "\nBeladungszeit: ", "\nZählrate im Maximum: ", " Impulse/min", "Freiheitsgraden"},
         {"Measurement", "Loading time", "counts/min", "degrees of freedom"}, "\"-3\" ist negativ; Impulse können das nicht sein", "de"},
        {&english, {"Measurement: ", "\nLoading time: ", "\nCount rate at the maximum: ", " counts/min", "degrees of freedom"},
         {"Messung", "Beladungszeit", "Impulse", "Freiheitsgrad"}, "\"-3\" is negative; counts cannot be", "en"},
    };
    std::vector<std::string> figures;
    for (const auto& l : languages) {
        const Result summary = runSim("--fit " + file + " 20 120 30", *l.environment);
        ASSERT_EQ(summary.exitCode, 0) << summary.err;
        for (const char* text : l.has)
            EXPECT_NE(summary.out.find(text), std::string::npos) << l.code << ": " << text << "\n" << summary.out;
        // Catches a text that was left untranslated, which the search for the expected words alone
        // would miss.
        for (const char* text : l.hasNot)
            EXPECT_EQ(summary.out.find(text), std::string::npos) << l.code << ": " << text << "\n" << summary.out;
        // No figures follow the file name here: the bad row must be reported in the language asked
        // for, with exit code 2 as in the other tests of bad files.
        const Result refused = runSim("--fit " + bad, *l.environment);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_NE(refused.err.find(":3: "), std::string::npos) << refused.err;
        EXPECT_NE(refused.err.find(l.refusal), std::string::npos) << l.code << ": " << refused.err;
        const Result json = runSim("--fit " + file + " --json 20 120 30", *l.environment);
        ASSERT_EQ(json.exitCode, 0) << json.err;
        // The code is compared with a newline after it, because Python's print adds one.
        EXPECT_EQ(pythonJson(json.out, "d[\"language\"]").out, std::string(l.code) + "\n") << json.out;
        figures.push_back(pythonJson(json.out, "json.dumps({k: v for k, v in d.items() if k not in "
                                               "('language', 'warnings', 'reading', 'halfLifeText')}, sort_keys=True)")
                              .out);
    }
    EXPECT_EQ(figures[0], figures[1]) << "the same keys and figures in both languages";
}

// velkora-sim's own texts follow the locale too: its help, a wrong call and
// its pointer to --help, the run's captions, and the notes of clicks counted
// in a sound (the JSON's reading); none has a word of the other language or a
// placeholder left.
TEST(VelkoraSimLanguage, HelpCallErrorsAndSoundNotesFollowTheLocale)
{
    const std::string counts = own("language-sound.csv"), sound = own("language-sound.wav");
    // 20 minutes in intervals of 30 s are 40 intervals, the number the notes on the clicks must
    // give below.
    ASSERT_EQ(runSim("--counts " + counts + " --sound " + sound + " --seed 5 --interval 30 5 20 10").exitCode, 0);
    // Each row holds the expected texts of one language and, in the fields named other, a word
    // that only the opposite language would show.
    const struct {
        std::string environment;
        const char *help, *otherHelp, *wrongCall, *tryHelp, *caption, *clicks, *otherClicks;
    } languages[] = {
        {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=de_DE.UTF-8", "Aufruf: velkora-sim", "usage:",
         "velkora-sim: --sample braucht po218 oder all, nicht „drei“", "Mehr mit „velkora-sim --help“.",
         "Beladungszeit in Minuten: 5\n", " Klicks in 40 Intervallen von 30 s gezählt; ", "clicks counted"},
        {"LANGUAGE= LC_ALL= LC_MESSAGES= LANG=C", "usage: velkora-sim", "Aufruf:",
         "velkora-sim: --sample wants po218 or all, not \"drei\"", "Try 'velkora-sim --help'.",
         "Loading time in minutes: 5\n", " clicks counted in 40 intervals of 30 s; ", "Klicks"},
    };
    for (const auto& l : languages) {
        const Result help = runSim("--help", l.environment);
        EXPECT_EQ(help.exitCode, 0);
        // rfind with position 0 can match only at the very start, so this tests a prefix; the
        // usage line must come before anything else in the help.
        EXPECT_EQ(help.out.rfind(l.help, 0), 0u) << help.out;
        EXPECT_EQ(help.out.find(l.otherHelp), std::string::npos) << help.out;
        EXPECT_EQ(help.out.find_first_of("{}"), std::string::npos) << "a placeholder left in the help:\n" << help.out;
        EXPECT_NE(help.out.find("--loading-ended"), std::string::npos);
        // The expected error is exactly the complaint and the pointer to --help, with nothing
        // about x.csv, so the option has to be refused before the file is opened.
        const Result wrong = runSim("--fit x.csv --sample drei", l.environment);
        EXPECT_EQ(wrong.exitCode, 2);
        EXPECT_EQ(wrong.err, std::string(l.wrongCall) + "\n" + l.tryHelp + "\n");
        EXPECT_EQ(runSim("5 20 10", l.environment).out.rfind(l.caption, 0), 0u);
        // The interval is given again because a recording holds no interval boundaries; with 30 s
        // the clicks are sorted into the same 40 intervals as the counts.
        const Result fitted = runSim("--fit " + sound + " --interval 30 --json 5 20 10", l.environment);
        ASSERT_EQ(fitted.exitCode, 0) << fitted.err;
        EXPECT_NE(fitted.out.find(l.clicks), std::string::npos) << fitted.out;
        EXPECT_EQ(fitted.out.find(l.otherClicks), std::string::npos) << fitted.out;
    }
}

// Takes a background measured apart, 150 counts in 10 minutes, into the fit and checks the JSON's
// structure and the order of its bounds, then that the loading time comes out near the simulated
// one.
TEST(VelkoraSimFit, JsonHasEveryEstimateWithItsInterval)
{
    const std::string file = own("fit.csv");
    ASSERT_EQ(runSim("--counts " + file + " --seed 4 20 120 30").exitCode, 0);
    const Result r = runSim("--fit " + file + " --json --background 150/10 20 120 30");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Python evaluates the chained comparisons and prints one True for the four estimates
    // together, so a single estimate outside its own bounds turns the first word into False.
    const Result check = pythonJson(
        r.out, "all(d[k][\"low\"] <= d[k][\"value\"] <= d[k][\"high\"] for k in (\"loadMinutes\", "
               "\"peakCountsPerMinute\", \"backgroundCountsPerMinute\", \"chainHalfLifeMinutes\")), "
               "d[\"intervals\"], d[\"degreesOfFreedom\"], d[\"pValueMethod\"], d[\"measuredBackground\"][\"minutes\"]");
    // 118 degrees of freedom are one more than the 117 of the 120 intervals fitted without a
    // measured background.
    EXPECT_EQ(check.out, "True 120 118 chi-square 10\n") << check.err << r.out;
    // The seed is fixed, but the estimate still carries the scatter of the simulated counts, so it
    // need only come within 5 minutes of the 20 that were simulated.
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
    // The supply is given as PO:PB:BI, so 0.2:1:1.5 has little of the first and most of the last.
    // The high peak of 2000 per minute keeps the scatter small enough for the two models to be
    // told apart.
    ASSERT_EQ(runSim("--counts " + filter + " --load 10 --delay 2 --supply 0.2:1:1.5 --peak-cpm 2000 --seed 8 15 120 30")
                  .exitCode,
              0);
    ASSERT_EQ(runSim("--counts " + balloon + " --seed 9 20 120 30").exitCode, 0);
    // The delay is given and not fitted, so the JSON must return it as exactly 2.
    const Result f = runSim("--fit " + filter + " --delay 2 --sample all --json 15 120 30");
    ASSERT_EQ(f.exitCode, 0) << f.err;
    const Result fc = pythonJson(
        f.out, "d[\"leadingModel\"], d[\"delayMinutes\"][\"value\"], "
               "all(e[\"low\"] <= e[\"value\"] <= e[\"high\"] for e in d[\"allMembers\"][\"activitiesCountsPerMinute\"].values()), "
               "d[\"allMembers\"][\"degreesOfFreedom\"], d[\"modelComparison\"][\"poAloneRejected\"]");
    // The model of all members has 116 degrees of freedom, one fewer than the 117 of Po-218 alone
    // over as many intervals.
    EXPECT_EQ(fc.out, "allMembers 2 True 116 True\n") << fc.err << f.out;
    const Result b = runSim("--fit " + balloon + " --json 20 120 30");
    ASSERT_EQ(b.exitCode, 0) << b.err;
    // The comparison has one degree of freedom, the difference between the two models, 117 - 116.
    // The balloon's counts were made from the chain without a --supply, and here the simpler model
    // must not be rejected.
    EXPECT_EQ(pythonJson(b.out, "d[\"leadingModel\"], d[\"modelComparison\"][\"degreesOfFreedom\"], "
                                "d[\"modelComparison\"][\"poAloneRejected\"]")
                  .out,
              "po218 1 False\n")
        << b.out;
    // The summary leads with the model asked for.
    const Result summary = runSim("--fit " + filter + " --delay 2 --sample all 15 120 30", germanEnvironment);
    ASSERT_EQ(summary.exitCode, 0) << summary.err;
    // The first newline plus one is the start of the second line, so the heading of the model
    // asked for must stand exactly there. A missing heading gives npos, which fails as well.
    EXPECT_EQ(summary.out.find("Modell aller drei Glieder"), summary.out.find('\n') + 1) << summary.out;
    EXPECT_NE(summary.out.find("Po-218 allein erklärt die Zählraten nicht"), std::string::npos) << summary.out;
}

// With --load the loading time is held at the given value and not estimated, so the JSON must show
// exactly 20 and say that it was given. A dash as the file name reads the table from standard
// input, and the JSON then carries a fixed text in place of a path.
TEST(VelkoraSimFit, GivenLoadingTimeAndStandardInput)
{
    const std::string file = own("fit.csv");
    ASSERT_EQ(runSim("--counts " + file + " --seed 5 20 120 30").exitCode, 0);
    const Result r = runSim("--fit - --load 20 --json 20 120 30 < " + file);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(pythonJson(r.out, "d[\"loadGiven\"], d[\"loadMinutes\"][\"value\"], d[\"file\"]").out,
              "True 20 (standard input)\n");
}

// Looks for the texts in three pictures: the usual fit, the fit led by all members after a delay,
// and a loading so long that only a lower bound can be given. The picture itself is not compared.
TEST(VelkoraSimFit, DrawsTheCountsTheChainAndTheResiduals)
{
    const std::string file = own("fit.csv"), svg = own("fit.svg");
    ASSERT_EQ(runSim("--counts " + file + " --seed 6 20 120 30").exitCode, 0);
    const Result r = runSim("--fit " + file + " --fit-svg " + svg + " --size 900x500 20 120 30", germanEnvironment);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string picture = readFile(svg);
    for (const char* text : {"width=\"900\"", "Zählrate in Impulsen pro Minute", "t nach Beladung in min",
                             "Residuen (n - μ) / √μ", "Po-218 allein, mit Nullrate", "alle drei Glieder, mit Nullrate"})
        EXPECT_NE(picture.find(text), std::string::npos) << text;
    // Led by the model of all three, after a delay: the time counts from the start of counting.
    const std::string all = own("fit-all.svg");
    ASSERT_EQ(runSim("--fit " + file + " --delay 2 --sample all --fit-svg " + all + " 20 120 30", germanEnvironment).exitCode,
              0);
    const std::string allPicture = readFile(all);
    for (const char* text : {"Messung und alle drei Glieder", "t ab Beginn des Zählens in min"})
        EXPECT_NE(allPicture.find(text), std::string::npos) << text;
    // A saturated loading: the picture's caption gives the figure the text gives, at least its lower bound.
    const std::string saturatedCsv = own("saturated.csv"), saturatedSvg = own("saturated.svg");
    // The counts are simulated with 400 minutes of loading, given by --load over the 20 of the
    // plain arguments, which is long enough for the fit to report a lower bound instead of a
    // value.
    ASSERT_EQ(runSim("--counts " + saturatedCsv + " --seed 6 --load 400 20 180 30").exitCode, 0);
    const Result saturated = runSim("--fit " + saturatedCsv + " --fit-svg " + saturatedSvg + " 20 120 30", germanEnvironment);
    ASSERT_EQ(saturated.exitCode, 0) << saturated.err;
    const std::size_t at = saturated.out.find("Beladungszeit: mindestens ");
    // Must stop the test if the text is missing: at would be npos, and the arithmetic on it in the
    // next statement would wrap around.
    ASSERT_NE(at, std::string::npos) << saturated.out;
    // "Beladungszeit: mindestens " is 26 characters long, so at + 26 is where the number starts,
    // and the length runs up to the next " min". Whoever changes the searched text must change the
    // 26 in all its places.
    const std::string low = saturated.out.substr(at + 26, saturated.out.find(" min", at + 26) - at - 26);
    EXPECT_NE(readFile(saturatedSvg).find("Beladungszeit mindestens " + low + " min (gesättigt)"), std::string::npos)
        << low << "\n" << saturated.out;
#ifdef VELKORA_HAS_RASTER
    const std::string png = own("fit.png");
    ASSERT_EQ(runSim("--fit " + file + " --fit-png " + png + " 20 120 30").exitCode, 0);
    // The eight bytes with which each PNG file begins; this shows that a PNG was written, not what
    // it shows.
    EXPECT_EQ(readFile(png).substr(0, 8), "\x89PNG\r\n\x1a\n");
#endif
}

// Bad files and data: exit code 2, one line that names the file, the line
// and the column, and no pointer to --help (the call was right).
struct BadFile {
    // Becomes part of the test's name through the lambda at the end of the list, so it must be
    // unique there and made of letters, digits and underscores.
    const char* name;
    std::string text;
    const char* options;
    std::string says; // after "velkora-sim: FILE"
};

// Empty, as it only carries the parameter to the test; each BadFile becomes a test of its own.
class VelkoraSimBadFiles : public ::testing::TestWithParam<BadFile> {};

TEST_P(VelkoraSimBadFiles, AreNamedWithLineAndColumn)
{
    const BadFile& c = GetParam();
    const std::string path = writeText("bad.csv", c.text), svg = own("bad.svg");
    // A picture is asked for along with the fit, so that the test can see that none is written
    // once the data are refused.
    const Result r = runSim("--fit " + path + " --fit-svg " + svg + " " + c.options);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    // The whole of standard error is compared, not searched, so a second line or a pointer to
    // --help would fail.
    EXPECT_EQ(r.err, "velkora-sim: " + path + c.says + "\n");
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

// A spreadsheet's "Unicode text" (UTF-16 with its byte order mark) is a table:
// read as one, with nothing on standard error from the sound library's decoders.
TEST(VelkoraSimFit, AUtf16TextIsReadAsATableWithoutASoundDecodersNotes)
{
    const std::string file = own("utf8.csv");
    ASSERT_EQ(runSim("--counts " + file + " --seed 5 20 120 30").exitCode, 0);
    std::ifstream in(file, std::ios::binary);
    const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The byte order mark of little-endian UTF-16, which is why the zero byte follows each
    // character below and does not precede it.
    std::string utf16 = "\xFF\xFE";
    // Adding a zero byte makes correct UTF-16 from ASCII only; a umlaut's two UTF-8 bytes would
    // become two wrong characters. The string may hold zero bytes, as its length is kept apart
    // from its contents.
    for (const char c : utf8) {
        utf16 += c;
        utf16 += '\0';
    }
    const std::string wide = writeText("utf16.txt", utf16);
    const Result r = runSim("--fit " + wide + " --load 20 --json");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Exit code 0 alone would not show a decoder that tried the file and complained before the
    // table was read.
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(pythonJson(r.out, "d[\"loadGiven\"], d[\"loadMinutes\"][\"value\"]").out, "True 20\n");
}

// Unlike a wrong call, a file that can't be opened gives the system's reason and no pointer to
// --help, though the exit code is 2 in both cases.
TEST(VelkoraSimFit, AMissingFileIsNamed)
{
    const Result r = runSim("--fit /nonexistent/counts.csv");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "velkora-sim: cannot read \"/nonexistent/counts.csv\": No such file or directory\n");
}

// Wrong calls: exit code 2, the cause, and the pointer to --help; nothing written.
struct WrongCall {
    // Used as the test's name, with the same limits as the name of a BadFile.
    const char* name;
    const char* arguments;
    // Without the program's name in front and the pointer to --help after it; the test adds both.
    const char* errorLine;
};

class VelkoraSimWrongCalls : public ::testing::TestWithParam<WrongCall> {};

// Standard output must stay empty and standard error must match to the last character, so a call
// that is wrong in one way must yield one complaint only.
TEST_P(VelkoraSimWrongCalls, AreRefused)
{
    const WrongCall& c = GetParam();
    const Result r = runSim(c.arguments);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("velkora-sim: ") + c.errorLine + "\nTry 'velkora-sim --help'.\n");
}

// Names such as x and y need not exist: the expected text is about the call, not about a file that
// can't be read. Some cases sit on a limit: a dead time of 0.1 s equals the interval of 0.1 s and
// is refused, since it must be shorter, and 61 is just above the largest delay of 60. Numbers take
// a decimal point, so 1,5 is refused. 1:75 is refused because 75 is no count of seconds within a
// minute.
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
                      WrongCall{"badBackground", "--fit x --background 15,5", "--background wants COUNTS/MINUTES, whole counts over a time above 0, as in 150/10, or counts per minute, as in 15, not \"15,5\""},
                      WrongCall{"deadTimeLongerThanInterval", "--counts x --interval 0.1 --dead-time 0.1", "--dead-time must be shorter than --interval"},
                      WrongCall{"sessionWithoutFit", "--counts x --session 2", "--session goes with --fit"},
                      WrongCall{"sessionZero", "--fit x --session 0", "--session wants the number of a session, 1 or more, not \"0\""},
                      WrongCall{"sessionNotANumber", "--fit x --session zwei", "--session wants the number of a session, 1 or more, not \"zwei\""},
                      WrongCall{"badLoadingEnded", "--fit /dev/null --loading-ended gestern", "--loading-ended wants a timestamp such as 2026-03-12T10:30:00 or a clock time such as 10:30, not \"gestern\""},
                      WrongCall{"soundWithoutCounts", "--fit x --sound y.wav", "--sound goes with --counts"},
                      WrongCall{"clickWithoutSound", "--counts x --click beep", "--click goes with --sound"},
                      WrongCall{"badClick", "--counts x --sound y --click boing", "--click wants tick, beep, long-beep or spike, not \"boing\""},
                      WrongCall{"badSoundRate", "--counts x --sound y --sound-rate 4000", "--sound-rate wants a number from 8000 to 96000, not \"4000\""},
                      WrongCall{"clicksWithJson", "--clicks x --json", "--clicks writes its counts as CSV to standard output, and goes without --counts, --fit, --json and --csv"},
                      WrongCall{"intervalAlone", "--interval 10", "--interval goes with --counts, --clicks or a sound recording to --fit"},
                      WrongCall{"loadingEndedAlone", "--loading-ended 1:30", "--loading-ended goes with --fit or --clicks"},
                      WrongCall{"loadingEndedIntoSound", "--clicks /dev/null --loading-ended 1:75", "--loading-ended for a sound recording wants the time into it, as in 90, 1:30 or 1:02:03, not \"1:75\""}),
    [](const auto& info) { return std::string(info.param.name); });

// Every JSON text is valid JSON, whatever the locale's separator.
TEST(VelkoraSimJson, IsValidUnderEveryInstalledLocale)
{
    // Lists the installed locales one to a line, so what the test covers depends on the machine.
    const Result locales = runShell("locale -a");
    int checked = 0;
    std::istringstream names(locales.out);
    std::string name;
    while (std::getline(names, name)) {
        const Result r = runSim("--json", "LC_ALL=" + name);
        ASSERT_EQ(r.exitCode, 0) << name;
        // A decimal comma inside a number would make Python's parser fail, and its exit code shows
        // that. The value of the text itself is not compared, as it may differ between locales.
        EXPECT_EQ(pythonJson(r.out, "d[\"halfLifeText\"]").exitCode, 0) << name << "\n" << r.out;
        ++checked;
    }
    // Without this an empty list of locales would pass with nothing tested.
    EXPECT_GE(checked, 1);
}

// The practice data's clicks as a recording, counted back: the counts of each
// interval over its live time are the counts that made the sound, and --fit
// fits the sound as it fits the counts that --clicks writes.
TEST(VelkoraSimSound, ClicksOfThePracticeDataAreCountedBack)
{
    const std::string csv = own("sound-counts.csv"), wav = own("sound.wav");
    // The double dash ends the options, so the three figures after it can't be taken for the value
    // of one.
    ASSERT_EQ(runSim("--counts " + csv + " --sound " + wav + " --click beep --noise 0.003 --gain-drift 0.5 --seed 2 -- 10 20 10").exitCode, 0);
    const Result clicks = runSim("--clicks " + wav);
    ASSERT_EQ(clicks.exitCode, 0) << clicks.err;
    EXPECT_NE(clicks.out.find("start_minutes,end_minutes,counts,live_seconds\n"), std::string::npos);
    // What was made comes from the file of --counts, what was heard from the standard output of
    // --clicks; dataRows strips both of their comments and headers.
    const std::vector<std::string> made = dataRows(readFile(csv)), heard = dataRows(clicks.out);
    ASSERT_EQ(heard.size(), made.size());
    double madeSum = 0.0, heardSum = 0.0;
    for (std::size_t k = 0; k < made.size(); ++k) {
        double start, end, counts, live, madeCounts;
        // sscanf returns the number of fields it filled, so 4 proves that all the columns were
        // there, the live time included.
        ASSERT_EQ(std::sscanf(heard[k].c_str(), "%lf,%lf,%lf,%lf", &start, &end, &counts, &live), 4) << heard[k];
        // The star reads a field without storing or counting it, so start and end are passed over
        // and a good row returns 1.
        ASSERT_EQ(std::sscanf(made[k].c_str(), "%*f,%*f,%lf", &madeCounts), 1);
        EXPECT_EQ(start, static_cast<double>(k));
        // Live time is the part of the minute in which a click could be counted. It can't exceed
        // 60 s, and falling to 50 s or less would mean that the counting lost too much of the
        // recording.
        EXPECT_GT(live, 50.0);
        EXPECT_LE(live, 60.0);
        madeSum += madeCounts;
        // Scales the counts to a full minute before they are compared: 110 clicks in 55 s of live
        // time stand for 110 * 60 / 55 = 120.
        heardSum += counts * 60.0 / live;
    }
    // Only the sums are compared, to 1 percent, as a single interval may gain or lose a click or
    // two.
    EXPECT_NEAR(heardSum / madeSum, 1.0, 0.01);

    // The CSV is kept as printed, live_seconds included, so that the fit of the table starts from
    // the same data as the fit of the sound.
    const std::string heardCsv = writeText("heard.csv", clicks.out);
    const Result fromSound = runSim("--fit " + wav + " --json");
    const Result fromCsv = runSim("--fit " + heardCsv + " --json");
    ASSERT_EQ(fromSound.exitCode, 0) << fromSound.err;
    ASSERT_EQ(fromCsv.exitCode, 0) << fromCsv.err;
    for (const char* key : {"d[\"loadMinutes\"]", "d[\"peakCountsPerMinute\"]", "d[\"deviance\"]", "d[\"allMembers\"]"}) {
        const Result a = pythonJson(fromSound.out, key), b = pythonJson(fromCsv.out, key);
        EXPECT_EQ(a.exitCode, 0) << a.err;
        // Two lookups that both failed would print nothing and compare as equal; this and the exit
        // code rule that out.
        EXPECT_FALSE(a.out.empty());
        // Compared as printed text, so the figures must agree to the last digit and not just
        // closely.
        EXPECT_EQ(a.out, b.out) << key;
    }
    // No --sound-rate was given above, so 16000 Hz is the rate the sound is written with by
    // default.
    EXPECT_NE(pythonJson(fromSound.out, "d[\"reading\"][\"sound\"]").out.find("WAV, PCM 16 bit, 16000 Hz"),
              std::string::npos);
}

// The end of loading as a time into the recording: the intervals begin there,
// 10-s intervals as asked; a recording shorter than that is named.
TEST(VelkoraSimSound, IntervalsBeginWhereLoadingEndedInTheRecording)
{
    const std::string csv = own("offset-counts.csv"), wav = own("offset.wav");
    ASSERT_EQ(runSim("--counts " + csv + " --sound " + wav + " --sound-rate 8000 -- 10 10 5").exitCode, 0);
    const Result r = runSim("--clicks " + wav + " --interval 10 --loading-ended 1:30");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> rows = dataRows(r.out);
    // The recording lasts 600 s and loading ended at 1:30, which is 90 s: (600 - 90) / 10 = 51
    // intervals.
    ASSERT_EQ(rows.size(), 51u); // 8.5 minutes of 10-s intervals
    // Times count from the end of loading, so the first row starts at 0 again; 10 s are a sixth of
    // a minute, written with all its digits.
    EXPECT_EQ(rows.front().rfind("0,0.16666666666666666,", 0), 0u) << rows.front();
    EXPECT_NE(r.out.find("# loading_ended_seconds_into_recording: 90\n"), std::string::npos);
    // 1:00:00 is 3600 s, far past the recording's 600 s.
    const Result late = runSim("--clicks " + wav + " --loading-ended 1:00:00");
    EXPECT_EQ(late.exitCode, 2);
    EXPECT_NE(late.err.find("lies outside its 600.0 s"), std::string::npos) << late.err;
    // A table brings its own intervals, so --interval is refused for it. This shows only once the
    // file has been read, hence a message about the file.
    const Result table = runSim("--fit " + csv + " --interval 10");
    EXPECT_EQ(table.exitCode, 2);
    EXPECT_NE(table.err.find("is a table"), std::string::npos) << table.err;
}

// A WAV file is read as the page reads it: a stream's file (its size 0) and
// its RF64 form give the same counts as the file itself; one cut off in its
// sound, one whose sound is split in two data chunks, and one of 0 Hz are
// refused with the page's reason, and no sound library speaks on standard error.
TEST(VelkoraSimSound, AWavIsReadWholeOrRefusedAsThePageReadsIt)
{
    const std::string csv = own("forms-counts.csv"), wav = own("forms.wav");
    ASSERT_EQ(runSim("--counts " + csv + " --sound " + wav + " --sound-rate 8000 -- 10 10 5").exitCode, 0);
    const std::string bytes = readFile(wav);
    // The edits below use fixed offsets that hold for a 44-byte header: sample rate at 24, "data"
    // at 36, its size at 40, samples from 44. If the writer put another chunk before the data,
    // this stops the test before the wrong bytes are changed.
    ASSERT_EQ(bytes.substr(36, 4), "data");
    // RIFF files store their numbers with the lowest byte first: 28 becomes the bytes 28, 0, 0, 0.
    const auto le32 = [](std::uint32_t v) {
        std::string out;
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
        return out;
    };
    const Result whole = runSim("--clicks " + wav);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    std::string streamed = bytes, wide = bytes;
    streamed.replace(40, 4, le32(0));
    // In RF64 both 32-bit size fields hold 0xFFFFFFFF, and the real sizes stand in a ds64 chunk.
    // These replacements come before the insertion, which moves everything from byte 12 on by 36
    // bytes.
    wide.replace(0, 4, "RF64");
    wide.replace(4, 4, le32(0xFFFFFFFFu));
    wide.replace(40, 4, le32(0xFFFFFFFFu));
    // Everything after the header is taken to be sound, so the data chunk has to be the last one
    // in the file.
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(bytes.size() - 44);
    // The chunk goes in right after "WAVE". Its 28 bytes are three 64-bit numbers, low half first,
    // and an empty table's length. The RIFF size leaves out the first 8 bytes but gains the 36
    // inserted: size - 8 + 36 = size + 28. The number of samples is dataBytes / 2, at two bytes a
    // sample in one channel.
    wide.insert(12, "ds64" + le32(28) + le32(static_cast<std::uint32_t>(bytes.size() + 28)) + le32(0) + le32(dataBytes) +
                        le32(0) + le32(dataBytes / 2) + le32(0) + le32(0));
    for (const auto& [name, text] : {std::pair{"streamed.wav", streamed}, std::pair{"wide.wav", wide}}) {
        const Result r = runSim("--clicks " + writeText(name, text));
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.err;
        // Only the rows are compared, as the comments may describe the file and its form.
        EXPECT_EQ(dataRows(r.out), dataRows(whole.out)) << name;
    }
    std::string silent = bytes;
    silent.replace(24, 4, le32(0));
    // The header still announces all of the sound, so the missing half can be noticed.
    const std::string half = bytes.substr(0, 44 + dataBytes / 2);
    // The first size is cut to half and a second header is put before the rest. The second size is
    // the remainder and not another half, so no byte is lost if the number is odd.
    const std::string split = bytes.substr(0, 40) + le32(dataBytes / 2) + bytes.substr(44, dataBytes / 2) + "data" +
                              le32(dataBytes - dataBytes / 2) + bytes.substr(44 + dataBytes / 2);
    for (const auto& [name, text, says] :
         {std::tuple{"half.wav", half, "the WAV file was cut off"}, std::tuple{"split.wav", split, "second data chunk"},
          std::tuple{"silent.wav", silent, "sample rate is 0 Hz"}}) {
        const Result r = runSim("--clicks " + writeText(name, text));
        EXPECT_EQ(r.exitCode, 2) << name;
        EXPECT_NE(r.err.find(says), std::string::npos) << name << ": " << r.err;
        // Exactly one newline means one line of error, which leaves no room for a message from a
        // sound library.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << name << ": " << r.err;
    }
}

// A FLAC and an Ogg Vorbis file of the recording, as a phone's recorder app
// or Audacity saves them: FLAC loses nothing, so its clicks are the WAV's;
// Vorbis changes the samples a little, and its counts stay within a few clicks.
TEST(VelkoraSimSound, FlacGivesTheWavsClicksAndOggNearlySo)
{
    const std::string csv = own("flac-counts.csv"), wav = own("flac.wav");
    ASSERT_EQ(runSim("--counts " + csv + " --sound " + wav + " --sound-rate 22050 -- 10 5 2").exitCode, 0);
    // libsndfile wants the format field to be 0 when it opens a file for reading, hence the empty
    // braces.
    SF_INFO in{};
    SNDFILE* source = sf_open(wav.c_str(), SFM_READ, &in);
    ASSERT_NE(source, nullptr);
    // One short per frame is enough because the recording has one channel; with two,
    // sf_readf_short would write past the end.
    std::vector<short> samples(static_cast<std::size_t>(in.frames));
    ASSERT_EQ(sf_readf_short(source, samples.data(), in.frames), in.frames);
    sf_close(source);
    // The assertions inside return from the lambda and not from the test, which then goes on and
    // fails again at the unreadable file.
    auto write = [&](const std::string& path, int format) {
        SF_INFO out{};
        out.samplerate = in.samplerate;
        out.channels = 1;
        out.format = format;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &out);
        ASSERT_NE(f, nullptr) << sf_strerror(nullptr);
        // In blocks, as recorders write: libsndfile's Vorbis encoder stalls on one write of minutes.
        for (sf_count_t at = 0; at < in.frames; at += 4096) {
            // The last block holds only what is left, so the pointer never runs past the samples.
            const sf_count_t n = std::min<sf_count_t>(4096, in.frames - at);
            ASSERT_EQ(sf_writef_short(f, samples.data() + at, n), n);
        }
        // Closing writes out what the encoder still holds and completes the header, so it must
        // come before velkora-sim reads the file.
        sf_close(f);
    };
    const std::string flac = own("sound.flac"), ogg = own("sound.ogg");
    write(flac, SF_FORMAT_FLAC | SF_FORMAT_PCM_16);
    write(ogg, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    const Result fromWav = runSim("--clicks " + wav), fromFlac = runSim("--clicks " + flac),
                 fromOgg = runSim("--clicks " + ogg);
    ASSERT_EQ(fromFlac.exitCode, 0) << fromFlac.err;
    ASSERT_EQ(fromOgg.exitCode, 0) << fromOgg.err;
    const auto wavRows = dataRows(fromWav.out), oggRows = dataRows(fromOgg.out);
    // FLAC keeps each sample, so the rows must match as text, live times included.
    EXPECT_EQ(dataRows(fromFlac.out), wavRows);
    ASSERT_EQ(oggRows.size(), wavRows.size());
    for (std::size_t k = 0; k < wavRows.size(); ++k) {
        double a, b;
        ASSERT_EQ(std::sscanf(wavRows[k].c_str(), "%*f,%*f,%lf", &a), 1);
        ASSERT_EQ(std::sscanf(oggRows[k].c_str(), "%*f,%*f,%lf", &b), 1);
        // Allows 2 percent and two clicks more: at 100 clicks the counts may differ by 4, and an
        // interval without clicks may still show 2.
        EXPECT_NEAR(a, b, 0.02 * a + 2.0) << k;
    }
}

// The same recording as a phone or a recorder saves it lossily: MP3 (LAME,
// its encoder's delay and padding in the Xing header) and AAC in MP4 (a
// voice memo, .m4a). Each is read to its end at the WAV's length,
// not refused as cut off, and counts within a few clicks of the WAV in every
// interval; a file cut short is refused in one line, never counted in part.
TEST(VelkoraSimSound, AnMp3AndAPhonesAacAreReadWholeAndCountedAsTheWav)
{
    const std::string csv = own("lossy-counts.csv"), wav = own("lossy.wav");
    ASSERT_EQ(runSim("--counts " + csv + " --sound " + wav + " --sound-rate 44100 --click beep -- 10 5 2").exitCode, 0);
    // The WAV is counted by the same program with the same 20-s intervals, so the differences
    // below come from the lossy format and not from the simulation.
    const Result fromWav = runSim("--clicks " + wav + " --interval 20");
    ASSERT_EQ(fromWav.exitCode, 0) << fromWav.err;
    const auto wavRows = dataRows(fromWav.out);
    // Declared as a std::string so that the comparisons with "mp3" below compare the text; with
    // plain pointers they would compare addresses.
    for (const std::string kind : {"mp3", "m4a"}) {
        const std::string lossy = own("lossy." + kind);
        // The path comes from the build as a string literal, joined to the quotes around it by the
        // compiler. The converter picks the format by the file's name here, as nothing else tells
        // it which one is wanted.
        ASSERT_EQ(std::system(("'" SOUND_CONVERT_PATH "' " + wav + " " + lossy).c_str()), 0) << kind;
        const Result r = runSim("--clicks " + lossy + " --interval 20");
        ASSERT_EQ(r.exitCode, 0) << kind << ": " << r.err;
        EXPECT_NE(r.out.find(kind == "mp3" ? "# sound: MPEG, MP3, 44100 Hz, 1 channel, 10.0 min"
                                           : "# sound: MP4, AAC, 44100 Hz, 1 channel, 10.0 min"),
                  std::string::npos)
            << r.out.substr(0, 300);
        // The page reads its length from the container before the browser decodes any of it.
        {
            std::ifstream in(lossy, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // Is told only the size of the file at first. It then names the offset it wants next
            // and is handed a piece from there, until take returns true.
            velkora::audio::CompressedLengthWalk walk(bytes.size());
            // next may lie beyond the end of the file, where substr would throw; with the minimum
            // it gives an empty piece instead, while the offset is passed on unchanged.
            while (!walk.take(std::string_view(bytes).substr(std::min(walk.next(), bytes.size()),
                                                             velkora::audio::CompressedLengthWalk::pieceBytes),
                              walk.next())) {
            }
            // Encoders pad the sound at both ends, so the length may be off by up to 0.1 s from
            // the recording's 600 s.
            EXPECT_NEAR(walk.length().seconds, 600.0, 0.1) << kind;
            EXPECT_FALSE(walk.length().guessed) << kind;
            EXPECT_EQ(walk.length().channels, 1) << kind;
            EXPECT_EQ(walk.length().sampleRate, 44100.0) << kind;
        }
        const auto rows = dataRows(r.out);
        ASSERT_EQ(rows.size(), wavRows.size()) << kind;
        for (std::size_t k = 0; k < wavRows.size(); ++k) {
            double a, b;
            ASSERT_EQ(std::sscanf(wavRows[k].c_str(), "%*f,%*f,%lf", &a), 1);
            ASSERT_EQ(std::sscanf(rows[k].c_str(), "%*f,%*f,%lf", &b), 1);
            EXPECT_NEAR(a, b, 0.02 * a + 2.0) << kind << " " << k;
        }
        // Cut off after a third: an MP3's Xing header says how long it was, an MP4's index is lost.
        const std::string cut = own("cut." + kind);
        {
            std::ifstream in(lossy, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // The whole stream statement ends inside the block, so the shortened file is closed
            // before it is read.
            std::ofstream(cut, std::ios::binary) << bytes.substr(0, bytes.size() / 3);
        }
        const Result refused = runSim("--clicks " + cut);
        EXPECT_EQ(refused.exitCode, 2) << kind << ": " << refused.out.substr(0, 200);
        // The two formats fail at different points, so the messages differ: the MP3 can be opened
        // and is found too short, while the MP4 can't be opened as sound at all.
        EXPECT_NE(refused.err.find(kind == "mp3" ? "the sound was cut off" : "cannot read the sound"),
                  std::string::npos)
            << kind << ": " << refused.err;
        EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    }
}

} // namespace

