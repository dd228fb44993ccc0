/*
 * Turns the reading of a measurement into lines for display before any fit. A sound recording gets
 * one line naming it, a text gets its dialect and its columns; both then get the intervals and the
 * reader's notes.
 */
#include "report/reading_lines.h"

#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"
#include "texts/texts.h"

namespace velkora {

std::vector<std::string> readingSummaryLines(const Measurement& m, char separator)
{
    const MeasurementReading& r = m.reading;
    std::vector<std::string> lines;
    // A sound has no encoding, separator or columns to report, so those lines belong to the other
    // branch alone.
    if (!r.sound.empty()) {
        lines.push_back(say(Text::readingSound, {{"sound", r.sound}}));
    } else {
        const std::string decimal = say(r.decimalComma ? Text::decimalComma : Text::decimalPoint);
        lines.push_back(say(r.program.empty() ? Text::readingDialect : Text::readingDialectProgram,
                            {{"encoding", encodingName(r.encoding)},
                             {"separator", separatorName(r.separator)},
                             {"decimal", decimal},
                             {"program", r.program}}));
        std::string columns;
        for (std::size_t i = 0; i < r.columns.size(); ++i) {
            const ReadColumn& c = r.columns[i];
            // The columns share one line, with "; " before each but the first. The header comes
            // from the input, so its control characters are made visible.
            columns += (i ? "; " : "") + say(c.unit.empty() ? Text::readingColumn : Text::readingColumnUnit,
                                             {{"number", std::to_string(c.number)},
                                              {"header", "\"" + visibleText(c.header) + "\""},
                                              {"role", c.role},
                                              {"unit", c.unit}});
        }
        lines.push_back(say(Text::readingColumns, {{"columns", columns}}));
    }
    // Needs at least one interval, and takes the first start and last end as the time covered.
    const double first = m.intervals.front().startMinutes, last = m.intervals.back().endMinutes;
    lines.push_back(say(Text::readingIntervals, m.intervals.size(),
                        {{"first", fixedText(first, 1, separator)}, {"last", fixedText(last, 1, separator)}}));
    for (const std::string& note : r.notes)
        lines.push_back(note);
    return lines;
}

} // namespace velkora
