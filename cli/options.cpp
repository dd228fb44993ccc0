/*
 * Turns the command line into an Options value, or throws Failure with a one-line cause.
 * parseOptions walks the arguments with getopt_long, and helpers convert and check most values as
 * they come, so a bad value stops the parse at once. The codes met are collected in a list,
 * because many fields hold a usable default and cannot show whether their option was given. Rules
 * between options run only after the loop, so the order of options on the command line does not
 * matter to them. The usage text is filled from the same defaults and limits that the parser uses.
 */
#include "cli/options.h"

#include "fit/fit_options.h"
#include "measurement/column_vocabulary.h"
#include "cli/failure.h"
#include "model/halflife_map.h"
#include "runtime/decimal_text.h"
#include "runtime/integer_text.h"
#include "runtime/visible_text.h"
#include "texts/sim_texts.h"

#include <getopt.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

namespace velkora::sim {

namespace {

// The codes start at 256, above any character, so none can collide with 'h', ':' or '?', which
// getopt_long returns from the same call.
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

// With a null flag pointer getopt_long returns the last field of the matching row, which is also
// the key nameOf searches by. A new option needs a code, a row here and a case in parseOptions.
// The row of zeros marks the end for getopt_long and has to stay last.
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

// Searches the option table backwards, from code to name, so messages use the spelling the parser
// accepts. The closing row has a null name and is passed over; a code without a row gives "?".
const char* nameOf(int code)
{
    for (const option& o : longOptions)
        if (o.name && o.val == code)
            return o.name;
    return "?";
}

// "--seed": an option as the user types it.
std::string optionText(int code)
{
    return std::string("--") + nameOf(code);
}

// Being noreturn, it lets callers dereference an optional right after their check and lets switch
// cases end without a break.
[[noreturn]] void usageError(const std::string& cause)
{
    throw Failure{cause, exitUsage};
}

// The summary is the default and has no option, so it gives an empty text; chooseOutput does not
// ask for it, as it reports a first output only when that is not the summary.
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

// Repeating the same output is accepted, but a second, different one is refused: --json --json
// passes, --json --csv fails and names both.
void chooseOutput(Options& options, TextOutput output)
{
    if (options.output != TextOutput::summary && options.output != output)
        usageError(say(SimText::simOptionsTogether, {{"first", outputName(options.output)}, {"second", outputName(output)}}));
    options.output = output;
}

// The longest side of a picture, in pixels.
constexpr std::int32_t maxPictureSide = 10000;

std::string sizeText(PaintBoxSize size)
{
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Returns 0 for anything unusable, which parseSize then refuses as a side below 1. Only digits
// pass, so signs and spaces fail, and at most five of them keep the value far inside 32 bits
// before the limit is applied: "10000" gives 10000, "10001" gives 0.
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
        usageError(say(SimText::simNeedsFileName, {{"option", nameOf(code)}}));
    return argument;
}

// The practice sound's noise (RMS, full scale 1), gain at its end, and sample rate.
constexpr NumberOption soundNoise{"noise", "", 0.0, 0.5, ""};
// A factor, so its lower bound is above 0; 1 lies within the range and means no change.
constexpr NumberOption soundGainAtEnd{"gain-drift", "", 0.05, 20.0, ""};
constexpr NumberOption soundRate{"sound-rate", "", 8000.0, 96000.0, "Hz"};

// A bound as people write it: 100000000, 0.001.
std::string boundText(double x)
{
    // Whole values are printed through an integer, so 8000.0 reads "8000" without a fraction or an
    // exponent. The 1e15 limit keeps the cast within long long and sends infinity to shortestText,
    // as it does large values.
    return x == std::floor(x) && std::fabs(x) < 1e15 ? std::to_string(static_cast<long long>(x)) : shortestText(x);
}

// A number of the option's, with a dot; the locale plays no part.
double decimalArgument(int code, const char* argument, const NumberOption& option)
{
    const auto value = numberOption(option, argument, false);
    if (!value)
        usageError(say(SimText::simNumberWanted, {{"option", nameOf(code)},
                                                  {"low", boundText(option.low)},
                                                  {"high", boundText(option.high)},
                                                  {"given", visibleText(argument)}}));
    return *value;
}

std::uint64_t seedArgument(const char* argument)
{
    const auto value = seedOption(argument);
    if (!value)
        usageError(say(SimText::simSeedWanted, {{"given", visibleText(argument)}}));
    return *value;
}

// COUNTS/MINUTES of a background measurement: "150/10".
BackgroundCount backgroundArgument(const char* argument)
{
    const auto background = backgroundOption(argument, false);
    if (!background)
        usageError(say(SimText::simBackgroundWanted, {{"given", visibleText(argument)}}));
    return *background;
}

// --supply PO:PB:BI: three rates of at least 0, not all 0.
SupplyRatio supplyArgument(const std::string& text)
{
    // The -1 marks a rate not yet read; from_chars leaves its target untouched when it finds no
    // number.
    std::array<double, 3> rates{-1.0, -1.0, -1.0};
    std::size_t from = 0;
    bool ok = true;
    for (std::size_t k = 0; k < 3 && ok; ++k) {
        // The first two parts must end at a colon, while the third takes the rest of the text.
        // "1:2:3:4" therefore has "3:4" as its last part, which the full-length test below
        // refuses.
        const std::size_t colon = k < 2 ? text.find(':', from) : text.size();
        if (colon == std::string::npos) {
            ok = false;
            break;
        }
        const std::string part = text.substr(from, colon - from);
        const auto r = std::from_chars(part.data(), part.data() + part.size(), rates[k]);
        // from_chars stops at the first character it cannot use, so its end pointer must reach the
        // end of the part, or "2x" would count as 2. It also accepts "nan" and "inf"; the
        // comparison with 0 is false for the first, and the upper bound stops the second.
        ok = !part.empty() && r.ec == std::errc() && r.ptr == part.data() + part.size() && rates[k] >= 0.0 &&
             rates[k] <= 1e6;
        from = colon + 1;
    }
    // A failed part is caught before the sum matters. The sum then refuses "0:0:0", while "1:0:0"
    // passes.
    if (!ok || rates[0] + rates[1] + rates[2] <= 0.0)
        usageError(say(SimText::simSupplyWanted, {{"given", visibleText(text)}}));
    return {rates[0], rates[1], rates[2]};
}

// Options that belong to --counts or --fit are wrong without them.
void checkCombinations(const Options& options, const std::vector<int>& seen)
{
    // Looks at the codes that were typed, not at the values in Options, since a seed typed by the
    // user may equal the default one. The rules run from top to bottom and the first one broken
    // gives the message, so some later rules rely on earlier ones having passed.
    auto given = [&seen](int code) { return std::find(seen.begin(), seen.end(), code) != seen.end(); };
    for (int code : {optionPeakCpm, optionBackgroundCpm, optionSeed, optionSound})
        if (given(code) && !options.wantsCounts())
            usageError(say(SimText::simGoesWithCounts, {{"option", optionText(code)}}));
    // The interval serves the practice counts, the counting of clicks and the fit, so any one of
    // the three is enough.
    if (given(optionInterval) && !options.wantsCounts() && !options.wantsClicks() && !options.wantsFit())
        usageError(say(SimText::simIntervalGoesWith));
    // --sound itself needs --counts by the rule above, so these four in effect need both options.
    for (int code : {optionClick, optionNoise, optionGainDrift, optionSoundRate})
        if (given(code) && options.soundFile.empty())
            usageError(say(SimText::simGoesWithSound, {{"option", optionText(code)}}));
    // Counting clicks excludes the practice counts, the fit and each text output other than the
    // default summary.
    if (options.wantsClicks() && (options.wantsCounts() || options.wantsFit() || options.output != TextOutput::summary))
        usageError(say(SimText::simClicksAlone));
    if (given(optionLoadingEnded) && !options.wantsFit() && !options.wantsClicks())
        usageError(say(SimText::simLoadingEndedGoesWith));
    for (int code : {optionBackground, optionColumns, optionTimeUnit, optionSession, optionFitPng, optionFitSvg,
                     optionSample})
        if (given(code) && !options.wantsFit())
            usageError(say(SimText::simGoesWithFit, {{"option", optionText(code)}}));
    if (given(optionSupply) && !options.wantsCounts())
        usageError(say(SimText::simGoesWithCounts, {{"option", optionText(optionSupply)}}));
    for (int code : {optionLoad, optionDelay})
        if (given(code) && !options.wantsCounts() && !options.wantsFit())
            usageError(say(SimText::simGoesWithCountsOrFit, {{"option", optionText(code)}}));
    // Options holds one loading time and one delay, shared by the practice data and the fit. With
    // both asked for, a single value could not say which of them it belongs to, so it is refused.
    if (options.wantsCounts() && options.wantsFit() && (given(optionLoad) || given(optionDelay)))
        usageError(say(SimText::simLoadAndDelayNotBoth));
    // Only a fit can find a delay; practice data needs a number. A call with both --counts and
    // --fit has already failed above if it gave --delay.
    if (options.wantsCounts() && options.fitDelay)
        usageError(say(SimText::simDelayFitWithFit));
    // The word for saturation is stored as infinity, which practice counts cannot take as a
    // loading time.
    if (options.wantsCounts() && options.fitLoadMinutes && std::isinf(*options.fitLoadMinutes))
        usageError(say(SimText::simSaturatedWithFit));
    if (given(optionDeadTime) && !options.wantsCounts() && !options.wantsFit())
        usageError(say(SimText::simGoesWithCountsOrFit, {{"option", optionText(optionDeadTime)}}));
    // A fit leaves the summary and JSON as text outputs.
    if (options.wantsFit() && (options.output == TextOutput::csv || options.output == TextOutput::csvLocale))
        usageError(say(SimText::simFitNoCsv));
    if (options.wantsFit() && options.samples)
        usageError(say(SimText::simSamplesNotWithFit));
    // Compares the final values, so it also holds when only one of the two was typed and the other
    // is a default. Equal values are refused as well.
    if (options.wantsCounts() && options.practice.intervalSeconds <= options.practice.deadTimeSeconds)
        usageError(say(SimText::simDeadTimeShorter));
}

} // namespace

// Splits at the first 'x': "800x600" gives 800 and 600. Without an 'x' the height becomes 0, and
// in "800x600x2" the second part is "600x2", which is not all digits and also becomes 0, so both
// texts are refused. The example in the message is the default size.
PaintBoxSize parseSize(const std::string& text)
{
    const std::string_view view(text);
    const auto separator = view.find('x');
    const PaintBoxSize size{sizeComponent(view.substr(0, separator)),
                            separator == std::string_view::npos ? 0 : sizeComponent(view.substr(separator + 1))};
    if (size.width < 1 || size.height < 1)
        usageError(say(SimText::simSizeWanted, {{"most", std::to_string(maxPictureSide)},
                                                {"example", sizeText(Options{}.size)},
                                                {"given", visibleText(text)}}));
    return size;
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    std::vector<int> seen;
    opterr = 0; // every message is our own, in one line
    // getopt_long keeps its position in this global, so it is set back for a parse that is not the
    // first in the process.
    optind = 1;
    int code;
    // A leading ':' reports a missing argument as ':' rather than '?'.
    while ((code = getopt_long(argc, argv, ":h", longOptions, nullptr)) != -1) {
        // Noted before the value is handled; checkCombinations later asks this list which options
        // were given.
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
            // The value alone cannot tell a typed interval from the default.
            options.intervalGiven = true;
            break;
        case optionSound: options.soundFile = fileName(code, optarg); break;
        case optionClick:
            if (const auto shape = audio::clickShapeNamed(optarg))
                options.sound.shape = *shape;
            else
                usageError(say(SimText::simClickWanted, {{"given", visibleText(optarg)}}));
            break;
        case optionNoise: options.sound.noiseLevel = decimalArgument(code, optarg, soundNoise); break;
        case optionGainDrift: options.sound.gainAtEnd = decimalArgument(code, optarg, soundGainAtEnd); break;
        case optionSoundRate:
            options.sound.sampleRate = static_cast<int>(decimalArgument(code, optarg, soundRate));
            // The cast drops a fraction, so the number is read again and compared with the whole
            // one: 44100.5 became 44100 and is refused instead of being shortened silently.
            if (options.sound.sampleRate != decimalArgument(code, optarg, soundRate))
                usageError(say(SimText::simSoundRateWanted, {{"given", visibleText(optarg)}}));
            break;
        case optionClicks: options.clicksFile = fileName(code, optarg); break;
        case optionDeadTime: options.practice.deadTimeSeconds =
                decimalArgument(code, optarg, schema::deadTime);
            break;
        case optionSeed: options.practice.seed = seedArgument(optarg); break;
        case optionFit: options.fitFile = fileName(code, optarg); break;
        case optionLoad:
            // The word is tested first, since it would fail as a number. The infinity stored for
            // it lies outside the numeric range of the option, and checkCombinations recognises it
            // by that.
            options.fitLoadMinutes = std::string_view(optarg) == schema::saturatedWord
                                         ? unbounded
                                         : decimalArgument(code, optarg, schema::load);
            break;
        case optionDelay:
            // Either a word asking the fit to find the delay, or a number of minutes; the two go
            // to separate fields.
            if (std::string_view(optarg) == schema::fittedWord)
                options.fitDelay = true;
            else
                options.delayMinutes = decimalArgument(code, optarg, schema::delay);
            break;
        case optionSample:
            if (const auto all = sampleAllOption(optarg))
                options.sampleAll = *all;
            else
                usageError(say(SimText::simSampleWanted, {{"given", visibleText(optarg)}}));
            break;
        case optionSupply: options.practice.supply = supplyArgument(optarg); break;
        case optionBackground: options.measuredBackground = backgroundArgument(optarg); break;
        // Stored as typed, without a check during this parse; the same goes for the end of loading
        // below.
        case optionColumns: options.columns = optarg; break;
        case optionTimeUnit:
            // The optional goes straight into Options, and an empty one ends the parse, so after a
            // successful parse an empty field means that the option was not given.
            options.timeUnitMinutes = timeUnitOption(optarg);
            if (!options.timeUnitMinutes)
                usageError(say(SimText::simTimeUnitWanted, {{"given", visibleText(optarg)}}));
            break;
        case optionSession:
            options.session = sessionOption(optarg);
            if (!options.session)
                usageError(say(SimText::simSessionWanted, {{"given", visibleText(optarg)}}));
            break;
        case optionLoadingEnded: options.loadingEnded = optarg; break;
        case optionFitPng: options.fitPngFile = fileName(code, optarg); break;
        case optionFitSvg: options.fitSvgFile = fileName(code, optarg); break;
        case optionVersion: options.version = true; break;
        case 'h': options.help = true; break;
        // For a missing argument getopt_long leaves the code of the option in optopt, which nameOf
        // turns back into its name.
        case ':': usageError(say(SimText::simNeedsArgument, {{"option", nameOf(optopt)}}));
        default: {
            // A short option is named by optopt; a long one only by its argument.
            std::string given = optopt != 0 ? std::string("-") + static_cast<char>(optopt) : argv[optind - 1];
            // Drops an attached value, so "--colour=red" is reported as "--colour".
            given = given.substr(0, given.find('='));
            // A negative number among the three texts, such as -5, looks like a short option to
            // getopt_long and ends up here; it gets a message of its own instead of one about an
            // unknown option.
            const bool negativeNumber = given.size() >= 2 && given[0] == '-' && given[1] >= '0' && given[1] <= '9';
            usageError(say(negativeNumber ? SimText::simUnknownNegative : SimText::simUnknownOption,
                           {{"given", visibleText(given)}}));
        }
        }
    }
    // Help and version skip the checks on texts and combinations. The loop has run to its end by
    // then, so a wrong value elsewhere still fails: "--help --size 5" is an error.
    if (options.help || options.version)
        return options;
    // By default getopt_long moves arguments that are not options behind the options, so the texts
    // may stand anywhere on the command line and are found from optind on, in their own order.
    for (int i = optind; i < argc; ++i)
        options.texts.emplace_back(argv[i]);
    // Either none, which keeps the defaults, or all three; a partial set is refused, since the
    // texts are told apart only by position.
    if (!options.texts.empty() && options.texts.size() != 3)
        usageError(say(SimText::simTextsWanted, options.texts.size()));
    // Tested after the loop, so --samples may come before --json.
    if (options.samples && options.output != TextOutput::json)
        usageError(say(SimText::simSamplesGoWithJson));
    checkCombinations(options, seen);
    return options;
}

