// Runs the built velkora-sim as a script would and checks what it prints.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// out holds standard output, with standard error mixed in only when runSim is asked for it. An
// exitCode of -1 means that the pipe could not be opened or that the run did not end in a normal
// exit.
struct Result {
    std::string out;
    int exitCode;
};

// The arguments pass through the shell that popen starts, so they are shell text: a test must
// quote blanks itself and may use $(...) to build odd bytes.
Result runSim(const std::string& arguments, bool withStderr = false)
{
    // The C locale fixes the decimal point; under a locale with a comma, texts such as "55.7 min"
    // would not match.
    const std::string command = std::string("LC_ALL=C ") + VELKORA_SIM_PATH + " " + arguments +
                                (withStderr ? " 2>&1" : " 2>/dev/null");
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return {"", -1};
    std::string out;
    char buffer[4096];
    std::size_t n;
    // Reads to the end of the output before pclose. Closing earlier could break the pipe under a
    // long output, such as the one with 10801 samples, and change the exit status.
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int status = pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The value text of "name": value in the JSON object.
std::string jsonValue(const std::string& json, const std::string& name)
{
    const auto key = json.find("\"" + name + "\": ");
    // The marker makes a comparison fail with a readable text, and makes std::stod throw, which
    // also fails the test.
    if (key == std::string::npos)
        return "<missing>";
    // The 4 covers the two quotes, the colon and the blank around the name.
    const auto start = key + name.size() + 4;
    // A string value keeps its quotes, which is why the tests expect "\"55.7 min\"". The value
    // ends at the first comma, so this cannot return a whole array.
    const auto end = json.find_first_of(",\n}", start);
    return json.substr(start, end - start);
}

TEST(VelkoraSimJson, Defaults)
{
    const Result r = runSim("--json");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(jsonValue(r.out, "loadMinutes"), "15");
    EXPECT_EQ(jsonValue(r.out, "totalMinutes"), "45");
    EXPECT_EQ(jsonValue(r.out, "pointMinutes"), "30");
    EXPECT_EQ(jsonValue(r.out, "loadSeconds"), "900");
    // The end counts from the start of loading, (15 + 45) * 60 = 3600, while the sample indices
    // count from the end of loading: 45 * 60 = 2700.
    EXPECT_EQ(jsonValue(r.out, "endSeconds"), "3600");
    EXPECT_EQ(jsonValue(r.out, "pointSeconds"), "1800");
    EXPECT_EQ(jsonValue(r.out, "lastSampleIndex"), "2700");
    EXPECT_EQ(jsonValue(r.out, "peakSampleIndex"), "698");
    EXPECT_NEAR(std::stod(jsonValue(r.out, "halfLifeMinutes")), 55.741368, 1e-6);
    EXPECT_EQ(jsonValue(r.out, "halfLifeText"), "\"55.7 min\"");
    // The samples are printed only on request with --samples.
    EXPECT_EQ(r.out.find("betaSamples"), std::string::npos);
}

TEST(VelkoraSimJson, LongestRunWithSamples)
{
    const Result r = runSim("--json --samples 45 180 120");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(jsonValue(r.out, "loadSeconds"), "2700");
    EXPECT_EQ(jsonValue(r.out, "endSeconds"), "13500");
    EXPECT_EQ(jsonValue(r.out, "lastSampleIndex"), "10800");
    EXPECT_EQ(jsonValue(r.out, "peakSampleIndex"), "316");
    EXPECT_EQ(jsonValue(r.out, "halfLifeText"), "\"30.1 min\"");
    const auto samples = r.out.substr(r.out.find("\"betaSamples\": ["));
    // Samples 0 to 10800 are 10801 values with 10800 commas between them. The count runs to the
    // end of the output, so it also requires that no other member follows the array.
    EXPECT_EQ(std::count(samples.begin(), samples.end(), ','), 10800);
    // The samples around the time point carry the same text as betaBefore and betaAfter.
    auto sampleText = [&samples](std::size_t index) {
        // Starts behind the bracket and steps over one comma for each index, so index 0 is the
        // first value.
        std::size_t start = samples.find('[') + 1;
        for (std::size_t i = 0; i < index; ++i)
            start = samples.find(',', start) + 1;
        return samples.substr(start, samples.find_first_of(",]", start) - start);
    };
    // The time point is 120 * 60 = 7200, so its neighbours are samples 7199 and 7201.
    EXPECT_EQ(sampleText(7199), jsonValue(r.out, "betaBefore"));
    EXPECT_EQ(sampleText(7201), jsonValue(r.out, "betaAfter"));
}

TEST(VelkoraSimSummary, LimitsTheTextsLikeTheWindow)
{
    // The "--" ends the options, so that -5 is read as a text and raised to 1. Without it the same
    // text is refused, as the failure cases below check.
    const Result r = runSim("-- -5 45 30");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Beladungszeit in Minuten: 1\n"), std::string::npos);
    EXPECT_NE(r.out.find("Gesamtzeit nach Beladung in Minuten: 45\n"), std::string::npos);
    EXPECT_NE(r.out.find("Zeitpunkt: 30\n"), std::string::npos);

    // The ten-digit loading time comes out as 15, and the time point of 30 is lowered to 19, one
    // minute below the total of 20.
    const Result overlong = runSim("1234567890 20 30");
    EXPECT_NE(overlong.out.find("Beladungszeit in Minuten: 15\n"), std::string::npos);
    EXPECT_NE(overlong.out.find("Zeitpunkt: 19\n"), std::string::npos);

    // After one minute of loading the activity still rises at minute 9, so there is no half-life
    // to show.
    const Result rising = runSim("1 10 9");
    EXPECT_NE(rising.out.find("Halbwertszeit Betastrahlung: nicht sinnvoll\n"), std::string::npos);
}

TEST(VelkoraSimSummary, UsesTheLocaleSeparator)
{
    // Systems list this locale as utf8 or UTF-8, and the pattern takes both. Where it is not
    // installed, the test is skipped, since the comma could not appear.
    if (std::system("locale -a 2>/dev/null | grep -qi '^de_DE.utf-\\?8$'") != 0)
        GTEST_SKIP() << "de_DE.UTF-8 is not generated on this machine";
    // Opens its own pipe because runSim always sets the C locale.
    const std::string command = std::string("LC_ALL=de_DE.UTF-8 ") + VELKORA_SIM_PATH;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512] = {};
    const std::size_t n = fread(buffer, 1, sizeof buffer - 1, pipe);
    pclose(pipe);
    EXPECT_NE(std::string(buffer, n).find("Halbwertszeit Betastrahlung: 55,7 min"), std::string::npos);
}

