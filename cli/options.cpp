#include "cli/options.h"

#include "fit/fit_options.h"
#include "measurement/column_vocabulary.h"
#include "cli/failure.h"
#include "model/halflife_map.h"
#include "runtime/decimal_text.h"
#include "runtime/integer_text.h"
#include "runtime/visible_text.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace velkora::sim {

namespace {

enum OptionCode {
    optionJson = 256,
    optionCsv,
    optionCsvLocale,
    optionSamples,
    optionPng,
    optionSvg,
    optionHalfLifePng,
    optionSize,
    optionVersion,
    optionMapCsv,
    optionMapPng,
    optionMapSvg,
    optionCounts,
    optionPeakCpm,
    optionBackgroundCpm,
    optionInterval,
    optionDeadTime,
    optionSeed,
    optionFit,
    optionLoad,
    optionBackground,
    optionColumns,
    optionTimeUnit,
    optionSession,
    optionLoadingEnded,
    optionFitPng,
    optionFitSvg,
    optionDelay,
    optionSample,
    optionSupply,
    optionSound,
    optionClick,
    optionNoise,
    optionGainDrift,
    optionSoundRate,
    optionClicks,
};

const option longOptions[] = {
    {"json", no_argument, nullptr, optionJson},
    {"csv", no_argument, nullptr, optionCsv},
    {"csv-locale", no_argument, nullptr, optionCsvLocale},
    {"samples", no_argument, nullptr, optionSamples},
    {"png", required_argument, nullptr, optionPng},
    {"svg", required_argument, nullptr, optionSvg},
    {"halflife-png", required_argument, nullptr, optionHalfLifePng},
    {"size", required_argument, nullptr, optionSize},
    {"map-csv", required_argument, nullptr, optionMapCsv},
    {"map-png", required_argument, nullptr, optionMapPng},
    {"map-svg", required_argument, nullptr, optionMapSvg},
    {"counts", required_argument, nullptr, optionCounts},
    {"peak-cpm", required_argument, nullptr, optionPeakCpm},
    {"background-cpm", required_argument, nullptr, optionBackgroundCpm},
    {"interval", required_argument, nullptr, optionInterval},
    {"dead-time", required_argument, nullptr, optionDeadTime},
    {"seed", required_argument, nullptr, optionSeed},
    {"fit", required_argument, nullptr, optionFit},
    {"load", required_argument, nullptr, optionLoad},
    {"background", required_argument, nullptr, optionBackground},
    {"columns", required_argument, nullptr, optionColumns},
    {"time-unit", required_argument, nullptr, optionTimeUnit},
    {"session", required_argument, nullptr, optionSession},
    {"loading-ended", required_argument, nullptr, optionLoadingEnded},
    {"fit-png", required_argument, nullptr, optionFitPng},
    {"fit-svg", required_argument, nullptr, optionFitSvg},
    {"delay", required_argument, nullptr, optionDelay},
    {"sample", required_argument, nullptr, optionSample},
    {"supply", required_argument, nullptr, optionSupply},
    {"sound", required_argument, nullptr, optionSound},
    {"click", required_argument, nullptr, optionClick},
    {"noise", required_argument, nullptr, optionNoise},
    {"gain-drift", required_argument, nullptr, optionGainDrift},
    {"sound-rate", required_argument, nullptr, optionSoundRate},
    {"clicks", required_argument, nullptr, optionClicks},
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, optionVersion},
    {nullptr, 0, nullptr, 0},
};

const char* nameOf(int code)
{
    for (const option& o : longOptions)
        if (o.name && o.val == code)
            return o.name;
    return "?";
}

[[noreturn]] void usageError(const std::string& cause)
{
    throw Failure{cause, exitUsage};
}

const char* outputName(TextOutput output)
{
    switch (output) {
    case TextOutput::json: return "--json";
    case TextOutput::csv: return "--csv";
    case TextOutput::csvLocale: return "--csv-locale";
    case TextOutput::summary: break;
    }
    return "";
}

void chooseOutput(Options& options, TextOutput output)
{
    if (options.output != TextOutput::summary && options.output != output)
        usageError(std::string(outputName(options.output)) + " and " + outputName(output) +
                   " cannot be used together");
    options.output = output;
}

