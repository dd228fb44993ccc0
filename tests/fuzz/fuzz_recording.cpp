// Fuzzes the reading of a stored recording, as a page finds it in the
// browser's storage after an older or a damaged page wrote it: every text is
// refused with a MeasurementError or read to a recording that the page
// writes back to the very same text, and whose intervals the reader takes.
// The text's first bytes are also an entry as typed: a whole count or a
// fault, and a count that the recording's neighbours can doubt without harm.

#include "tests/fuzz/fuzz_require.h"
#include "measurement/measurement_reader.h"
#include "measurement/recording.h"
#include "measurement/recording_checks.h"

#include <cmath>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using velkora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const velkora::EntryReading entry = velkora::readEntry(text.substr(0, 40));
    require(entry.fault != velkora::EntryFault::none ||
            (entry.value >= 0.0 && entry.value == std::floor(entry.value) && entry.value <= 1e12));
    velkora::Recording r;
    try {
        r = velkora::parseRecording(text);
    } catch (const velkora::MeasurementError& e) {
        require(!e.message().empty());
        return 0;
    }
    require(velkora::recordingText(r) == text);
    require(velkora::recordingName(r.name) == r.name);
    if (entry.fault == velkora::EntryFault::none && !r.entries.empty())
        (void)velkora::doubtAbout(r, r.entries.rbegin()->first + 1, entry.value);
    require(r.intervalSeconds >= velkora::RecordingLimits::minIntervalSeconds &&
            r.intervalSeconds <= velkora::RecordingLimits::maxIntervalSeconds);
    try {
        const velkora::Measurement m = velkora::readMeasurement(text);
        require(!m.intervals.empty());
    } catch (const velkora::MeasurementError& e) {
        require(r.entries.empty() || r.readings); // a recording with counts always reads
    }
    return 0;
}
