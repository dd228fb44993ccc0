#include "cli/measurement_outputs.h"

#include "cli/failure.h"
#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

#include <sys/stat.h>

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
    // A file's size is known: read into room of that size, not a string that doubles past it.
    struct stat status {};
    if (fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::uint64_t>(status.st_size) <= (std::uint64_t{256} << 20))
        data.reserve(static_cast<std::size_t>(status.st_size));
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

Measurement readMeasurementFile(const std::string& path, const MeasurementReadOptions& options)
{
    const std::string text = readAll(path);
    const std::string name = path == "-" ? std::string("(standard input)") : path;
    try {
        return readMeasurement(text, options);
    } catch (const MeasurementError& error) {
        const char* hint = error.need() == MeasurementNeed::loadingEnd ? " with --loading-ended"
                           : error.need() == MeasurementNeed::columns  ? " with --columns"
                           : error.need() == MeasurementNeed::session  ? " with --session"
                           : error.need() == MeasurementNeed::timeUnit ? " with --time-unit"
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