// The longest side of a picture, in pixels.
constexpr std::int32_t maxPictureSide = 10000;

std::string sizeText(PaintBoxSize size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::int32_t sizeComponent(std::string_view text)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    const std::int32_t value = textToInt(text);
    return value <= maxPictureSide ? value : 0;
}

// A file name: an empty one (an unset variable in a script) is a wrong call.
std::string fileName(int code, const char* argument)
{
    if (argument[0] == '\0')
        usageError(std::string("option '--") + nameOf(code) + "' needs a file name, not an empty text");
    return argument;
}

// The practice sound's noise (RMS, full scale 1), gain at its end, and sample rate.
constexpr NumberOption soundNoise{"noise", "", 0.0, 0.5, ""};
constexpr NumberOption soundGainAtEnd{"gain-drift", "", 0.05, 20.0, ""};
constexpr NumberOption soundRate{"sound-rate", "", 8000.0, 96000.0, "Hz"};

// A bound as people write it: 100000000, 0.001.
std::string boundText(double x)
{
    return x == std::floor(x) && std::fabs(x) < 1e15 ? std::to_string(static_cast<long long>(x)) : shortestText(x);
}

// A number of the option's, with a dot; the locale plays no part.
double decimalArgument(int code, const char* argument, const NumberOption& option)
{
    const auto value = numberOption(option, argument, false);
    if (!value)
        usageError(std::string("--") + nameOf(code) + " wants a number from " + boundText(option.low) + " to " +
                   boundText(option.high) + ", not \"" + visibleText(argument) + "\"");
    return *value;
}

std::uint64_t seedArgument(const char* argument)
{
    const auto value = seedOption(argument);
    if (!value)
        usageError("--seed wants a whole number from 0 to 18446744073709551615, not \"" + visibleText(argument) + "\"");
    return *value;
}

// COUNTS/MINUTES of a background measurement: "150/10".
BackgroundCount backgroundArgument(const char* argument)
{
    const auto background = backgroundOption(argument, false);
    if (!background)
        usageError("--background wants COUNTS/MINUTES, whole counts over a time above 0, as in 150/10, or counts "
                   "per minute, as in 15, not \"" +
                   visibleText(argument) + "\"");
    return *background;
}

// --supply PO:PB:BI: three rates of at least 0, not all 0.
SupplyRatio supplyArgument(const std::string& text)
{
    std::array<double, 3> rates{-1.0, -1.0, -1.0};
    std::size_t from = 0;
    bool ok = true;
    for (std::size_t k = 0; k < 3 && ok; ++k) {
        const std::size_t colon = k < 2 ? text.find(':', from) : text.size();
        if (colon == std::string::npos) {
            ok = false;
            break;
        }
        const std::string part = text.substr(from, colon - from);
        const auto r = std::from_chars(part.data(), part.data() + part.size(), rates[k]);
        ok = !part.empty() && r.ec == std::errc() && r.ptr == part.data() + part.size() && rates[k] >= 0.0 &&
             rates[k] <= 1e6;
        from = colon + 1;
    }
    if (!ok || rates[0] + rates[1] + rates[2] <= 0.0)
        usageError("--supply wants PO:PB:BI, three rates of at least 0 and not all 0, as in 1:0.6:0.45, not \"" +
                   visibleText(text) + "\"");
    return {rates[0], rates[1], rates[2]};
}

