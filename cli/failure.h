#pragma once
// How velkora-sim ends when it cannot do what it was asked.

#include <string>

namespace velkora::sim {

// A message for the user and the exit code that goes with it: 1 for a
// failure, 2 for a wrong call (usage).
struct Failure {
    std::string message;
    int exitCode = 1;
    // A wrong call gets a pointer to --help; a bad input file does not.
    bool usageHint = true;
};

inline constexpr int exitFailure = 1;
inline constexpr int exitUsage = 2;

} // namespace velkora::sim
