#include "report/reading_lines.h"

#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"

namespace velkora {

std::vector<std::string> readingSummaryLines(const Measurement& m, char separator)
{
    const MeasurementReading& r = m.reading;
    std::vector<std::string> lines;
    if (!r.sound.empty()) {
        lines.push_back("Tonaufnahme: " + r.sound);
    } else {
        std::string dialect = std::string("Zeichensatz: ") + encodingName(r.encoding) + ", Trennzeichen: " +
                              separatorName(r.separator) + ", Dezimalzeichen: " +
                              (r.decimalComma ? "Komma" : "Punkt");
        if (!r.program.empty())
            dialect += ", Datei von " + r.program;
        lines.push_back(dialect);
        std::string columns = "Spalten: ";
        for (std::size_t i = 0; i < r.columns.size(); ++i) {
            const ReadColumn& c = r.columns[i];
            columns += (i ? "; " : "") + std::to_string(c.number) + " \"" + visibleText(c.header) + "\" als " +
                       c.role + (c.unit.empty() ? "" : " (" + c.unit + ")");
        }
        lines.push_back(columns);
    }
    const double first = m.intervals.front().startMinutes, last = m.intervals.back().endMinutes;
    lines.push_back(std::to_string(m.intervals.size()) + (m.intervals.size() == 1 ? " Intervall" : " Intervalle") +
                    " von " + fixedText(first, 1, separator) + " bis " + fixedText(last, 1, separator) +
                    " min nach der Beladung");
    for (const std::string& note : r.notes)
        lines.push_back(note);
    return lines;
}

} // namespace velkora