// Options that belong to --counts or --fit are wrong without them.
void checkCombinations(const Options& options, const std::vector<int>& seen)
{
    auto given = [&seen](int code) { return std::find(seen.begin(), seen.end(), code) != seen.end(); };
    for (int code : {optionPeakCpm, optionBackgroundCpm, optionSeed, optionSound})
        if (given(code) && !options.wantsCounts())
            usageError(std::string("--") + nameOf(code) + " goes with --counts");
    if (given(optionInterval) && !options.wantsCounts() && !options.wantsClicks() && !options.wantsFit())
        usageError("--interval goes with --counts, --clicks or a sound recording to --fit");
    for (int code : {optionClick, optionNoise, optionGainDrift, optionSoundRate})
        if (given(code) && options.soundFile.empty())
            usageError(std::string("--") + nameOf(code) + " goes with --sound");
    if (options.wantsClicks() && (options.wantsCounts() || options.wantsFit() || options.output != TextOutput::summary))
        usageError("--clicks writes its counts as CSV to standard output, and goes without --counts, --fit, --json "
                   "and --csv");
    if (given(optionLoadingEnded) && !options.wantsFit() && !options.wantsClicks())
        usageError("--loading-ended goes with --fit or --clicks");
    for (int code : {optionBackground, optionColumns, optionTimeUnit, optionSession, optionFitPng, optionFitSvg,
                     optionSample})
        if (given(code) && !options.wantsFit())
            usageError(std::string("--") + nameOf(code) + " goes with --fit");
    if (given(optionSupply) && !options.wantsCounts())
        usageError("--supply goes with --counts");
    for (int code : {optionLoad, optionDelay})
        if (given(code) && !options.wantsCounts() && !options.wantsFit())
            usageError(std::string("--") + nameOf(code) + " goes with --counts or --fit");
    if (options.wantsCounts() && options.wantsFit() && (given(optionLoad) || given(optionDelay)))
        usageError("--load and --delay go with --counts or --fit, not both at once");
    if (options.wantsCounts() && options.fitDelay)
        usageError("--delay fit goes with --fit; practice data want the delay in minutes");
    if (options.wantsCounts() && options.fitLoadMinutes && std::isinf(*options.fitLoadMinutes))
        usageError("--load saturated goes with --fit; practice data want the loading time in minutes");
    if (given(optionDeadTime) && !options.wantsCounts() && !options.wantsFit())
        usageError("--dead-time goes with --counts or --fit");
    if (options.wantsFit() && (options.output == TextOutput::csv || options.output == TextOutput::csvLocale))
        usageError("--fit prints its result as a summary or with --json, not as CSV");
    if (options.wantsFit() && options.samples)
        usageError("--samples does not go with --fit");
    if (options.wantsCounts() && options.practice.intervalSeconds <= options.practice.deadTimeSeconds)
        usageError("--dead-time must be shorter than --interval");
}

} // namespace

