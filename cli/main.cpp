// velkora-sim: one run of the decay chain without a window, for worksheets and scripts.

#include "chart/curve.h"
#include "chart/frame.h"
#include "chart/halflife_chart.h"
#include "model/decay_run.h"
#include "model/exact_chain.h"
#include "model/run_parameters.h"
#include "runtime/conversions.h"
#include "runtime/errors.h"
#include "runtime/floating_point.h"
#include "platform/SvgCanvas.h"

#ifdef VELKORA_HAS_RASTER
#include "platform/RasterCanvas.h"
#include <QGuiApplication>
#include <QImage>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace velkora;

constexpr std::string_view usage =
    "usage: velkora-sim [--json [--samples] | --csv] [--png FILE] [--svg FILE]\n"
    "                   [--halflife-png FILE] [--size WIDTHxHEIGHT] [--] [LOAD TOTAL POINT]\n"
    "  LOAD, TOTAL, POINT: loading time, total time after loading and time point in\n"
    "  minutes, limited as the window limits them (defaults 15 45 30)\n"
    "  --png, --svg: the chart as the window draws it, at the paint box size of\n"
    "  --size (default 1000x600, at most 10000 in either direction)\n"
    "  --halflife-png: the apparent half-life over the time after loading\n"
    "  --csv and --json also compare the integration with the exact solution\n";

enum class Output { summary, json, csv };

struct Options {
    Output output = Output::summary;
    bool samples = false;
    std::string pngFile;
    std::string svgFile;
    std::string halfLifePngFile;
    std::string sizeText = "1000x600";
    std::vector<std::string> texts;
};

struct UsageError {};

// A message for the user and the exit code that goes with it.
struct Failure {
    std::string message;
    int exitCode;
};

std::int32_t sizeComponent(std::string_view text)
{
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos)
        return 0;
    const std::int32_t value = textToInt(text);
    return value <= 10000 ? value : 0;
}

PaintBoxSize parseSize(std::string_view text)
{
    const auto separator = text.find('x');
    const PaintBoxSize size{sizeComponent(text.substr(0, separator)),
                            separator == std::string_view::npos ? 0 : sizeComponent(text.substr(separator + 1))};
    if (size.width < 1 || size.height < 1)
        throw Failure{"--size wants two whole numbers from 1 to 10000, as in 1000x600, not \"" +
                          std::string(text) + "\"",
                      2};
    return size;
}

Options parseOptions(int argc, char** argv)
{
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            options.texts.emplace_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--json") {
            options.output = Output::json;
        } else if (arg == "--csv") {
            options.output = Output::csv;
        } else if (arg == "--samples") {
            options.samples = true;
        } else if (arg == "--png" && i + 1 < argc) {
            options.pngFile = argv[++i];
        } else if (arg == "--svg" && i + 1 < argc) {
            options.svgFile = argv[++i];
        } else if (arg == "--halflife-png" && i + 1 < argc) {
            options.halfLifePngFile = argv[++i];
        } else if (arg == "--size" && i + 1 < argc) {
            options.sizeText = argv[++i];
        } else {
            throw UsageError{};
        }
    }
    if (!options.texts.empty() && options.texts.size() != 3)
        throw UsageError{};
    return options;
}

// The fields as a click on "Rechnen" right after start-up takes them.
RunParameters limitedParameters(const std::vector<std::string>& texts)
{
    RunParameters parameters;
    parameters.setFromTexts("15", "45", "30");
    if (texts.empty())
        return parameters;
    std::string fields[3];
    for (std::size_t i = 0; i < 3; ++i)
        fields[i] = texts[i].size() > 9 ? std::string() : texts[i];
    parameters.setLimitedFromTexts(fields[0], fields[1], fields[2]);
    return parameters;
}

// The exact solution for the run's loading, with the same total supply of 1.
ExactChain exactChainFor(const RunParameters& p)
{
    return ExactChain(p.loadSeconds, checkedDivide(1.0, p.loadSeconds));
}

// The exact beta count of the step that ends with sample j: activity times the step.
double exactBetaCount(const ExactChain& chain, const RunParameters& p, std::size_t j)
{
    return chain.betaActivityAt(p.loadSeconds + static_cast<double>(j)) * DecayChain::stepSeconds;
}

// How far the integrated count of sample j lies from the exact one, relative to it.
double relativeDeviation(const DecayRun& run, const ExactChain& chain, const RunParameters& p, std::size_t j)
{
    return run.betaSamples[j] / exactBetaCount(chain, p, j) - 1.0;
}

void printSummary(const RunParameters& p, const DecayRun& run)
{
    std::cout << "Beladungszeit in Minuten: " << p.loadMinutes << '\n'
              << "Gesamtzeit nach Beladung in Minuten: " << p.totalMinutes << '\n'
              << "Zeitpunkt: " << p.pointMinutes << '\n'
              << "Halbwertszeit Betastrahlung: " << run.halfLifeText() << '\n';
}

