#pragma once
// LOAD TOTAL POINT as the window takes its three fields on a click of "Rechnen".

#include "model/run_parameters.h"

#include <string>
#include <vector>

namespace velkora::sim {

struct LimitedRun {
    RunParameters parameters;
    // One line each where a text was limited or left out, for standard error.
    std::vector<std::string> notices;
};

// The fields start from the window's defaults; texts over 9 bytes are emptied
// and keep the default, and the values are limited. No texts: the defaults.
// A text that is not a whole number raises EConvertError.
LimitedRun limitedParameters(const std::vector<std::string>& texts);

} // namespace velkora::sim
