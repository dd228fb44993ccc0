// Runs the built velkora-sim as a script would and checks what it prints.

#include "sim_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace sim_process;

// Called without texts, the tool uses load 15, total 45 and point 30. The second counts follow
// from these: 15 * 60 = 900 for loading, (15 + 45) * 60 = 3600 for the end, and 30 * 60 = 1800 for
// the point.
TEST(VelkoraSimJson, Defaults)
{
    const Result r = runSim("--json");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(jsonValue(r.out, "loadMinutes"), "15");
    EXPECT_EQ(jsonValue(r.out, "totalMinutes"), "45");
    EXPECT_EQ(jsonValue(r.out, "pointMinutes"), "30");
    EXPECT_EQ(jsonValue(r.out, "loadSeconds"), "900");
    EXPECT_EQ(jsonValue(r.out, "endSeconds"), "3600");
    EXPECT_EQ(jsonValue(r.out, "pointSeconds"), "1800");
    // Samples are one second apart and start at the end of loading, so the last index is 45 * 60 =
    // 2700 and leaves the 900 loading seconds out.
    EXPECT_EQ(jsonValue(r.out, "lastSampleIndex"), "2700");
    EXPECT_EQ(jsonValue(r.out, "peakSampleIndex"), "698");
    // The number is compared with a tolerance because it carries more digits than are written
    // here, while the display text below is rounded to one decimal and must match exactly.
    EXPECT_NEAR(std::stod(jsonValue(r.out, "halfLifeMinutes")), 55.741368, 1e-6);
    EXPECT_EQ(jsonValue(r.out, "halfLifeText"), "\"55.7 min\"");
    // The sample array appears on request only; without --samples its key must be absent, not
    // present with an empty list.
    EXPECT_EQ(r.out.find("betaSamples"), std::string::npos);
}

// Uses the upper limits of load and total: the end is (45 + 180) * 60 = 13500 seconds and the last
// sample is 180 * 60 = 10800.
TEST(VelkoraSimJson, LongestRunWithSamples)
{
    const Result r = runSim("--json --samples 45 180 120");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(jsonValue(r.out, "loadSeconds"), "2700");
    EXPECT_EQ(jsonValue(r.out, "endSeconds"), "13500");
    EXPECT_EQ(jsonValue(r.out, "lastSampleIndex"), "10800");
    EXPECT_EQ(jsonValue(r.out, "peakSampleIndex"), "316");
    EXPECT_EQ(jsonValue(r.out, "halfLifeText"), "\"30.1 min\"");
    // The cut runs from the key to the end of the output, so the comma count below holds only
    // while no comma follows the array.
    const auto samples = r.out.substr(r.out.find("\"betaSamples\": ["));
    // Indexes 0 to 10800 make 10801 samples, and a list of that length has 10800 commas between
    // its items.
    EXPECT_EQ(std::count(samples.begin(), samples.end(), ','), 10800);
    // The samples around the time point carry the same text as betaBefore and betaAfter.
    auto sampleText = [&samples](std::size_t index) {
        // Begins just behind the bracket, then steps over one comma per index. Index 0 takes no
        // step and yields the first sample.
        std::size_t start = samples.find('[') + 1;
        for (std::size_t i = 0; i < index; ++i)
            start = samples.find(',', start) + 1;
        // The last sample ends at the bracket instead of a comma, hence the search for either
        // character.
        return samples.substr(start, samples.find_first_of(",]", start) - start);
    };
    // The point is minute 120, which is sample 7200, so its neighbours are 7199 and 7201.
    // Comparing text rather than numbers also demands the same formatting in both places.
    EXPECT_EQ(sampleText(7199), jsonValue(r.out, "betaBefore"));
    EXPECT_EQ(sampleText(7201), jsonValue(r.out, "betaAfter"));
}

