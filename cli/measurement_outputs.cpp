/*
 * Loads a whole measurement into memory, from a named file or from standard input, and hands the
 * text to the measurement parser. Read errors, oversized input and parse errors all leave as
 * Failure with the usage exit code, the parse errors with a hint on the option that may help.
 */
#include "cli/measurement_outputs.h"

#include "cli/failure.h"
#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"
#include "texts/sim_texts.h"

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
    // Standard input gets a deleter that does nothing, since it belongs to the process; a file
    // opened here is closed on every way out, throws included.
    std::unique_ptr<FILE, int (*)(FILE*)> file(standardInput ? stdin : std::fopen(path.c_str(), "rb"),
                                               standardInput ? [](FILE*) { return 0; } : std::fclose);
    if (!file)
        throw Failure{say(SimText::simCannotRead, {{"file", visibleText(path)}, {"reason", std::strerror(errno)}}),
                      exitUsage, false};
    std::string data;
    // A file's size is known: read into room of that size, not a string that doubles past it.
    struct stat status {};
    // Only a hint for the allocation: a pipe, a size of 0 or a failed fstat just skips it.
    if (fstat(fileno(file.get()), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 &&
        static_cast<std::uint64_t>(status.st_size) <= (std::uint64_t{256} << 20))
        data.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        data.append(buffer, n);
        // Checked per block, since a pipe has no known size; exactly 268435456 bytes still pass.
        if (data.size() > (std::size_t{256} << 20))
            throw Failure{say(SimText::simTooLarge, {{"file", visibleText(path)}, {"megabytes", "256"}}), exitUsage,
                          false};
    }
    // fread returns 0 at the end and on an error alike, so without this test a broken read would
    // pass as a complete file.
    if (std::ferror(file.get()))
        throw Failure{say(SimText::simCannotRead, {{"file", visibleText(path)}, {"reason", std::strerror(errno)}}),
                      exitUsage, false};
    return data;
}

} // namespace

Measurement readMeasurementFile(const std::string& path, const MeasurementReadOptions& options)
{
    const std::string text = readAll(path);
    const std::string name = path == "-" ? say(SimText::simStandardInput) : path;
    try {
        return readMeasurement(text, options);
    } catch (const MeasurementError& error) {
        // A need without a hint of its own adds an empty string.
        const std::string hint = error.need() == MeasurementNeed::loadingEnd ? say(SimText::simHintLoadingEnded)
                                 : error.need() == MeasurementNeed::columns  ? say(SimText::simHintColumns)
                                 : error.need() == MeasurementNeed::session  ? say(SimText::simHintSession)
                                 : error.need() == MeasurementNeed::timeUnit ? say(SimText::simHintTimeUnit)
                                                                             : std::string();
        throw Failure{measurementErrorLine(name, error) + hint, exitUsage, false};
    }
}

LoadingEnd loadingEndedArgument(const std::string& text)
{
    const auto end = parseLoadingEnd(text);
    if (!end)
        throw Failure{say(SimText::simLoadingEndedWanted, {{"given", visibleText(text)}}), exitUsage};
    return *end;
}

} // namespace velkora::sim
