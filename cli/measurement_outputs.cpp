#include "cli/measurement_outputs.h"

#include "cli/failure.h"
#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#ifndef VELKORA_VERSION
#define VELKORA_VERSION "unknown"
#endif

namespace velkora::sim {

namespace {

std::string readAll(const std::string& path)
{
    const bool standardInput = path == "-";
    std::unique_ptr<FILE, int (*)(FILE*)> file(standardInput ? stdin : std::fopen(path.c_str(), "rb"),
                                               standardInput ? [](FILE*) { return 0; } : std::fclose);
    if (!file)
        throw Failure{"cannot read \"" + visibleText(path) + "\": " + std::strerror(errno), exitUsage, false};
    std::string data;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        data.append(buffer, n);
        if (data.size() > (std::size_t{256} << 20))
            throw Failure{"\"" + visibleText(path) + "\" is larger than 256 MB: this is no measurement", exitUsage,
                          false};
    }
    if (std::ferror(file.get()))
        throw Failure{"cannot read \"" + visibleText(path) + "\": " + std::strerror(errno), exitUsage, false};
    return data;
}

} // namespace

std::string countsCsvText(const SyntheticCountsSettings& s, const CountSeries& counts)
{
    std::string out = "# velkora-sim " VELKORA_VERSION " synthetic counts after loading\n";
    out += "# load_minutes: " + shortestText(s.loadMinutes) + "\n";
    out += "# total_minutes: " + shortestText(s.totalMinutes) + "\n";
    out += "# peak_cpm: " + shortestText(s.peakCpm) + "\n";
    out += "# background_cpm: " + shortestText(s.backgroundCpm) + "\n";
    out += "# interval_seconds: " + shortestText(s.intervalSeconds) + "\n";
    out += "# dead_time_seconds: " + shortestText(s.deadTimeSeconds) + "\n";
    out += "# seed: " + std::to_string(s.seed) + "\n";
    // Only where they are not the defaults, so that a balloon's file stays as it was.
    if (s.delayMinutes != 0.0)
        out += "# delay_minutes: " + shortestText(s.delayMinutes) + "\n";
    if (!s.supply.poOnly())
        out += "# supply_po_pb_bi: " + shortestText(s.supply.po) + ":" + shortestText(s.supply.pb) + ":" +
               shortestText(s.supply.bi) + "\n";
    out += "start_minutes,end_minutes,counts\n";
    for (const CountInterval& interval : counts) {
        out += shortestText(interval.startMinutes);
        out += ',';
        out += shortestText(interval.endMinutes);
        out += ',';
        out += shortestText(interval.counts);
        out += '\n';
    }
    return out;
}

Measurement readMeasurementFile(const std::string& path, const MeasurementReadOptions& options)
{
    const std::string text = readAll(path);
    const std::string name = path == "-" ? std::string("(standard input)") : path;
    try {
        return readMeasurement(text, options);
    } catch (const MeasurementError& error) {
        const char* hint = error.need() == MeasurementNeed::loadingEnd ? " with --loading-ended"
                           : error.need() == MeasurementNeed::columns  ? " with --columns"
                                                                       : "";
        throw Failure{measurementErrorLine(name, error) + hint, exitUsage, false};
    }
}

LoadingEnd loadingEndedArgument(const std::string& text)
{
    const auto end = parseLoadingEnd(text);
    if (!end)
        throw Failure{"--loading-ended wants a timestamp such as 2026-03-12T10:30:00 or a clock time such as 10:30, "
                      "not \"" + visibleText(text) + "\"",
                      exitUsage};
    return *end;
}

} // namespace velkora::sim
