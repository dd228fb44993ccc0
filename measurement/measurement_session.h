#pragma once
// One session of a logger's file: a stretch of rows whose times run on
// without a jump, as a counter's memory or a log holds several of them.

#include <cstddef>
#include <string>

namespace velkora {

struct MeasurementSession {
    std::size_t number = 0; // from 1, in the order of the file
    std::size_t firstLine = 0, lastLine = 0;
    std::string start;      // the time of its first row, "2012-10-21 15:48:00"
    double minutes = 0.0;   // from the start of its first interval to the end of its last
    std::size_t intervals = 0;
    double counts = 0.0;
};

// "2: ab 2012-10-21 15:48:00, 40 min, 41 Intervalle, 13000 Impulse (Zeilen 45–85)"
std::string sessionText(const MeasurementSession& session, char separator);

// "2: 21.10.2012 15:48, 40 min": short enough for a phone's choice.
std::string sessionChoiceText(const MeasurementSession& session, char separator);

} // namespace velkora