PaintBoxSize parseSize(const std::string& text)
{
    const std::string_view view(text);
    const auto separator = view.find('x');
    const PaintBoxSize size{sizeComponent(view.substr(0, separator)),
                            separator == std::string_view::npos ? 0 : sizeComponent(view.substr(separator + 1))};
    if (size.width < 1 || size.height < 1)
        usageError("--size wants two whole numbers from 1 to " + std::to_string(maxPictureSide) + ", as in " +
                   sizeText(Options{}.size) + ", not \"" + visibleText(text) + "\"");
    return size;
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    std::vector<int> seen;
    opterr = 0; // every message is our own, in one line
    optind = 1;
    int code;
    // A leading ':' reports a missing argument as ':' rather than '?'.
    while ((code = getopt_long(argc, argv, ":h", longOptions, nullptr)) != -1) {
        seen.push_back(code);
        switch (code) {
        case optionJson: chooseOutput(options, TextOutput::json); break;
        case optionCsv: chooseOutput(options, TextOutput::csv); break;
        case optionCsvLocale: chooseOutput(options, TextOutput::csvLocale); break;
        case optionSamples: options.samples = true; break;
        case optionPng: options.pngFile = fileName(code, optarg); break;
        case optionSvg: options.svgFile = fileName(code, optarg); break;
        case optionHalfLifePng: options.halfLifePngFile = fileName(code, optarg); break;
        case optionSize: options.size = parseSize(optarg); break;
        case optionMapCsv: options.mapCsvFile = fileName(code, optarg); break;
        case optionMapPng: options.mapPngFile = fileName(code, optarg); break;
        case optionMapSvg: options.mapSvgFile = fileName(code, optarg); break;
        case optionCounts: options.countsFile = fileName(code, optarg); break;
        case optionPeakCpm: options.practice.peakCpm = decimalArgument(code, optarg, schema::peak);
            break;
        case optionBackgroundCpm: options.practice.backgroundCpm =
                decimalArgument(code, optarg, schema::backgroundRate);
            break;
        case optionInterval:
            options.practice.intervalSeconds = decimalArgument(code, optarg, schema::interval);
            options.intervalGiven = true;
            break;
        case optionSound: options.soundFile = fileName(code, optarg); break;
        case optionClick:
            if (const auto shape = audio::clickShapeNamed(optarg))
                options.sound.shape = *shape;
            else
                usageError("--click wants tick, beep, long-beep or spike, not \"" + visibleText(optarg) + "\"");
            break;
        case optionNoise: options.sound.noiseLevel = decimalArgument(code, optarg, soundNoise); break;
        case optionGainDrift: options.sound.gainAtEnd = decimalArgument(code, optarg, soundGainAtEnd); break;
        case optionSoundRate:
            options.sound.sampleRate = static_cast<int>(decimalArgument(code, optarg, soundRate));
            if (options.sound.sampleRate != decimalArgument(code, optarg, soundRate))
                usageError("--sound-rate wants a whole number of samples per second, not \"" + visibleText(optarg) +
                           "\"");
            break;
        case optionClicks: options.clicksFile = fileName(code, optarg); break;
        case optionDeadTime: options.practice.deadTimeSeconds =
                decimalArgument(code, optarg, schema::deadTime);
            break;
        case optionSeed: options.practice.seed = seedArgument(optarg); break;
        case optionFit: options.fitFile = fileName(code, optarg); break;
        case optionLoad:
            options.fitLoadMinutes = std::string_view(optarg) == schema::saturatedWord
                                         ? unbounded
                                         : decimalArgument(code, optarg, schema::load);
            break;
        case optionDelay:
            if (std::string_view(optarg) == schema::fittedWord)
                options.fitDelay = true;
            else
                options.delayMinutes = decimalArgument(code, optarg, schema::delay);
            break;
        case optionSample:
            if (const auto all = sampleAllOption(optarg))
                options.sampleAll = *all;
            else
                usageError("--sample wants po218 or all, not \"" + visibleText(optarg) + "\"");
            break;
        case optionSupply: options.practice.supply = supplyArgument(optarg); break;
        case optionBackground: options.measuredBackground = backgroundArgument(optarg); break;
        case optionColumns: options.columns = optarg; break;
        case optionTimeUnit:
            options.timeUnitMinutes = timeUnitOption(optarg);
            if (!options.timeUnitMinutes)
                usageError("--time-unit wants s, min or h, not \"" + visibleText(optarg) + "\"");
            break;
        case optionSession:
            options.session = sessionOption(optarg);
            if (!options.session)
                usageError("--session wants the number of a session, 1 or more, not \"" + visibleText(optarg) + "\"");
            break;
        case optionLoadingEnded: options.loadingEnded = optarg; break;
        case optionFitPng: options.fitPngFile = fileName(code, optarg); break;
        case optionFitSvg: options.fitSvgFile = fileName(code, optarg); break;
        case optionVersion: options.version = true; break;
        case 'h': options.help = true; break;
        case ':': usageError(std::string("option '--") + nameOf(optopt) + "' needs an argument");
        default: {
            // A short option is named by optopt; a long one only by its argument.
            std::string given = optopt != 0 ? std::string("-") + static_cast<char>(optopt) : argv[optind - 1];
            given = given.substr(0, given.find('='));
            const bool negativeNumber = given.size() >= 2 && given[0] == '-' && given[1] >= '0' && given[1] <= '9';
            usageError("unknown or ambiguous option '" + visibleText(given) + "'" +
                       (negativeNumber ? " (put -- before texts that begin with a minus)" : ""));
        }
        }
    }
    if (options.help || options.version)
        return options;
    for (int i = optind; i < argc; ++i)
        options.texts.emplace_back(argv[i]);
    if (!options.texts.empty() && options.texts.size() != 3)
        usageError("expected LOAD TOTAL POINT, got " + std::to_string(options.texts.size()) +
                   (options.texts.size() == 1 ? " text" : " texts"));
    if (options.samples && options.output != TextOutput::json)
        usageError("--samples goes with --json");
    checkCombinations(options, seen);
    return options;
}