// The cells of one CSV line.
std::vector<std::string> csvCells(const std::string& csv, std::size_t lineIndex)
{
    std::size_t start = 0;
    for (std::size_t i = 0; i < lineIndex; ++i)
        start = csv.find('\n', start) + 1;
    const std::string line = csv.substr(start, csv.find('\n', start) - start);
    std::vector<std::string> cells;
    std::size_t from = 0;
    for (std::size_t comma; (comma = line.find(',', from)) != std::string::npos; from = comma + 1)
        cells.push_back(line.substr(from, comma - from));
    // Added even when nothing follows the last comma, so an empty last column still counts as a
    // cell.
    cells.push_back(line.substr(from));
    return cells;
}

TEST(VelkoraSimCsv, OneRowPerSample)
{
    const Result r = runSim("--csv");
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
              "seconds_after_loading,beta_count,normalised_rate,exact_beta_count,relative_deviation,"
              "apparent_half_life_minutes");
    // One header and the samples 0 to 2700 make 1 + 2701 = 2702 lines.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2702);
    // Both searches give the same position only if the row for second 0 comes directly after the
    // header.
    EXPECT_EQ(r.out.find("\n0,3.14252190"), r.out.find('\n'));
    EXPECT_NE(r.out.find("\n2700,"), std::string::npos);
}

