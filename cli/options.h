#pragma once
// velkora-sim's command line, parsed with getopt_long.

#include "chart/chart_geometry.h"

#include <string>
#include <vector>

namespace velkora::sim {

enum class TextOutput { summary, json, csv, csvLocale };

struct Options {
    TextOutput output = TextOutput::summary;
    bool samples = false;
    bool help = false;
    bool version = false;
    std::string pngFile;
    std::string svgFile;
    std::string halfLifePngFile;
    std::string mapCsvFile;
    std::string mapPngFile;
    std::string mapSvgFile;
    PaintBoxSize size{1000, 600};
    // LOAD TOTAL POINT, or none for the defaults.
    std::vector<std::string> texts;

    bool wantsMap() const { return !mapCsvFile.empty() || !mapPngFile.empty() || !mapSvgFile.empty(); }
    // The one run of LOAD TOTAL POINT: unless only the map is asked for.
    bool wantsRun() const
    {
        return !wantsMap() || output != TextOutput::summary || !pngFile.empty() || !svgFile.empty() ||
               !halfLifePngFile.empty();
    }
};

// Throws Failure with exit code 2 and a one-line cause for a wrong call.
Options parseOptions(int argc, char** argv);

// The usage text for --help.
const char* usageText();

// "WIDTHxHEIGHT", each 1 to 10000; throws Failure (exit code 2) otherwise.
PaintBoxSize parseSize(const std::string& text);

} // namespace velkora::sim
