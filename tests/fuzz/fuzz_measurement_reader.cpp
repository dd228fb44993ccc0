// The measurement reader on any bytes: it either throws MeasurementError with
// a line inside the text (as the reader decodes it), or returns intervals that a fit can take: at least
// one, each after the end of loading, with a length, in the order of time
// without overlaps, with whole, finite counts of at least 0; where it asks for a
// session, it lists at least two. The first byte chooses a --columns choice, an
// end of loading for timestamps and a session.

#include "tests/fuzz/fuzz_require.h"
#include "measurement/measurement_reader.h"
#include "measurement/text_dialect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using velkora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::uint8_t mode = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    velkora::MeasurementReadOptions options;
    static const char* const choices[] = {"", "1,2", "1,2,3", "t,N", "start,end,counts", "3,1", "0,1", "a,b,c,d"};
    if (const char* choice = choices[mode & 7]; *choice)
        options.columns = velkora::splitColumnChoice(choice);
    if (mode & 32)
        options.timeUnitMinutes = 1.0 / 60.0;
    if (mode & 8)
        options.loadingEnded = velkora::parseLoadingEnd((mode & 16) ? "10:30" : "2026-03-12T10:30:00");
    if (mode & 64)
        options.session = 2;
    else if (mode & 128)
        options.session = 1;
    // Lines end at LF, or at CR in a text without any LF, as the reader counts
    // them in the decoded text (a UTF-16 text's bytes hold LFs of their own).
    std::size_t lines = 0;
    const auto countLines = [&lines](std::string_view t) {
        const char lineEnd = t.find('\n') == std::string_view::npos && t.find('\r') != std::string_view::npos ? '\r' : '\n';
        lines = std::max(lines, static_cast<std::size_t>(std::count(t.begin(), t.end(), lineEnd)) + 1);
    };
    countLines(text);
    try {
        const velkora::DecodedText decoded = velkora::decodeText(text);
        countLines(decoded.utf8());
    } catch (const velkora::MeasurementError&) {
        // a broken UTF-16 text: the reader refuses it at a line of its bytes
    }
    try {
        const velkora::Measurement m = velkora::readMeasurement(text, options);
        require(!m.intervals.empty());
        double lastEnd = 0.0;
        for (const velkora::CountInterval& i : m.intervals) {
            require(std::isfinite(i.startMinutes) && std::isfinite(i.endMinutes));
            require(i.startMinutes >= 0.0 && i.endMinutes > i.startMinutes);
            require(i.startMinutes >= lastEnd - 1e-6);
            require(std::isfinite(i.counts) && i.counts >= 0.0 && i.counts == std::floor(i.counts));
            lastEnd = i.endMinutes;
        }
    } catch (const velkora::MeasurementError& error) {
        require(error.line() <= lines);
        require(!error.message().empty());
        require(error.need() != velkora::MeasurementNeed::session || error.sessions().size() >= 2 ||
                options.session);
        for (const velkora::MeasurementSession& s : error.sessions())
            require(s.firstLine >= 1 && s.firstLine <= s.lastLine && s.lastLine <= lines);
    }
    return 0;
}