TEST(VelkoraSimCsv, ApparentHalfLifeAtThePointIsTheWindowsEstimate)
{
    const Result csv = runSim("--csv");
    const Result json = runSim("--json");
    const auto row = csvCells(csv.out, 1 + 1800);
    ASSERT_EQ(row.size(), 6u);
    EXPECT_EQ(row[0], "1800");
    // Compared as text, so both outputs must print the value with the same digits.
    EXPECT_EQ(row[5], jsonValue(json.out, "halfLifeMinutes"));
    EXPECT_EQ(csvCells(csv.out, 1).back(), "");        // the first sample has no neighbour before it
    EXPECT_EQ(csvCells(csv.out, 1 + 2700).back(), ""); // nor the last one after it
    EXPECT_LT(std::fabs(std::stod(row[4])), 1e-5);
    // Recomputes the deviation from the printed counts, which works only while the columns carry
    // enough digits to give the doubles back.
    EXPECT_DOUBLE_EQ(std::stod(row[1]) / std::stod(row[3]) - 1.0, std::stod(row[4]));
}

TEST(VelkoraSimCsv, NoApparentHalfLifeWhileTheActivityRises)
{
    const Result csv = runSim("--csv 1 10 9");
    for (std::size_t line = 1; line <= 601; ++line)
        ASSERT_EQ(csvCells(csv.out, line).back(), "") << line;
}

TEST(VelkoraSimJson, ComparesWithTheExactSolution)
{
    const Result r = runSim("--json");
    const double deviation = std::stod(jsonValue(r.out, "maxRelativeDeviation"));
    // The lower bound shows that two different calculations are compared; a solution compared with
    // itself would give 0.
    EXPECT_GT(deviation, 1e-7);
    EXPECT_LT(deviation, 1e-5);
    EXPECT_NEAR(std::stod(jsonValue(r.out, "exactPeakSecondsAfterLoading")),
                std::stod(jsonValue(r.out, "peakSampleIndex")), 3.0);
    const Result rising = runSim("--json 1 10 9");
    // While the activity rises to the end, the peak is the last moment, 10 * 60 = 600 seconds.
    EXPECT_EQ(jsonValue(rising.out, "exactPeakSecondsAfterLoading"), "600");
}

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
// The message need only be a part of what is printed.
struct FailureCase {
    const char* name;
    const char* arguments;
    int exitCode;
    const char* message;
};

class VelkoraSimFailures : public ::testing::TestWithParam<FailureCase> {};

TEST_P(VelkoraSimFailures, ReportOnStandardErrorOnly)
{
    // Two runs are needed: the first drops standard error and must leave nothing, the second
    // merges it and must show the message. Together they prove where the message went.
    const Result quiet = runSim(GetParam().arguments);
    EXPECT_EQ(quiet.exitCode, GetParam().exitCode);
    EXPECT_EQ(quiet.out, "");
    const Result r = runSim(GetParam().arguments, true);
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
}

// In controlByte the shell's printf puts a real tab behind 45, and the message must show it as the
// visible text \x09.
INSTANTIATE_TEST_SUITE_P(Cases, VelkoraSimFailures,
    ::testing::Values(
        FailureCase{"letters", "abc 45 30", 2, "velkora-sim: \"abc\" is an invalid integer"},
        FailureCase{"trailingBlank", "15 '45 ' 30", 2, "velkora-sim: \"45 \" is an invalid integer"},
        FailureCase{"controlByte", "15 \"$(printf '45\\t')\" 30", 2,
                    "velkora-sim: \"45\\x09\" is an invalid integer\n"},
        FailureCase{"unknownOption", "--frobnicate", 2, "usage: velkora-sim"},
        FailureCase{"signedTextWithoutDoubleDash", "-5 45 30", 2, "usage: velkora-sim"},
        FailureCase{"twoTexts", "15 45", 2, "usage: velkora-sim"}),
    [](const auto& info) { return std::string(info.param.name); });

