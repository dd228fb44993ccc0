// velkora-sim: one run of the decay chain without a window, for worksheets and scripts.

#include "report/fit_report.h"
#include "chart/fit_report_plot.h"
#include "cli/failure.h"
#include "cli/map_outputs.h"
#include "cli/measurement_outputs.h"
#include "cli/options.h"
#include "cli/output_file.h"
#include "cli/parameters.h"
#include "cli/pictures.h"
#include "cli/sound_input.h"
#include "audio/click_sound.h"
#include "audio/sound_track.h"
#include "cli/text_outputs.h"
#include "model/decay_run.h"
#include "runtime/errors.h"
#include "runtime/floating_point.h"
#include "runtime/locale_separator.h"
#include "runtime/visible_text.h"
#include "texts/texts.h"
#include "texts/sim_texts.h"

#include <cstdio>
#include <future>
#include <optional>
#include <string>

#ifndef VELKORA_VERSION
// Has to be a string literal, since --version joins it to its neighbours at compile time.
#define VELKORA_VERSION "unknown"
#endif

namespace {

using namespace velkora;
using namespace velkora::sim;

// Goes to standard error, so that notices never mix with the JSON, CSV or summary on standard
// output.
void complain(const std::string& message)
{
    std::fprintf(stderr, "velkora-sim: %s\n", message.c_str());
}

// Starts from the practice options and replaces the times: the loading time given for the fit goes
// before the run's own, and the total time is the one already limited.
SyntheticCountsSettings syntheticSettings(const Options& options, const RunParameters& parameters)
{
    SyntheticCountsSettings s = options.practice;
    s.loadMinutes = options.fitLoadMinutes.value_or(parameters.loadMinutes);
    s.totalMinutes = parameters.totalMinutes;
    s.delayMinutes = options.delayMinutes;
    return s;
}

// A sound recording's clicks, counted as --clicks and --fit count them.
audio::ClickCounts soundCounts(const Options& options, const std::string& path, std::string* description = nullptr)
{
    // Without a stated end of loading the recording is taken to start at offset 0.
    const double offset = options.loadingEnded.empty() ? 0.0 : recordingOffsetArgument(options.loadingEnded);
    return countClicksInFile(path, options.practice.intervalSeconds, offset, description);
}

// --fit: reads the whole file first, so that nothing is fitted from part of it.
void fitMeasurement(const Options& options, const RunParameters& parameters)
{
    Measurement measurement;
    // Both branches end in the same kind of Measurement, so the fit below need not know whether it
    // came from sound or from a table.
    if (isSoundFile(options.fitFile)) {
        std::string description;
        const audio::ClickCounts counts = soundCounts(options, options.fitFile, &description);
        measurement = audio::clickMeasurement(counts, description);
    } else {
        MeasurementReadOptions read;
        // Options that were not given leave the reader's own defaults in place.
        if (options.intervalGiven)
            read.intervalSeconds = options.practice.intervalSeconds;
        if (!options.columns.empty())
            read.columns = splitColumnChoice(options.columns);
        read.timeUnitMinutes = options.timeUnitMinutes;
        read.session = options.session;
        if (!options.loadingEnded.empty())
            read.loadingEnded = loadingEndedArgument(options.loadingEnded);
        measurement = readMeasurementFile(options.fitFile, read);
        // Can be checked only after reading, when it is known whether the file had a single
        // column. A file with times of its own refuses an interval from the command line rather
        // than have two statements about time.
        if (options.intervalGiven && !measurement.reading.singleColumn)
            throw Failure{say(SimText::simIntervalOwnTimes, {{"file", visibleText(options.fitFile)}}), exitUsage};
    }

    ChainFitSettings settings;
    // Handed on as given, without falling back on the run's loading time as syntheticSettings
    // does.
    settings.loadMinutes = options.fitLoadMinutes;
    settings.delayMinutes = options.delayMinutes;
    settings.fitDelay = options.fitDelay;
    settings.background = options.measuredBackground;
    settings.deadTimeSeconds = options.practice.deadTimeSeconds;
    settings.pointMinutes = parameters.pointMinutes;
    const std::string file = options.fitFile == "-" ? say(SimText::simStandardInput) : options.fitFile;
    FitReport report;
    try {
        report = fitMeasurement(file, measurement, settings, options.sampleAll);
    } catch (const FitInputError& error) {
        // Data that cannot be fitted ends with exit code 2 like a wrong call, but without the
        // pointer to --help, since the call itself was well formed.
        throw Failure{visibleText(file) + ": " + error.what(), exitUsage, false};
    }
    // One plot serves both pictures, so the SVG and the PNG show the same fit.
    const FitPlot plot = fitPlot(report, decimalSeparator());
    if (!options.fitSvgFile.empty())
        writeFile(options.fitSvgFile, svgPicture(options.size, fitDrawing(options.size, plot)));
    if (!options.fitPngFile.empty())
        writeFile(options.fitPngFile, pngPicture(options.size, fitDrawing(options.size, plot)));
    writeStandardOutput(options.output == TextOutput::json ? fitJsonText(report)
                                                           : fitSummaryText(report, decimalSeparator()));
}

// Carries out the requested outputs in a fixed order: map, counts with their sound, clicks, fit,
// and last the simulated run. Several can be asked for in one call. Failures leave as exceptions
// for main to turn into exit codes, so files written before a failure stay behind.
int run(int argc, char** argv)
{
    const Options options = parseOptions(argc, argv);
    // Help and version return before the parameter texts are looked at, so no notice about limits
    // appears beside them.
    if (options.help) {
        writeStandardOutput(usageText());
        return 0;
    }
    if (options.version) {
        writeStandardOutput("velkora-sim " VELKORA_VERSION "\n");
        return 0;
    }

    const LimitedRun limited = limitedParameters(options.texts);
    // A limited value is reported but does not stop the program; everything below works with the
    // limited parameters.
    for (const std::string& notice : limited.notices)
        complain(notice);
    const RunParameters& parameters = limited.parameters;

    if (options.wantsMap()) {
        // TOTAL as the window limits it; the map's default where no texts are given.
        const HalfLifeMap map = computeMap(options.texts.empty() ? HalfLifeMap::defaultTotalMinutes
                                                                 : parameters.totalMinutes);
        if (!options.mapCsvFile.empty())
            writeFile(options.mapCsvFile, halfLifeMapCsv(map));
        if (!options.mapSvgFile.empty())
            writeFile(options.mapSvgFile, svgPicture(options.size, mapDrawing(options.size, map)));
        if (!options.mapPngFile.empty())
            writeFile(options.mapPngFile, pngPicture(options.size, mapDrawing(options.size, map)));
    }
    if (options.wantsCounts()) {
        const SyntheticCountsSettings settings = syntheticSettings(options, parameters);
        const CountSeries counts = syntheticCounts(settings);
        writeFile(options.countsFile, syntheticCountsCsv(settings, counts));
        if (!options.soundFile.empty()) {
            // The sound is made from the very counts written above and with their seed, so the two
            // files belong together and the same seed serves both.
            audio::ClickSoundSettings sound = options.sound;
            sound.seed = settings.seed;
            // From the start of the first interval to the end of the last, in seconds: intervals
            // from 0 to 10 minutes give 600. An empty series is caught first, because front() and
            // back() need an element.
            const double seconds = counts.empty() ? 0.0 : (counts.back().endMinutes - counts.front().startMinutes) * 60.0;
            writeFile(options.soundFile,
                      audio::wavBytes(audio::clickSound(audio::clickTimesOf(counts, settings.seed), seconds, sound),
                                      sound.sampleRate));
        }
    }
    if (options.wantsClicks()) {
        std::string description;
        const audio::ClickCounts counts = soundCounts(options, options.clicksFile, &description);
        writeStandardOutput(audio::clickCountsCsv(counts, description));
    }
    // The fit comes before the run and writes the text output itself; a run may still follow for
    // its pictures.
    if (options.wantsFit())
        fitMeasurement(options, parameters);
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
    // get() waits for the thread and throws again here whatever was thrown there, so that main's
    // handlers see it.
    const std::optional<ExactCounts> exactCounts =
        exactNeeded ? std::optional<ExactCounts>(exact.get()) : std::nullopt;

    if (!options.svgFile.empty())
        writeFile(options.svgFile, svgPicture(options.size, chartDrawing(options.size, parameters, decayRun)));
    if (!options.pngFile.empty())
        writeFile(options.pngFile, pngPicture(options.size, chartDrawing(options.size, parameters, decayRun)));
    if (!options.halfLifePngFile.empty())
        writeFile(options.halfLifePngFile,
                  pngPicture(options.size, halfLifeDrawing(options.size, parameters, decayRun)));

    if (options.wantsFit())
        return 0; // the text output was the fit's
    // exactCounts is empty for the summary and must not be dereferenced there; in the other three
    // cases exactNeeded was true. A new output that uses it has to keep to that condition.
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
    std::fprintf(stderr, "%s\n", say(SimText::simTryHelp).c_str());
    return exitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before run(), so that everything computed there finds these settings in place; the
    // language is likewise set before the options are parsed, as parsing may already fail with a
    // message.
    setFloatingPointEnvironment();
    decimalSeparator();
    // Messages and summaries in the language gettext would take: German for de*, English otherwise.
    setTextLanguage(languageOfEnvironment());
    int status;
    try {
        status = run(argc, argv);
        // Inside the try, so that a failure while finishing the output also becomes a message and
        // an exit code instead of a reported success.
        finishStandardOutput();
    } catch (const Failure& failure) {
        // Both conditions count: usageHint is true by default, even for plain failures with code
        // 1, and unfit input data has code 2 but clears the hint.
        if (failure.exitCode == exitUsage && failure.usageHint)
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