// The summary has the window's captions, in German as the window has them.
TEST(VelkoraSimSummary, LimitsTheTextsLikeTheWindow)
{
    // The lone -- ends the options, so -5 is read as a loading time and raised to the lower limit
    // of 1.
    const Result r = runSim("-- -5 45 30", germanEnvironment);
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Beladungszeit in Minuten: 1\n"), std::string::npos);
    EXPECT_NE(r.out.find("Gesamtzeit nach Beladung in Minuten: 45\n"), std::string::npos);
    EXPECT_NE(r.out.find("Zeitpunkt: 30\n"), std::string::npos);

    // Ten digits are too long for a text, so the load falls back to its default of 15 rather than
    // to the limit of 45. The point must stay below the total, which turns 30 into 20 - 1 = 19.
    const Result overlong = runSim("1234567890 20 30", germanEnvironment);
    EXPECT_NE(overlong.out.find("Beladungszeit in Minuten: 15\n"), std::string::npos);
    EXPECT_NE(overlong.out.find("Zeitpunkt: 19\n"), std::string::npos);

    // One minute of loading leaves the activity still rising at minute 9, so no half-life can be
    // given and the caption says so in words.
    const Result rising = runSim("1 10 9", germanEnvironment);
    EXPECT_NE(rising.out.find("Halbwertszeit Betastrahlung: nicht sinnvoll\n"), std::string::npos);
}

TEST(VelkoraSimSummary, UsesTheLocaleSeparator)
{
    // The status of a pipeline is that of its last command, so zero means grep found the locale.
    // Ignoring case and making the hyphen optional accepts both the utf8 and the UTF-8 spelling.
    if (std::system("locale -a 2>/dev/null | grep -qi '^de_DE.utf-\\?8$'") != 0)
        GTEST_SKIP() << "de_DE.UTF-8 is not generated on this machine";
    // The same estimate as the 55.7 min of the JSON test, here with the decimal comma taken from
    // the locale.
    EXPECT_NE(runSim("", "LC_ALL=de_DE.UTF-8").out.find("Halbwertszeit Betastrahlung: 55,7 min"), std::string::npos);
}

// The cells of one CSV line.
std::vector<std::string> csvCells(const std::string& csv, std::size_t lineIndex)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < lineIndex; ++i)
        start = csv.find('\n', start) + 1;
    // If the last line has no newline, the length becomes very large and substr cuts it at the end
    // of the text.
    const std::string line = csv.substr(start, csv.find('\n', start) - start);
    std::vector<std::string> cells;
    std::size_t from = 0;
    // Empty cells are kept, so column numbers stay fixed: "a,,b" gives three cells. Quotes have no
    // special meaning here, which suits rows made of plain numbers.
    for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
        cells.push_back(line.substr(from, comma - from));
    // What follows the last comma is a cell as well, even when it is empty.
    cells.push_back(line.substr(from));
    return cells;
}

TEST(VelkoraSimCsv, OneRowPerSample)
{
    const Result r = runSim("--csv");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "seconds_after_loading,beta_count,normalised_rate,exact_beta_count,relative_deviation,"
              "apparent_half_life_minutes,load_minutes,total_minutes,point_minutes");
    EXPECT_NE(r.out.find("\n2700,"), std::string::npos);
    // Every row says which run made it.
    const auto parametersOf = [](const std::vector<std::string>& row) {
        // The three parameters are the last of nine columns, at indexes 6, 7 and 8.
        return std::vector<std::string>(row.begin() + 6, row.end());
    };
    EXPECT_EQ(parametersOf(csvCells(r.out, 1)), std::vector<std::string>({"15", "45", "30"}));
    EXPECT_EQ(parametersOf(csvCells(runSim("--csv 100 5 3").out, 42)), std::vector<std::string>({"45", "10", "3"}));
    // One header line plus the 2701 samples from second 0 to second 2700, each ended by a newline.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2702);
    // Both searches must stop at the same newline, which proves that the row for second 0 comes
    // directly after the header.
    EXPECT_EQ(r.out.find("\n0,3.14252190"), r.out.find('\n'));
    EXPECT_NE(r.out.find("\n2700,"), std::string::npos);
}

// Ties the CSV column to the JSON value: at the point, second 1800, the two must agree as text, so
// one calculation and one format have to serve both outputs.
TEST(VelkoraSimCsv, ApparentHalfLifeAtThePointIsTheWindowsEstimate)
{
    const Result csv = runSim("--csv");
    const Result json = runSim("--json");
    const auto row = csvCells(csv.out, 1 + 1800);
    ASSERT_EQ(row.size(), 9u);
    EXPECT_EQ(row[0], "1800");
    EXPECT_EQ(row[5], jsonValue(json.out, "halfLifeMinutes"));
    EXPECT_EQ(csvCells(csv.out, 1)[5], "");        // the first sample has no neighbour before it
    EXPECT_EQ(csvCells(csv.out, 1 + 2700)[5], ""); // nor the last one after it
    EXPECT_LT(std::fabs(std::stod(row[4])), 1e-5);
    // Recomputes the deviation from the two printed counts. They are nearly equal, so the
    // subtraction magnifies a lost digit; the check passes only if the counts are printed with
    // enough digits to be read back exactly.
    EXPECT_DOUBLE_EQ(std::stod(row[1]) / std::stod(row[3]) - 1.0, std::stod(row[4]));
}

