#include "cli/map_outputs.h"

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
        std::fprintf(stderr, "\rvelkora-sim: computing the half-life map, %3d %% done",
                     static_cast<int>(share * 100.0));
        shown = true;
    };
    HalfLifeMap map(totalMinutes, options);
    if (shown)
        std::fputs("\rvelkora-sim: computing the half-life map, 100 % done\n", stderr);
    return map;
}

} // namespace velkora::sim
