#pragma once
// What was read of a text, as the page shows it before the fit.

#include "measurement/measurement_reader.h"

#include <string>
#include <vector>

namespace velkora {

// The reading in lines of the chosen language: the encoding, separator and decimal mark, the
// columns with their units, the number of intervals and the time they cover,
// then the notes. Numbers with the given decimal separator.
std::vector<std::string> readingSummaryLines(const Measurement& measurement, char separator);

} // namespace velkora