std::string tempPath(const std::string& name)
{
    // Removes what an earlier run left, so that a test cannot pass on an old file or find one
    // where none should be written.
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
    // Shrinks the text to what was read, so a file shorter than asked for shows in the size.
    data.resize(std::fread(data.data(), 1, bytes, file));
    std::fclose(file);
    return data;
}

TEST(VelkoraSimChart, WritesTheSvgAtTheGivenSize)
{
    const std::string path = tempPath("chart.svg");
    const Result r = runSim("--svg " + path + " --size 800x500 --json");
    ASSERT_EQ(r.exitCode, 0);
    const std::string svg = fileStart(path, 600);
    // A search backwards from position 0 can match only at the very start.
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("width=\"800\" height=\"500\""), std::string::npos);
    // The rectangle is one less than the picture each way: 800 - 1 = 799 and 500 - 1 = 499.
    EXPECT_NE(svg.find("<rect x=\"0\" y=\"0\" width=\"799\" height=\"499\""), std::string::npos);
    EXPECT_EQ(jsonValue(r.out, "halfLifeText"), "\"55.7 min\"");
}

#ifdef VELKORA_HAS_RASTER
TEST(VelkoraSimChart, WritesThePngAtTheGivenSize)
{
    const std::string path = tempPath("chart.png");
    ASSERT_EQ(runSim("--png " + path + " --size 640x480 45 180 120").exitCode, 0);
    // A PNG starts with 8 bytes of signature, then 4 of length and 4 of chunk type, so the width
    // stands at byte 16 and the height at byte 20.
    const std::string png = fileStart(path, 24);
    ASSERT_EQ(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    auto bigEndian = [&png](std::size_t at) {
        // The casts keep bytes of 128 and above positive. 640 is stored as 0, 0, 2, 128, and 2 *
        // 256 + 128 = 640.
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

class VelkoraSimBadSize : public ::testing::TestWithParam<const char*> {};

TEST_P(VelkoraSimBadSize, IsRefusedAndNoFileIsWritten)
{
    const std::string svg = tempPath("refused.svg");
    const std::string png = tempPath("refused.png");
    // The single quotes carry the leading blank of " 1000x600" to the program as part of the size.
    const Result r = runSim(std::string("--size '") + GetParam() + "' --svg " + svg + " --png " + png, true);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("--size wants two whole numbers"), std::string::npos) << r.out;
    // Neither file may exist, so the size must be refused before an output is opened.
    EXPECT_EQ(fileStart(svg, 1), "<missing>");
    EXPECT_EQ(fileStart(png, 1), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(Cases, VelkoraSimBadSize,
    ::testing::Values("0x600", "1000", "10001x600", "600x10001", "-5x5", "+5x5", "axb", "1000x600x", "x600",
                      "1000x", " 1000x600", "1e3x600"));

TEST(VelkoraSimChart, UnwritableFileFailsWithExitCodeOne)
{
#ifdef VELKORA_HAS_RASTER
    const auto options = {"--svg", "--png"};
#else
    const auto options = {"--svg"};
#endif
    for (const char* option : options) {
        const Result r = runSim(std::string(option) + " /nonexistent-folder/chart", true);
        // A failed write ends with 1, unlike the 2 for wrong arguments.
        EXPECT_EQ(r.exitCode, 1) << option;
        EXPECT_NE(r.out.find("velkora-sim: cannot write \"/nonexistent-folder/chart\""), std::string::npos) << r.out;
    }
}

TEST(VelkoraSimHelp, PrintsTheUsage)
{
    // Help that was asked for goes to standard output with code 0; after wrong arguments the same
    // usage goes to standard error with code 2.
    const Result r = runSim("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out.rfind("usage: velkora-sim", 0), 0u);
}

} // namespace
