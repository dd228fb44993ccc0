#pragma once
// velkora-sim's command line, parsed with getopt_long.

#include "audio/click_sound.h"
#include "fit/amplitude_fit.h"
#include "practice/synthetic_counts.h"
#include "chart/chart_geometry.h"

#include <cstdint>
#include <optional>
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

    // Synthetic counts of LOAD TOTAL: the settings but the loading time and
    // the total, which come from the texts. Its dead time is the tube's, for
    // --counts and --fit alike.
    std::string countsFile;
    SyntheticCountsSettings practice;

    // The practice data's clicks as a sound recording (--sound), and how they sound.
    std::string soundFile;
    audio::ClickSoundSettings sound;

    // --clicks: the clicks of a sound recording counted in intervals of
    // practice.intervalSeconds, from loadingEnded (a time into it) on.
    std::string clicksFile;
    bool intervalGiven = false;

    // The chain fitted to a measurement (a table, or a sound recording whose clicks are counted).
    std::string fitFile;
    // --load, for the fit (or saturated: +infinity) or for the practice data.
    std::optional<double> fitLoadMinutes;
    // --delay: minutes, for the fit or the practice data, or fitted.
    double delayMinutes = 0.0;
    bool fitDelay = false;
    bool sampleAll = false; // --sample all: the model of all three members leads
    std::optional<BackgroundCount> measuredBackground;
    std::string columns;
    std::optional<double> timeUnitMinutes; // --time-unit: minutes per unit of numeric times
    std::string loadingEnded;
    std::optional<std::size_t> session; // --session: the logger file's session to fit, from 1
    std::string fitPngFile;
    std::string fitSvgFile;

    // LOAD TOTAL POINT, or none for the defaults.
    std::vector<std::string> texts;

    bool wantsMap() const { return !mapCsvFile.empty() || !mapPngFile.empty() || !mapSvgFile.empty(); }
    bool wantsFit() const { return !fitFile.empty(); }
    bool wantsCounts() const { return !countsFile.empty(); }
    bool wantsClicks() const { return !clicksFile.empty(); }
    bool wantsRunPictures() const { return !pngFile.empty() || !svgFile.empty() || !halfLifePngFile.empty(); }
    // The one run of LOAD TOTAL POINT: for its pictures, and for the text
    // output unless that belongs to the fit or only files are asked for.
    bool wantsRun() const
    {
        if (wantsFit() || wantsClicks())
            return wantsRunPictures();
        return !(wantsMap() || wantsCounts()) || output != TextOutput::summary || wantsRunPictures();
    }
};

// Throws Failure with exit code 2 and a one-line cause for a wrong call.
Options parseOptions(int argc, char** argv);

// The usage text for --help.
std::string usageText();

// "WIDTHxHEIGHT", each 1 to 10000; throws Failure (exit code 2) otherwise.
PaintBoxSize parseSize(const std::string& text);

} // namespace velkora::sim
