// velkora-sim: one run of the decay chain without a window, for worksheets and scripts.

#include "cli/failure.h"
#include "cli/map_outputs.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/parameters.h"
#include "cli/pictures.h"
#include "cli/text_outputs.h"
#include "model/decay_run.h"
#include "runtime/conversions.h"
#include "runtime/errors.h"
#include "runtime/floating_point.h"

#include <cstdio>
#include <future>
#include <optional>
#include <string>

#ifndef VELKORA_VERSION
#define VELKORA_VERSION "unknown"
#endif

namespace {

using namespace velkora;
using namespace velkora::sim;

void complain(const std::string& message)
{
    std::fprintf(stderr, "velkora-sim: %s\n", message.c_str());
}

int run(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    if (options.help) {
        writeStandardOutput(usageText());
        return 0;
    }
    if (options.version) {
        writeStandardOutput("velkora-sim " VELKORA_VERSION "\n");
        return 0;
    }

    const LimitedRun limited = limitedParameters(options.texts);
    for (const std::string& notice : limited.notices)
        complain(notice);
    const RunParameters& parameters = limited.parameters;

    if (options.wantsMap()) {
        // TOTAL as the window limits it; 180 minutes where no texts are given.
        const HalfLifeMap map = computeMap(options.texts.empty() ? RunParameters::maxTotalMinutes
                                                                 : parameters.totalMinutes);
        if (!options.mapCsvFile.empty())
            writeFile(options.mapCsvFile, mapCsvText(map));
        if (!options.mapSvgFile.empty())
            writeFile(options.mapSvgFile, svgPicture(options.size, mapDrawing(options.size, map)));
        if (!options.mapPngFile.empty())
            writeFile(options.mapPngFile, pngPicture(options.size, mapDrawing(options.size, map)));
    }
    if (!options.wantsRun())
        return 0;

    // The exact solution beside the integration, on a core of its own.
    const bool exactNeeded = options.output != TextOutput::summary;
    std::future<ExactCounts> exact;
    if (exactNeeded)
        exact = std::async(std::launch::async, [&parameters] { return ExactCounts(parameters); });
    static DecayRun decayRun; // 160 kB of samples: not on the stack
    decayRun.simulateDecay(parameters);
    decayRun.estimateHalfLife();
    const std::optional<ExactCounts> exactCounts =
        exactNeeded ? std::optional<ExactCounts>(exact.get()) : std::nullopt;

    if (!options.svgFile.empty())
        writeFile(options.svgFile, svgPicture(options.size, chartDrawing(options.size, parameters, decayRun)));
    if (!options.pngFile.empty())
        writeFile(options.pngFile, pngPicture(options.size, chartDrawing(options.size, parameters, decayRun)));
    if (!options.halfLifePngFile.empty())
        writeFile(options.halfLifePngFile,
                  pngPicture(options.size, halfLifeDrawing(options.size, parameters, decayRun)));

    switch (options.output) {
    case TextOutput::summary: writeStandardOutput(summaryText(parameters, decayRun)); break;
    case TextOutput::json: writeStandardOutput(jsonText(parameters, decayRun, options.samples, *exactCounts)); break;
    case TextOutput::csv: writeStandardOutput(csvText(parameters, decayRun, machineCsv, *exactCounts)); break;
    case TextOutput::csvLocale:
        writeStandardOutput(csvText(parameters, decayRun, localeCsv(decimalSeparator()), *exactCounts));
        break;
    }
    return 0;
}

// A wrong call: its cause, and where to look.
int usageFailure(const std::string& cause)
{
    complain(cause);
    std::fputs("Try 'velkora-sim --help'.\n", stderr);
    return exitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    setFloatingPointEnvironment();
    decimalSeparator();
    int status;
    try {
        status = run(argc, argv);
        finishStandardOutput();
    } catch (const Failure& failure) {
        if (failure.exitCode == exitUsage)
            return usageFailure(failure.message);
        complain(failure.message);
        return failure.exitCode;
    } catch (const EConvertError& error) { // LOAD, TOTAL or POINT is not a whole number
        return usageFailure(visibleText(error.message()));
    } catch (const Error& error) {
        complain(visibleText(error.message()));
        return exitFailure;
    }
    return status;
}