TEST(VelkoraSimCsv, NoApparentHalfLifeWhileTheActivityRises)
{
    const Result csv = runSim("--csv 1 10 9");
    for (std::size_t line = 1; line <= 601; ++line)
        ASSERT_EQ(csvCells(csv.out, line)[5], "") << line;
}

TEST(VelkoraSimJson, ComparesWithTheExactSolution)
{
    const Result r = runSim("--json");
    const double deviation = std::stod(jsonValue(r.out, "maxRelativeDeviation"));
    // The lower bound matters too: a deviation of zero would suggest that the stepwise result had
    // been compared with itself.
    EXPECT_GT(deviation, 1e-7);
    EXPECT_LT(deviation, 1e-5);
    // A sample index can be compared with a time in seconds because the samples are one second
    // apart.
    EXPECT_NEAR(std::stod(jsonValue(r.out, "exactPeakSecondsAfterLoading")),
                std::stod(jsonValue(r.out, "peakSampleIndex")), 3.0);
    const Result rising = runSim("--json 1 10 9");
    // While the activity rises through the whole run, the peak is its last moment: 10 * 60 = 600
    // seconds.
    EXPECT_EQ(jsonValue(rising.out, "exactPeakSecondsAfterLoading"), "600");
}

// How the tool answers each kind of call: exit code, what starts standard
// output, and what the first line of standard error says. An error leaves
// standard output empty and says "Try 'velkora-sim --help'." next.
struct CallCase {
    // Becomes part of the test's name, where GoogleTest accepts letters, digits and underscores,
    // and must be unique within the list.
    const char* name;
    // Handed to a shell, so quotes and command substitution in it take effect before the tool sees
    // its arguments.
    const char* arguments;
    int exitCode;
    // Compared as a prefix. An empty string matches whatever is printed, which is why the test
    // checks separately that errors print nothing.
    const char* outputStart;
    // The line without its newline. Empty means that standard error must be empty as a whole.
    const char* errorLine;
};

class VelkoraSimCalls : public ::testing::TestWithParam<CallCase> {};

TEST_P(VelkoraSimCalls, FollowTheCommandLineConventions)
{
    const CallCase& c = GetParam();
    const Result r = runSim(c.arguments);
    // The error text is added to the failure message, as it usually tells why the exit code
    // differs.
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    EXPECT_EQ(r.out.substr(0, std::string_view(c.outputStart).size()), c.outputStart);
    EXPECT_EQ(firstLine(r.err), c.errorLine);
    if (c.exitCode == 2) {
        EXPECT_EQ(r.out, "");
        // Everything after the first newline must be exactly this hint, so a second message would
        // fail the test as well.
        EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), "Try 'velkora-sim --help'.\n");
    } else if (std::string_view(c.errorLine).empty()) {
        // A call that succeeds with a notice, such as a limited text, reaches neither branch; just
        // its first error line is checked.
        EXPECT_EQ(r.err, "");
    }
}

