/*
 * Runs the half-life map computation with a callback that keeps rewriting one progress line on
 * standard error, then ends that line at 100 percent.
 */
#include "cli/map_outputs.h"
#include "texts/sim_texts.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace velkora::sim {

HalfLifeMap computeMap(std::int32_t totalMinutes)
{
    const bool terminal = ::isatty(STDERR_FILENO) == 1;
    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    ManyRunsOptions options;
    options.progress = [&](double share) {
        if (!terminal || std::chrono::steady_clock::now() - start < std::chrono::seconds(1))
            return;
        std::string percent = std::to_string(static_cast<int>(share * 100.0));
        // Padded to three places, 7 as "  7", so the text after the carriage return covers the
        // earlier one.
        percent.insert(0, percent.size() < 3 ? 3 - percent.size() : 0, ' ');
        std::fprintf(stderr, "\rvelkora-sim: %s", say(SimText::simMapProgress, {{"percent", percent}}).c_str());
        shown = true;
    };
    HalfLifeMap map(totalMinutes, options);
    // Without an earlier progress line there is nothing to finish.
    if (shown)
        std::fprintf(stderr, "\rvelkora-sim: %s\n", say(SimText::simMapProgress, {{"percent", "100"}}).c_str());
    return map;
}

} // namespace velkora::sim
