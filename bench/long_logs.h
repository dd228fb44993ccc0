#pragma once
// Long logs as loggers write them, for the benchmarks of the reader: the
// same sample (loaded for 20 minutes, over a background of 15 a minute), each
// second's counts the mean's whole part and a share of the rest that comes
// and goes, as in the page's benchmark.

#include <cmath>
#include <cstdio>
#include <string>

namespace velkora::bench {

// The counts of second k (from 0) after the end of loading; `carried` holds the share carried on.
inline int secondsCount(int k, double& carried)
{
    const double t = k / 60.0;
    carried += (15.0 + 500.0 * (std::exp(-t / 38.7) - std::exp(-t / 4.4))) / 60.0;
    const double counts = std::floor(carried);
    carried -= counts;
    return static_cast<int>(counts);
}

// A spreadsheet's shortest rows: "t (s);Impulse", then "1;6" and so on.
inline std::string secondsLog(int rows)
{
    std::string text = "t (s);Impulse\n";
    text.reserve(static_cast<std::size_t>(rows) * 12);
    double carried = 0.0;
    for (int k = 0; k < rows; ++k)
        text += std::to_string(k + 1) + ";" + std::to_string(secondsCount(k, carried)) + "\n";
    return text;
}

// GeigerLog's CSV of a one-second counter: index, timestamp, CPM and CPS, from 1 March, 10:31:00 on.
inline std::string geigerLogSeconds(int rows)
{
    std::string text = "#HEADER ,       2026-03-01 10:30:05, Velkora class 9b\n"
                       "#LOGGING, 2026-03-01 10:30:05, cycle: 1 s\n"
                       "#     Index,            DateTime,         CPM,         CPS\n";
    text.reserve(static_cast<std::size_t>(rows) * 58);
    double carried = 0.0;
    char line[96];
    for (int k = 0; k < rows; ++k) {
        const long long second = 10 * 3600 + 31 * 60 + k; // from midnight of 1 March
        const long long day = 1 + second / 86400, s = second % 86400;
        const int cps = secondsCount(k, carried);
        std::snprintf(line, sizeof line, "%10d, 2026-03-%02lld %02lld:%02lld:%02lld, %11d, %11d\n", k, day, s / 3600,
                      s / 60 % 60, s % 60, cps * 60, cps);
        text += line;
    }
    return text;
}

} // namespace velkora::bench