const std::string& usageText()
{
    const SyntheticCountsSettings practice;
    const auto& defaults = RunParameters::defaultTexts;
    static const std::string text =
        "usage: velkora-sim [--json [--samples] | --csv | --csv-locale] [--png FILE] [--svg FILE]\n"
        "                   [--halflife-png FILE] [--map-csv FILE] [--map-png FILE] [--map-svg FILE]\n"
        "                   [--size WIDTHxHEIGHT] [--] [LOAD TOTAL POINT]\n"
        "       velkora-sim --counts FILE [--peak-cpm N] [--background-cpm N] [--interval SECONDS]\n"
        "                   [--dead-time SECONDS] [--seed N] [--load MINUTES] [--delay MINUTES]\n"
        "                   [--supply PO:PB:BI] [--sound FILE [--click SHAPE] [--noise RMS]\n"
        "                   [--gain-drift FACTOR] [--sound-rate HZ]] [LOAD TOTAL POINT]\n"
        "       velkora-sim --clicks SOUND [--interval SECONDS] [--loading-ended TIME]\n"
        "       velkora-sim --fit FILE [--json] [--load MINUTES|saturated] [--delay MINUTES|fit]\n"
        "                   [--sample po218|all] [--background COUNTS/MINUTES]\n"
        "                   [--dead-time SECONDS] [--columns LIST] [--time-unit s|min|h]\n"
        "                   [--loading-ended TIMESTAMP|HH:MM|TIME] [--session N]\n"
        "                   [--interval SECONDS]\n"
        "                   [--fit-png FILE] [--fit-svg FILE] [LOAD TOTAL POINT]\n"
        "       velkora-sim -h | --help | --version\n"
        "\n"
        "One run of the decay chain Po-218 -> Pb-214 -> Bi-214 without a window.\n"
        "\n"
        "  LOAD TOTAL POINT    loading time, observation time after loading and time\n"
        "                      point in minutes, limited as the window limits them\n"
        "                      (defaults " + std::string(defaults[0]) + " " + std::string(defaults[1]) + " " +
        std::string(defaults[2]) + "); put -- before texts with a minus\n"
        "  --json              the run's values as JSON\n"
        "  --samples           with --json: every per-second beta sample too\n"
        "  --csv               one row per second after loading, comma and dot\n"
        "  --csv-locale        the same with the decimal separator of the regional\n"
        "                      settings; where that is a comma, fields are split by ;\n"
        "  --png FILE          the chart as the window draws it, as PNG\n"
        "  --svg FILE          the same chart as SVG\n"
        "  --halflife-png FILE the apparent half-life over the time after loading\n"
        "  --map-csv FILE      the half-life map: for every loading time from " +
        std::to_string(HalfLifeMap::firstLoadMinutes) + " to " + std::to_string(HalfLifeMap::lastLoadMinutes) + "\n"
        "                      minutes and every minute after loading, the apparent\n"
        "                      half-life and the normalised rate, at TOTAL (default\n"
        "                      " + std::to_string(HalfLifeMap::defaultTotalMinutes) + "); LOAD and POINT are not used\n"
        "  --map-png FILE      the half-life map as a picture, PNG\n"
        "  --map-svg FILE      the same picture as SVG\n"
        "  --size WxH          the paint box size of the pictures (default " + sizeText(Options{}.size) + ",\n"
        "                      at most " + std::to_string(maxPictureSide) + " in either direction)\n"
        "\n"
        "Synthetic counts of LOAD and TOTAL, as a Geiger counter records them:\n"
        "  --counts FILE       a CSV of start_minutes,end_minutes,counts after loading\n"
        "  --peak-cpm N        the sample's count rate at its peak (default " + boundText(practice.peakCpm) + ")\n"
        "  --background-cpm N  the background in counts per minute (default " + boundText(practice.backgroundCpm) + ")\n"
        "  --interval SECONDS  the counting interval (default " + boundText(practice.intervalSeconds) + ")\n"
        "  --dead-time SECONDS the tube's dead time, non-paralysable (default " + boundText(practice.deadTimeSeconds) +
        ")\n"
        "  --seed N            the seed of the counts (default " + std::to_string(practice.seed) + ")\n"
        "  --load MINUTES      a loading time beyond the window's, up to " +
        boundText(FitLoadRange::maxMinutes) + "\n"
        "  --delay MINUTES     minutes from the end of loading to the start of counting\n"
        "                      (default 0, at most " + boundText(schema::delay.high) + ")\n"
        "  --supply PO:PB:BI   the ratio of the supplies of Po-218, Pb-214 and Bi-214\n"
        "                      while loading (default 1:0:0; a filter: about 1:0.6:0.45)\n"
        "  --sound FILE        the same counts' clicks as a WAV recording, the clicks\n"
        "                      at random times within their intervals\n"
        "  --click SHAPE       tick (a loudspeaker's, default), beep (a piezo's 5 ms),\n"
        "                      long-beep (40 ms) or spike (an earphone output)\n"
        "  --noise RMS         the room's noise, full scale 1 (default " + boundText(audio::ClickSoundSettings{}.noiseLevel) + ")\n"
        "  --gain-drift FACTOR the gain at the end of the recording, from 1 at its start\n"
        "  --sound-rate HZ     samples per second (default " + std::to_string(audio::ClickSoundSettings{}.sampleRate) + ")\n"
        "\n"
        "The clicks of a counter in a sound recording (WAV, FLAC, Ogg, AIFF):\n"
        "  --clicks SOUND      counted in intervals, written to standard output as the\n"
        "                      CSV of --counts with the live time of each interval\n"
        "  --interval SECONDS  the counting interval (default 60)\n"
        "  --loading-ended TIME  when loading ended, as a time into the recording\n"
        "                      (90, 1:30 or 1:02:03; default its start)\n"
        "\n"
        "The chain fitted to measured counts (a table with a header, a logger's file,\n"
        "a recording whose clicks are counted as by --clicks; - for stdin):\n"
        "  --fit FILE          loading time, peak rate and background with 68 %\n"
        "                      intervals, the half-life at POINT, the goodness of fit\n"
        "  --load MINUTES      the loading time, when it is known (" + boundText(FitLoadRange::minMinutes) + " to " +
        boundText(FitLoadRange::maxMinutes) + ",\n"
        "                      or saturated)\n"
        "  --delay MINUTES|fit minutes from the end of loading to the start of counting\n"
        "                      (default 0), or fit: fitted from " + boundText(FitDelayRange::minMinutes) + " to " +
        boundText(FitDelayRange::maxMinutes) + "\n"
        "  --sample po218|all  the model to lead with: a loading of Po-218 alone\n"
        "                      (default), or all three members, as a filter collects\n"
        "                      them; both are fitted and compared\n"
        "  --background C/MIN  a background measurement: C counts in MIN minutes, or C\n"
        "                      alone: C counts per minute, weighed as one minute's\n"
        "  --columns LIST      TIME,COUNTS or START,END,COUNTS: header names or numbers\n"
        "  --time-unit UNIT    s, min or h: the unit of numeric times, in place of the header's\n"
        "  --loading-ended TIMESTAMP|HH:MM  the end of loading, for timestamps or clock times;\n"
        "                      for a sound recording, a time into it (1:30)\n"
        "  --interval SECONDS  for a sound recording or a column of counts without a\n"
        "                      header, the counting interval (default 60)\n"
        "  --session N         which session of a logger's file to fit, where its\n"
        "                      times jump back or pause (the message lists them)\n"
        "  --fit-png FILE      the counts, the fitted chain and the residuals, as PNG\n"
        "  --fit-svg FILE      the same picture as SVG\n"
        "  -h, --help          this help\n"
        "      --version       the version\n"
        "\n"
        "Exit status: 0 on success, 1 when an output cannot be written or the run\n"
        "fails, 2 for a wrong call, a text that is not a whole number, or a\n"
        "measurement that cannot be read or fitted.\n";
    return text;
}

} // namespace velkora::sim