// Fills the placeholders of the usage text from default-constructed settings and the range
// constants, so a changed default or limit shows up in the help without editing the text. A
// placeholder added to the text needs its entry in this list.
std::string usageText()
{
    const SyntheticCountsSettings practice;
    const auto& defaults = RunParameters::defaultTexts;
    const audio::ClickSoundSettings sound;
    return say(SimText::simUsage, {{"load", defaults[0]},
                                   {"total", defaults[1]},
                                   {"point", defaults[2]},
                                   {"firstLoad", std::to_string(HalfLifeMap::firstLoadMinutes)},
                                   {"lastLoad", std::to_string(HalfLifeMap::lastLoadMinutes)},
                                   {"mapTotal", std::to_string(HalfLifeMap::defaultTotalMinutes)},
                                   {"size", sizeText(Options{}.size)},
                                   {"maxSide", std::to_string(maxPictureSide)},
                                   {"peak", boundText(practice.peakCpm)},
                                   {"background", boundText(practice.backgroundCpm)},
                                   {"interval", boundText(practice.intervalSeconds)},
                                   {"deadTime", boundText(practice.deadTimeSeconds)},
                                   {"seed", std::to_string(practice.seed)},
                                   {"maxLoad", boundText(FitLoadRange::maxMinutes)},
                                   {"maxDelay", boundText(schema::delay.high)},
                                   {"noise", boundText(sound.noiseLevel)},
                                   {"soundRate", std::to_string(sound.sampleRate)},
                                   {"minLoad", boundText(FitLoadRange::minMinutes)},
                                   {"minDelay", boundText(FitDelayRange::minMinutes)},
                                   {"maxDelayFit", boundText(FitDelayRange::maxMinutes)}}) +
           "\n";
}

} // namespace velkora::sim