// The quoting inside the arguments is part of the cases: '45 ' keeps its trailing blank, and the
// shell drops only newlines from the printf result, so the tab reaches the tool and must come back
// escaped as \x09. The function at the end names each test after its case.
INSTANTIATE_TEST_SUITE_P(Cases, VelkoraSimCalls,
    ::testing::Values(
        CallCase{"sizeWithEquals", "--size=800x600 --json", 0, "{\n  \"loadMinutes\": 15", ""},
        CallCase{"sizeSeparate", "--size 800x600 --json", 0, "{\n  \"loadMinutes\": 15", ""},
        CallCase{"shortHelp", "-h", 0, "usage: velkora-sim [--json", ""},
        CallCase{"longHelp", "--help", 0, "usage: velkora-sim [--json", ""},
        CallCase{"version", "--version", 0, "velkora-sim " VELKORA_VERSION "\n", ""},
        CallCase{"optionsAfterTexts", "45 180 120 --json", 0, "{\n  \"loadMinutes\": 45", ""},
        CallCase{"unknownOption", "--frobnicate", 2, "", "velkora-sim: unknown or ambiguous option '--frobnicate'"},
        CallCase{"unknownShortOption", "-q", 2, "", "velkora-sim: unknown or ambiguous option '-q'"},
        CallCase{"missingArgument", "--png", 2, "", "velkora-sim: option '--png' needs an argument"},
        CallCase{"twoTexts", "15 45", 2, "", "velkora-sim: expected LOAD TOTAL POINT, got 2 texts"},
        CallCase{"fourTexts", "15 45 30 1", 2, "", "velkora-sim: expected LOAD TOTAL POINT, got 4 texts"},
        CallCase{"jsonAndCsv", "--json --csv", 2, "", "velkora-sim: --json and --csv cannot be used together"},
        CallCase{"csvAndCsvLocale", "--csv --csv-locale", 2, "",
                 "velkora-sim: --csv and --csv-locale cannot be used together"},
        CallCase{"samplesAlone", "--samples", 2, "", "velkora-sim: --samples goes with --json"},
        CallCase{"signedTextWithoutDoubleDash", "-5 45 30", 2, "",
                 "velkora-sim: unknown or ambiguous option '-5' (put -- before texts that begin with a minus)"},
        CallCase{"signedTextAfterDoubleDash", "-- -5 45 30", 0, "Loading time in minutes: 1\n",
                 "velkora-sim: LOAD -5 limited to 1"},
        CallCase{"badSize", "--size 0x600", 2, "",
                 "velkora-sim: --size wants two whole numbers from 1 to 10000, as in 1000x600, not \"0x600\""},
        CallCase{"letters", "abc 45 30", 2, "", "velkora-sim: \"abc\" is an invalid integer"},
        CallCase{"trailingBlank", "15 '45 ' 30", 2, "", "velkora-sim: \"45 \" is an invalid integer"},
        CallCase{"controlByte", "15 \"$(printf '45\\t')\" 30", 2, "",
                 "velkora-sim: \"45\\x09\" is an invalid integer"}),
    [](const auto& info) { return std::string(info.param.name); });

// Texts outside the limits are limited as the window limits them, and said so;
// the output is that of the limited values.
TEST(VelkoraSimLimits, SaysWhatWasLimitedOrLeftOut)
{
    // The limits depend on each other: the total is cut to 180 first, and the point then to one
    // less than that, 179.
    const Result r = runSim("100 500 600");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "velkora-sim: LOAD 100 limited to 45\nvelkora-sim: TOTAL 500 limited to 180\n"
                     "velkora-sim: POINT 600 limited to 179\n");
    EXPECT_EQ(r.out, runSim("45 180 179").out);

    // In German, with the help's names of the three texts.
    const Result overlong = runSim("1234567890 20 30", germanEnvironment);
    EXPECT_EQ(overlong.err, "velkora-sim: BELADUNG 1234567890 ist länger als 9 Bytes und bleibt weg: 15 wird genommen\n"
                            "velkora-sim: ZEITPUNKT 30 begrenzt auf 19\n");
    // A leading blank and hexadecimal are accepted, 0x2D being 45, and cause no notice. A trailing
    // blank is refused, as the trailingBlank case shows.
    EXPECT_EQ(runSim("' 15' 0x2D 30").err, ""); // other spellings of values inside the limits
}

std::string tempPath(const std::string& name)
{
    // The names are the same in each run, so a leftover file is deleted first; otherwise an old
    // picture could pass for a new one. Removing a file that does not exist does no harm.
    const std::string path = ::testing::TempDir() + "velkora-sim-" + name;
    std::remove(path.c_str());
    return path;
}

std::string fileStart(const std::string& path, std::size_t bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return "<missing>";
    std::string data(bytes, '\0');
    // Shortens the buffer to the bytes really read, so a file smaller than asked for shows in the
    // size of the result.
    data.resize(std::fread(data.data(), 1, bytes, file));
    std::fclose(file);
    return data;
}

TEST(VelkoraSimChart, WritesTheSvgAtTheGivenSize)
{
    const std::string path = tempPath("chart.svg");
    // A picture and the JSON are asked for in one call, and both must be delivered.
    const Result r = runSim("--svg " + path + " --size 800x500 --json");
    ASSERT_EQ(r.exitCode, 0);
    const std::string svg = fileStart(path, 600);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("width=\"800\" height=\"500\""), std::string::npos);
    // The rectangle is one unit smaller than the picture in each direction, 799 by 499 for 800 by
    // 500.
    EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"799\" height=\"499\""), std::string::npos);
    EXPECT_EQ(jsonValue(r.out, "halfLifeText"), "\"55.7 min\"");
}

