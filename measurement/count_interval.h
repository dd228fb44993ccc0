#pragma once
// One counting interval of a measurement: its start and end in minutes after
// the end of loading, and the counts recorded in it.

#include <vector>

namespace velkora {

struct CountInterval {
    double startMinutes = 0.0;
    double endMinutes = 0.0;
    double counts = 0.0;

    double minutes() const { return endMinutes - startMinutes; }
};

using CountSeries = std::vector<CountInterval>;

} // namespace velkora
