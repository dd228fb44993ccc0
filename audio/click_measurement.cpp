#include "audio/click_counts.h"

#include "runtime/decimal_text.h"
#include "texts/texts.h"

namespace velkora::audio {

Measurement clickMeasurement(const ClickCounts& counts, const std::string& description)
{
    // Through the CSV that --clicks writes: the sound and its counts' file are fitted alike, to the bit.
    Measurement m = readMeasurement(clickCountsCsv(counts, description));
    m.reading.sound = description;
    m.reading.program = say(Text::clickCounterProgram);
    m.reading.notes = counts.notes;
    if (counts.loadingEndedSeconds > 0.0)
        m.reading.notes.insert(m.reading.notes.begin(),
                               say(Text::clickLoadingEnded,
                                   {{"seconds", numberText(counts.loadingEndedSeconds, 1)}}));
    return m;
}

} // namespace velkora::audio
