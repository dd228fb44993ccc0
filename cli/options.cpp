#include "cli/options.h"

#include "cli/failure.h"
#include "runtime/conversions.h"

#include <getopt.h>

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

std::int32_t sizeComponent(std::string_view text)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    const std::int32_t value = textToInt(text);
    return value <= 10000 ? value : 0;
}

} // namespace

PaintBoxSize parseSize(const std::string& text)
{
    const std::string_view view(text);
    const auto separator = view.find('x');
    const PaintBoxSize size{sizeComponent(view.substr(0, separator)),
                            separator == std::string_view::npos ? 0 : sizeComponent(view.substr(separator + 1))};
    if (size.width < 1 || size.height < 1)
        usageError("--size wants two whole numbers from 1 to 10000, as in 1000x600, not \"" + visibleText(text) +
                   "\"");
    return size;
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    opterr = 0; // every message is our own, in one line
    optind = 1;
    int code;
    // A leading ':' reports a missing argument as ':' rather than '?'.
    while ((code = getopt_long(argc, argv, ":h", longOptions, nullptr)) != -1) {
        switch (code) {
        case optionJson: chooseOutput(options, TextOutput::json); break;
        case optionCsv: chooseOutput(options, TextOutput::csv); break;
        case optionCsvLocale: chooseOutput(options, TextOutput::csvLocale); break;
        case optionSamples: options.samples = true; break;
        case optionPng: options.pngFile = optarg; break;
        case optionSvg: options.svgFile = optarg; break;
        case optionHalfLifePng: options.halfLifePngFile = optarg; break;
        case optionSize: options.size = parseSize(optarg); break;
        case optionMapCsv: options.mapCsvFile = optarg; break;
        case optionMapPng: options.mapPngFile = optarg; break;
        case optionMapSvg: options.mapSvgFile = optarg; break;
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
    return options;
}

const char* usageText()
{
    return "usage: velkora-sim [--json [--samples] | --csv | --csv-locale] [--png FILE] [--svg FILE]\n"
           "                   [--halflife-png FILE] [--map-csv FILE] [--map-png FILE] [--map-svg FILE]\n"
           "                   [--size WIDTHxHEIGHT] [--] [LOAD TOTAL POINT]\n"
           "       velkora-sim -h | --help | --version\n"
           "\n"
           "One run of the decay chain Po-218 -> Pb-214 -> Bi-214 without a window.\n"
           "\n"
           "  LOAD TOTAL POINT    loading time, observation time after loading and time\n"
           "                      point in minutes, limited as the window limits them\n"
           "                      (defaults 15 45 30); put -- before texts with a minus\n"
           "  --json              the run's values as JSON\n"
           "  --samples           with --json: every per-second beta sample too\n"
           "  --csv               one row per second after loading, comma and dot\n"
           "  --csv-locale        the same with the decimal separator of the regional\n"
           "                      settings; where that is a comma, fields are split by ;\n"
           "  --png FILE          the chart as the window draws it, as PNG\n"
           "  --svg FILE          the same chart as SVG\n"
           "  --halflife-png FILE the apparent half-life over the time after loading\n"
           "  --map-csv FILE      the half-life map: for every loading time from 1 to 45\n"
           "                      minutes and every minute after loading, the apparent\n"
           "                      half-life and the normalised rate, at TOTAL (default\n"
           "                      180); LOAD and POINT are not used\n"
           "  --map-png FILE      the half-life map as a picture, PNG\n"
           "  --map-svg FILE      the same picture as SVG\n"
           "  --size WxH          the paint box size of the pictures (default 1000x600,\n"
           "                      at most 10000 in either direction)\n"
           "  -h, --help          this help\n"
           "      --version       the version\n"
           "\n"
           "Exit status: 0 on success, 1 when an output cannot be written or the run\n"
           "fails, 2 for a wrong call or a text that is not a whole number.\n";
}

} // namespace velkora::sim