#ifdef VELKORA_HAS_RASTER
TEST(VelkoraSimChart, WritesThePngAtTheGivenSize)
{
    const std::string path = tempPath("chart.png");
    ASSERT_EQ(runSim("--png " + path + " --size 640x480 45 180 120").exitCode, 0);
    // These 24 bytes hold the eight-byte signature, the length and name of the header chunk, and
    // then the width at offset 16 and the height at offset 20.
    const std::string png = fileStart(path, 24);
    ASSERT_EQ(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto bigEndian = [&png](std::size_t at) {
        // PNG stores the highest byte first: 640 is 0, 0, 2, 128, and 2 * 256 + 128 = 640. Without
        // the casts, a signed char would turn 128 into a negative number and spoil the result.
        return (unsigned char)png[at] << 24 | (unsigned char)png[at + 1] << 16 | (unsigned char)png[at + 2] << 8 |
               (unsigned char)png[at + 3];
    };
    EXPECT_EQ(bigEndian(16), 640);
    EXPECT_EQ(bigEndian(20), 480);
}

TEST(VelkoraSimChart, WritesTheHalfLifeChart)
{
    const std::string path = tempPath("halflife.png");
    ASSERT_EQ(runSim("--halflife-png " + path + " 45 180 120").exitCode, 0);
    EXPECT_EQ(fileStart(path, 4).substr(1, 3), "PNG");
}
#endif

// The parameter is a --size value that must be refused: outside 1 to 10000, with a sign, a blank
// or an exponent, or with a part missing or left over.
class VelkoraSimBadSize : public ::testing::TestWithParam<const char*> {};

TEST_P(VelkoraSimBadSize, IsRefusedAndNoFileIsWritten)
{
    const std::string svg = tempPath("refused.svg");
    const std::string png = tempPath("refused.png");
    // The single quotes keep the leading blank of " 1000x600" inside the argument; unquoted, the
    // shell would drop it and the size would be valid.
    const Result r = runSim(std::string("--size '") + GetParam() + "' --svg " + svg + " --png " + png);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--size wants two whole numbers"), std::string::npos) << r.err;
    EXPECT_EQ(fileStart(svg, 1), "<missing>");
    EXPECT_EQ(fileStart(png, 1), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(Cases, VelkoraSimBadSize,
    ::testing::Values("0x600", "1000", "10001x600", "600x10001", "-5x5", "+5x5", "axb", "1000x600x", "x600",
                      "1000x", " 1000x600", "1e3x600"));

TEST(VelkoraSimChart, UnwritableFileFailsWithExitCodeOne)
{
    for (const char* option : pictureOptions()) {
        const Result r = runSim(std::string(option) + " /nonexistent-folder/chart");
        // Exit code 1 stands for a failed write and 2 for a wrong call, so the hint to --help is
        // not expected here.
        EXPECT_EQ(r.exitCode, 1) << option;
        EXPECT_EQ(r.err, "velkora-sim: cannot write \"/nonexistent-folder/chart\": No such file or directory\n");
    }
}


} // namespace

namespace {

// --- No lost data: every write checked, pictures replaced only when complete.

bool isCharacterDevice(const char* path)
{
    struct stat status {};
    // stat follows links and fails for a missing path, so a device that was deleted or replaced by
    // a regular file gives false.
    return ::stat(path, &status) == 0 && S_ISCHR(status.st_mode);
}

// A fresh folder of the test's own, holding `old.png` with known bytes.
std::string folderWithOldPicture(const std::string& name)
{
    const std::string folder = ::testing::TempDir() + "velkora-sim-" + name;
    // Removing the folder first clears what an earlier run left. printf adds no newline, so the
    // file holds exactly the three bytes "old".
    std::system(("rm -rf '" + folder + "' && mkdir -p '" + folder + "' && printf old > '" + folder + "/old.png'").c_str());
    return folder;
}

// The -A makes ls show names that begin with a dot, so a hidden temporary file would be noticed
// too.
std::string listing(const std::string& folder) { return runShell("ls -A '" + folder + "'").out; }

} // namespace

TEST(VelkoraSimWrites, AFullStandardOutputIsAWriteError)
{
    // The empty entry is the plain summary. Writes to /dev/full fail with "no space", but a short
    // output may sit in the buffer until it is flushed, so the tool has to check the flush as
    // well.
    for (const char* output : {"--csv", "--json", ""}) {
        const Result r = runSim(std::string(output) + " >/dev/full");
        EXPECT_EQ(r.exitCode, 1) << output;
        EXPECT_EQ(r.err, "velkora-sim: write error: No space left on device\n") << output;
    }
}

TEST(VelkoraSimWrites, AReaderThatStopsEarlyEndsItSilently)
{
    // The longest run is used so that plenty is left to write when head closes the pipe after one
    // line. Standard error of the tool alone goes to a file, since the shell reports the status of
    // head.
    const Result r = runShell(sim + " --csv 45 180 120 2>" + ::testing::TempDir() + "pipe-stderr | head -n 1");
    EXPECT_EQ(r.out, firstLine(runSim("--csv").out) + "\n");
    EXPECT_EQ(readFile(::testing::TempDir() + "pipe-stderr"), "");
}

TEST(VelkoraSimWrites, DevicesAreWrittenDirectlyAndKept)
{
    for (const char* option : pictureOptions()) {
        const Result r = runSim(std::string(option) + " /dev/full");
        EXPECT_EQ(r.exitCode, 1) << option;
        EXPECT_EQ(r.err, "velkora-sim: cannot write \"/dev/full\": No space left on device\n") << option;
        // Replacing a file by renaming would put a regular file in place of the device when the
        // tests run as root, so the device must still be there afterwards.
        EXPECT_TRUE(isCharacterDevice("/dev/full")) << option;
    }
    // Standard output as a file name: the picture goes down the pipe.
    const Result piped = runShell(sim + " --svg /dev/stdout --json | head -c 5");
    // The JSON goes to the same pipe, so these five bytes also show that the picture comes first.
    EXPECT_EQ(piped.out, "<?xml");
}

TEST(VelkoraSimWrites, AFailedWriteLeavesTheOldFileAndNoPartOfTheNew)
{
    // A file size limit makes the write fail part-way, as a full disk would.
    const std::string folder = folderWithOldPicture("size-limit");
    // Going over the limit normally kills the process with SIGXFSZ. The ignored signal is
    // inherited by the tool, whose write then fails with "File too large" and can be handled.
    const Result r = runShell("trap '' XFSZ; ulimit -f 1; " + sim + " --svg '" + folder + "/old.png'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "velkora-sim: cannot write \"" + folder + "/old.png\": File too large\n");
    EXPECT_EQ(readFile(folder + "/old.png"), "old");
    EXPECT_EQ(listing(folder), "old.png\n"); // no temporary file left behind
}

TEST(VelkoraSimWrites, AReadOnlyFolderKeepsTheOldFile)
{
    const std::string folder = folderWithOldPicture("read-only");
    // Without write permission on the folder, no new file can be created beside the old one. The
    // old file may still be writable itself, so the refusal expected below also shows that it is
    // not overwritten in place.
    std::system(("chmod 555 '" + folder + "'").c_str());
    // Root may write anywhere: the tool then runs as nobody.
    const std::string as = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const Result r = runShell(as + sim + " --svg '" + folder + "/old.png'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "velkora-sim: cannot write \"" + folder + "/old.png\": Permission denied\n");
    EXPECT_EQ(readFile(folder + "/old.png"), "old");
    EXPECT_EQ(listing(folder), "old.png\n");
}

TEST(VelkoraSimWrites, ACompleteFileReplacesTheOldOne)
{
    const std::string folder = folderWithOldPicture("replace");
    // The link target is relative and is resolved from the link's own folder, so it names the
    // old.png beside it.
    std::system(("ln -s old.png '" + folder + "/link.svg'").c_str());
    ASSERT_EQ(runSim("--svg '" + folder + "/link.svg'").exitCode, 0);
    EXPECT_EQ(readFile(folder + "/old.png").rfind("<?xml", 0), 0u); // written through the link
    EXPECT_EQ(listing(folder), "link.svg\nold.png\n");            // which stays a link
    EXPECT_EQ(runShell("test -L '" + folder + "/link.svg'").exitCode, 0);
    EXPECT_EQ(runShell("stat -c %a '" + folder + "/old.png'").out, "644\n"); // the usual mode, not mkstemp's
}

#ifdef VELKORA_HAS_RASTER
TEST(VelkoraSimWrites, APngIntoAMissingFolderLeavesNoFile)
{
    const std::string folder = folderWithOldPicture("missing");
    const Result r = runSim("--png '" + folder + "/no/such/folder/chart.png'");
    EXPECT_EQ(r.exitCode, 1);
    // The listing also shows that the tool does not create the missing folders on the way.
    EXPECT_EQ(listing(folder), "old.png\n");
}
#endif

// --- Spreadsheet-ready CSV.

TEST(VelkoraSimCsvLocale, GermanSettingsGiveSemicolonsAndCommas)
{
    if (std::system("locale -a 2>/dev/null | grep -qi '^de_DE.utf-\\?8$'") != 0)
        GTEST_SKIP() << "de_DE.UTF-8 is not generated on this machine";
    // The comma is the German decimal sign, so the cells have to be separated by semicolons.
    const Result german = runSim("--csv-locale 45 180 120", "LC_ALL=de_DE.UTF-8");
    ASSERT_EQ(german.exitCode, 0);
    EXPECT_EQ(firstLine(german.out), "seconds_after_loading;beta_count;normalised_rate;exact_beta_count;"
                                     "relative_deviation;apparent_half_life_minutes;load_minutes;total_minutes;"
                                     "point_minutes");
    // No point may appear anywhere, neither as a decimal sign nor between thousands.
    EXPECT_EQ(german.out.find('.'), std::string::npos);
    // The English form of the regional settings is the machine form.
    EXPECT_EQ(runSim("--csv-locale 45 180 120", "LC_ALL=C").out, runSim("--csv 45 180 120").out);

    // Python's csv module reads both forms back to the same numbers.
    const std::string folder = ::testing::TempDir();
    std::system((sim + " --csv 45 180 120 >" + folder + "machine.csv").c_str());
    std::system(("LC_ALL=de_DE.UTF-8 " + sim + " --csv-locale 45 180 120 >" + folder + "german.csv").c_str());
    // The script sits in single quotes for the shell and therefore uses double quotes inside. It
    // expects 10802 rows, a header and 10801 samples, reads an empty cell as None and turns
    // decimal commas into points before comparing.
    const Result python = runShell(
        "python3 -c 'import csv, sys\n"
        "machine = list(csv.reader(open(sys.argv[1])))\n"
        "german = list(csv.reader(open(sys.argv[2]), delimiter=\";\"))\n"
        "assert machine[0] == german[0] and len(machine) == len(german) == 10802\n"
        "number = lambda text: float(text) if text else None\n"
        "for m, g in zip(machine[1:], german[1:]):\n"
        "    assert [number(c) for c in m] == [number(c.replace(\",\", \".\")) for c in g], (m, g)\n"
        "print(\"same\")' " + folder + "machine.csv " + folder + "german.csv");
    EXPECT_EQ(python.out, "same\n") << python.err;
}

// The manual page keeps up with the program: every option of --help is in it.
TEST(VelkoraSimManual, NamesEveryOptionOfTheHelp)
{
    const std::string help = runSim("--help").out;
    const std::string manual = readFile(VELKORA_SIM_MANUAL);
    ASSERT_FALSE(manual.empty());
    std::size_t options = 0;
    for (std::size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
        // A hyphen counts as part of the name, so --csv-locale is read as one option and not cut
        // to --csv.
        const std::size_t end = help.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        const std::string option = help.substr(at + 2, end - at - 2);
        if (option.empty())
            continue; // the lone "--"
        std::string roff = "\\-\\-";
        // The manual's source writes each hyphen as a backslash and a hyphen, so --csv-locale is
        // searched for as \-\-csv\-locale.
        for (const char c : option)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(manual.find(roff), std::string::npos) << "--" << option;
        ++options;
    }
    // Guards against a loop that finds nothing and so passes without checking. Repeated mentions
    // of an option count again.
    EXPECT_GE(options, 10u);
}

// --- The half-life map.

// Each row of the map is the window's estimate at that minute: the apparent
// half-life column of the run's own CSV at the matching second, to the bit.
TEST(VelkoraSimMap, RowsEqualTheRunsOwnCsv)
{
    for (const int total : {10, 180}) { // 10: shorter than most of the loadings
        const std::string path = tempPath("map-" + std::to_string(total) + ".csv");
        const Result r = runSim("--map-csv " + path + " 15 " + std::to_string(total) + " 7");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, ""); // only the map was asked for
        const std::string map = readFile(path);
        EXPECT_EQ(firstLine(map), "load_minutes,minutes_after_loading,apparent_half_life_minutes,normalised_rate");
        // The map covers loads 1 to 45 whatever load was given, each with minutes 0 to the total:
        // 1 + 45 * 11 = 496 lines for 10 minutes.
        EXPECT_EQ(std::count(map.begin(), map.end(), '\n'), 1 + 45 * (total + 1));
        for (const int load : {1, 2, 15, 30, 45}) {
            // The point is 1 because it is valid for both totals; the columns compared here belong
            // to the sample, not to the point.
            const std::string csv = runSim("--csv " + std::to_string(load) + " " + std::to_string(total) + " 1").out;
            for (int minute = 0; minute <= total; ++minute) {
                // The rows are grouped by load. For total 10, load 2 and minute 3, the line is 1 +
                // 1 * 11 + 3 = 15.
                const auto row = csvCells(map, 1 + (load - 1) * (total + 1) + minute);
                const auto sample = csvCells(csv, 1 + 60 * minute);
                ASSERT_EQ(row.size(), 4u);
                EXPECT_EQ(row[0], std::to_string(load));
                EXPECT_EQ(row[1], std::to_string(minute));
                // The first and last minute have no half-life in the run's CSV, and the map must
                // leave the same cells empty.
                EXPECT_EQ(row[2], sample[5]) << "load " << load << ", minute " << minute;
                EXPECT_EQ(row[3], sample[2]) << "load " << load << ", minute " << minute;
            }
        }
    }
}

// Without texts the map runs to 180 minutes, not to the 45 of an ordinary run, which gives 181
// rows per load with minute 0 included.
TEST(VelkoraSimMap, TakesTheDefaultTotalOf180Minutes)
{
    const std::string path = tempPath("map-default.csv");
    ASSERT_EQ(runSim("--map-csv " + path).exitCode, 0);
    const std::string map = readFile(path);
    EXPECT_EQ(std::count(map.begin(), map.end(), '\n'), 1 + 45 * 181);
}

TEST(VelkoraSimMap, PicturesAtTheGivenSizeAndBadCallsThatWriteNothing)
{
    const std::string svg = tempPath("map.svg");
    ASSERT_EQ(runSim("--map-svg " + svg + " --size 800x500 -- 15 60 1").exitCode, 0);
    const std::string picture = readFile(svg);
    EXPECT_NE(picture.find("width=\"800\" height=\"500\""), std::string::npos);
    EXPECT_NE(picture.find("Apparent half-life of the beta radiation in minutes"), std::string::npos);
    EXPECT_NE(picture.find("not meaningful"), std::string::npos);
    // In German where the locale asks for it.
    ASSERT_EQ(runSim("--map-svg " + svg + " --size 800x500 -- 15 60 1", germanEnvironment).exitCode, 0);
    const std::string german = readFile(svg);
    EXPECT_NE(german.find("Scheinbare Halbwertszeit der Betastrahlung in Minuten"), std::string::npos);
    EXPECT_NE(german.find("nicht sinnvoll"), std::string::npos);

    // A bad size is refused before anything is computed or written.
    const std::string refused = tempPath("map-refused.png");
    const Result bad = runSim("--size 0x0 --map-png " + refused + " --map-csv " + refused + ".csv");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_EQ(readFile(refused) + readFile(refused + ".csv"), "");
    // The contents alone cannot tell a missing file from an empty one. With no match the shell
    // passes the pattern on unchanged, and ls exits with 2 for a name it cannot find.
    EXPECT_EQ(runShell("ls " + refused + "*").exitCode, 2); // nothing of either name

    const std::string folder = folderWithOldPicture("map-unwritable");
    const Result unwritable = runSim("--map-svg '" + folder + "/missing/map.svg'");
    EXPECT_EQ(unwritable.exitCode, 1);
    // The known file must be the sole entry, so neither the missing folder nor a partial picture
    // was created.
    EXPECT_EQ(listing(folder), "old.png\n");
#ifdef VELKORA_HAS_RASTER
    const std::string png = tempPath("map.png");
    ASSERT_EQ(runSim("--map-png " + png + " --size 640x400").exitCode, 0);
    EXPECT_EQ(readFile(png).substr(1, 3), "PNG");
    const Result unwritablePng = runSim("--map-png '" + folder + "/missing/map.png'");
    EXPECT_EQ(unwritablePng.exitCode, 1);
    EXPECT_EQ(listing(folder), "old.png\n");
#endif
}

// Progress goes to a terminal only: a script's standard error stays clean.
TEST(VelkoraSimMap, SaysNothingOnStandardErrorThatIsNoTerminal)
{
    // Standard error is captured here and so is no terminal; a full map is computed, which would
    // give progress messages the chance to appear.
    const Result r = runSim("--map-csv " + tempPath("map-quiet.csv"));
    EXPECT_EQ(r.err, "");
}