void printJson(const RunParameters& p, const DecayRun& run, bool withSamples)
{
    const ExactChain chain = exactChainFor(p);
    double maxDeviation = 0.0;
    for (std::size_t j = 0; j < run.sampleCount(); ++j)
        maxDeviation = std::max(maxDeviation, std::fabs(relativeDeviation(run, chain, p, j)));

    std::string out = "{";
    auto field = [&out](std::string_view name, const std::string& value) {
        if (out.size() > 1)
            out += ",";
        out += "\n  \"";
        out += name;
        out += "\": ";
        out += value;
    };
    field("loadMinutes", intToText(p.loadMinutes));
    field("totalMinutes", intToText(p.totalMinutes));
    field("pointMinutes", intToText(p.pointMinutes));
    field("loadSeconds", shortestText(p.loadSeconds));
    field("endSeconds", intToText(p.endSeconds));
    field("pointSeconds", intToText(p.pointSeconds));
    field("lastSampleIndex", shortestText(run.lastSampleIndex));
    const auto peak = run.peakSampleIndex();
    field("peakSampleIndex", peak ? std::to_string(*peak) : "null");
    field("betaPeak", shortestText(run.betaPeak));
    field("betaBefore", shortestText(run.betaBefore));
    field("betaAfter", shortestText(run.betaAfter));
    field("halfLifeMinutes", shortestText(run.halfLifeMinutes));
    // The text holds only ASCII letters, digits, the separator and blanks.
    field("halfLifeText", "\"" + run.halfLifeText() + "\"");
    field("maxRelativeDeviation", shortestText(maxDeviation));
    field("exactPeakSecondsAfterLoading", shortestText(chain.peakSecondsAfterLoading(run.lastSampleIndex)));
    if (withSamples) {
        std::string samples = "[";
        for (std::size_t j = 0; j < run.sampleCount(); ++j) {
            if (j > 0)
                samples += ",";
            samples += shortestText(run.betaSamples[j]);
        }
        field("betaSamples", samples + "]");
    }
    out += "\n}\n";
    std::cout << out;
}

void printCsv(const RunParameters& p, const DecayRun& run)
{
    const ExactChain chain = exactChainFor(p);
    std::string out = "seconds_after_loading,beta_count,normalised_rate,exact_beta_count,relative_deviation,"
                      "apparent_half_life_minutes\n";
    for (std::size_t j = 0; j < run.sampleCount(); ++j) {
        const double beta = run.betaSamples[j];
        out += std::to_string(j);
        out += ',';
        out += shortestText(beta);
        out += ',';
        out += shortestText(checkedDivide(beta, run.betaPeak));
        out += ',';
        out += shortestText(exactBetaCount(chain, p, j));
        out += ',';
        out += shortestText(relativeDeviation(run, chain, p, j));
        out += ',';
        // The program's own estimate from the samples one second either side.
        if (const auto halfLife = run.apparentHalfLifeAt(j))
            out += shortestText(*halfLife);
        out += '\n';
    }
    std::cout << out;
}

// The chart that the window draws for these parameters, the marker at the time point.
void drawChart(Canvas& canvas, PaintBoxSize size, const RunParameters& parameters, DecayRun& run)
{
    ChartGeometry geometry;
    drawFrame(canvas, size, parameters, geometry);
    drawCurve(canvas, geometry, run);
    drawMarker(canvas, geometry, run, intToText(parameters.pointMinutes));
}

void writeSvg(const std::string& file, PaintBoxSize size, const RunParameters& parameters, DecayRun& run)
{
    SvgCanvas canvas(size.width, size.height);
    drawChart(canvas, size, parameters, run);
    std::ofstream out(file, std::ios::binary);
    out << canvas.document();
    out.close();
    if (!out)
        throw Failure{"cannot write \"" + file + "\"", 1};
}

// A chart drawn on a raster image and saved as PNG, without a display.
void writePng(const std::string& file, PaintBoxSize size, const std::function<void(Canvas&)>& draw)
{
#ifdef VELKORA_HAS_RASTER
    QImage image(size.width, size.height, QImage::Format_RGB32);
    image.fill(RasterCanvas::toQColor(colors::form));
    RasterCanvas canvas(image);
    draw(canvas);
    if (!image.save(QString::fromStdString(file), "PNG"))
        throw Failure{"cannot write \"" + file + "\"", 1};
#else
    (void)file, (void)size, (void)draw;
    throw Failure{"this build has no PNG output", 2};
#endif
}

} // namespace

int main(int argc, char** argv)
{
    setFloatingPointEnvironment();
    decimalSeparator();

    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const UsageError&) {
        for (int i = 1; i < argc; ++i)
            if (std::string_view(argv[i]) == "--help") {
                std::cout << usage;
                return 0;
            }
        std::cerr << usage;
        return 2;
    }

#ifdef VELKORA_HAS_RASTER
    // Text on a raster image needs an application, though no display.
    std::unique_ptr<QGuiApplication> application;
    if (!options.pngFile.empty() || !options.halfLifePngFile.empty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int qtArgc = 1;
        application = std::make_unique<QGuiApplication>(qtArgc, argv);
    }
#endif

    try {
        const PaintBoxSize size = parseSize(options.sizeText);
        const RunParameters parameters = limitedParameters(options.texts);
        static DecayRun run; // 160 kB of samples: not on the stack
        run.simulateDecay(parameters);
        run.estimateHalfLife();
        if (!options.svgFile.empty())
            writeSvg(options.svgFile, size, parameters, run);
        if (!options.pngFile.empty())
            writePng(options.pngFile, size, [&](Canvas& canvas) { drawChart(canvas, size, parameters, run); });
        if (!options.halfLifePngFile.empty())
            writePng(options.halfLifePngFile, size,
                     [&](Canvas& canvas) { drawHalfLifeChart(canvas, size, parameters, run); });
        switch (options.output) {
        case Output::summary: printSummary(parameters, run); break;
        case Output::json: printJson(parameters, run, options.samples); break;
        case Output::csv: printCsv(parameters, run); break;
        }
    } catch (const Failure& failure) {
        std::cerr << "velkora-sim: " << failure.message << '\n';
        return failure.exitCode;
    } catch (const EConvertError& error) {
        std::cerr << "velkora-sim: " << visibleText(error.message()) << '\n';
        return 2;
    } catch (const Error& error) {
        std::cerr << "velkora-sim: " << visibleText(error.message()) << '\n';
        return 1;
    }
    return 0;
}
