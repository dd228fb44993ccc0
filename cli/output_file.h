#pragma once
// Writes that never lose data without saying so.

#include <string>
#include <string_view>

namespace velkora::sim {

// Appends to standard output; a failed write throws Failure
// ("write error: <reason>", exit code 1).
void writeStandardOutput(std::string_view text);

// Flushes and checks standard output before the program ends.
void finishStandardOutput();

// Puts `bytes` at `path`. A regular file, or a path where nothing is yet, is
// written to a temporary file in the same folder and renamed into place, so
// that a failed or interrupted write leaves any earlier file as it was and no
// partial one behind. Anything else that already stands there (a device, a
// FIFO, /dev/stdout) is written directly, every write checked, and never
// replaced. A failure throws Failure with exit code 1.
void writeFile(const std::string& path, std::string_view bytes);

} // namespace velkora::sim
