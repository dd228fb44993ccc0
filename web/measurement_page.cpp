// The page's entry points for the class's own measurement: reading a text as
// velkora-sim reads a file, fitting it as velkora-sim --fit does, and the
// fit's picture and SVG. The fit worker reads and fits; the page's module
// draws from the record the worker sends.

#include "chart/fit_report_plot.h"
#include "chart/svg_canvas.h"
#include "fit/merged_intervals.h"
#include "measurement/measurement_reader.h"
#include "measurement/text_dialect.h"
#include "model/run_parameters.h"
#include "report/fit_report.h"
#include "report/reading_lines.h"
#include "runtime/decimal_text.h"
#include "texts/texts.h"
#include "web/element_texts.h"
#include "web/entry_points.h"
#include "web/fit_record.h"
#include "web/measurement_settings.h"
#include "web/measurement_texts.h"
#include "web/module_json.h"
#include "web/picture.h"

#include <algorithm>
#include <emscripten/emscripten.h>

#include <cmath>
#include <string>
#include <string_view>

namespace {

using namespace velkora;
using web::answer;

// The line the error names, as the file holds it, for the page to show beside it.
std::string lineOfText(std::string_view bytes, std::size_t number)
{
    if (number == 0)
        return "";
    const std::string text(decodeText(bytes).utf8());
    std::size_t begin = 0;
    for (std::size_t n = 1; n < number; ++n) {
        begin = text.find('\n', begin);
        if (begin == std::string::npos)
            return "";
        ++begin;
    }
    std::size_t end = text.find('\n', begin);
    std::string line = text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line.size() > 300 ? line.substr(0, 300) + "…" : line;
}

// A logger file's sessions for the page's choice, in the order of their times (a counter's memory
// keeps them in the order it wrote them, which wraps round): each with its number and its line.
JsonArray sessionChoices(std::vector<MeasurementSession> sessions, char separator)
{
    std::stable_sort(sessions.begin(), sessions.end(),
                     [](const MeasurementSession& a, const MeasurementSession& b) { return a.start < b.start; });
    JsonArray choices;
    for (const MeasurementSession& s : sessions)
        choices.add(JsonObject(JsonObject::Layout::inline_)
                        .field("number", std::to_string(s.number))
                        .field("label", jsonString(sessionChoiceText(s, separator)))
                        .text());
    return choices;
}

void addReadError(JsonObject& json, std::string_view bytes, const std::string& file, const MeasurementError& error,
                  char separator)
{
    json.field("ok", "false");
    json.field("stage", jsonString("read"));
    json.field("error", jsonString(measurementErrorLine(file, error)));
    json.field("line", std::to_string(error.line()));
    json.field("lineText", jsonString(lineOfText(bytes, error.line())));
    json.field("need", jsonString(error.need() == MeasurementNeed::loadingEnd ? "loadingEnd"
                                  : error.need() == MeasurementNeed::columns  ? "columns"
                                  : error.need() == MeasurementNeed::session  ? "session"
                                  : error.need() == MeasurementNeed::timeUnit ? "timeUnit"
                                                                              : ""));
    if (!error.sessions().empty()) {
        json.field("sessions", sessionChoices(error.sessions(), separator));
        json.field("sessionAuto", jsonString(say(Text::sessionAutoChoose))); // none stands out: one is to be chosen
    }
}

void addReading(JsonObject& json, const Measurement& m, char separator)
{
    JsonArray lines;
    for (const std::string& line : readingSummaryLines(m, separator))
        lines.addString(line);
    json.field("reading", lines);
    JsonArray headers;
    for (const std::string& h : m.reading.headers)
        headers.addString(h);
    json.field("headers", headers);
    json.field("intervals", std::to_string(m.intervals.size()));
    json.field("singleColumn", jsonBool(m.reading.singleColumn));
    if (!m.reading.sessions.empty()) {
        json.field("sessions", sessionChoices(m.reading.sessions, separator));
        json.field("session", std::to_string(m.reading.sessionTaken));
        json.field("sessionAuto", jsonString(m.reading.sessionGiven ? say(Text::measurementSessionAuto)
                                                                    : say(Text::sessionAutoOnlyLong,
                                                                          {{"number", std::to_string(m.reading.sessionTaken)}})));
    }
}

// Reads the text, or says why not; nothing but the problem where the settings or the text are bad.
std::optional<Measurement> readFor(JsonObject& json, std::string_view bytes, const web::MeasurementSettings& s,
                                   char separator)
{
    if (isBinaryFile(bytes)) {
        json.field("ok", "false");
        json.field("stage", jsonString("read"));
        json.field("error", jsonString(web::measurement_texts::notATextTable()));
        return std::nullopt;
    }
    try {
        return readMeasurement(bytes, s.read);
    } catch (const MeasurementError& error) {
        addReadError(json, bytes, s.file, error, separator);
    }
    return std::nullopt;
}

std::optional<web::MeasurementSettings> settingsFor(JsonObject& json, const char* text)
{
    web::SettingsProblem problem;
    auto settings = web::parseMeasurementSettings(text, problem);
    if (!settings) {
        json.field("ok", "false");
        json.field("stage", jsonString("settings"));
        json.field("key", jsonString(problem.key));
        json.field("error", jsonString(problem.message));
    }
    return settings;
}

// "In die Simulation übernehmen": the fitted loading time in whole minutes,
// the measurement's length and the time point, as texts typed into the
// form, which limits them as the window does. A loading time beyond the
// window's longest (a saturated chain, or a long collection) takes the
// longest, and the note says that the fit's lies beyond it.
JsonArray simulationTexts(const FitReport& report, const Measurement& m, std::string& note, char separator)
{
    const double load = report.fit.loadMinutes.value;
    const double longest = RunParameters::maxLoadMinutes;
    const double rounded = std::isfinite(load) ? std::round(load) : longest;
    note.clear();
    if (!std::isfinite(load) || rounded > longest)
        note = web::measurement_texts::simulationBeyond(
            report.fit.loadSaturated || !std::isfinite(load) ? report.fit.loadMinutes.low : load,
            report.fit.loadSaturated || !std::isfinite(load), longest, separator);
    return JsonArray()
        .addString(shortestText(std::min(rounded, longest)))
        .addString(shortestText(std::ceil(m.intervals.back().endMinutes)))
        .addString(shortestText(std::round(report.pointMinutes)));
}

// The lab report's table: each interval as the counter counted it (a long
// log's merged as the fit took them), numbers with the page's separator.
JsonArray reportRows(const Measurement& m, const FitReport& report, char separator)
{
    const CountSeries rows = report.intervalsRead > 0 ? mergedForFit(m.intervals) : m.intervals;
    const auto minutes = [separator](double v) {
        const double whole = std::round(v);
        return std::fabs(v - whole) < 1e-9 ? fixedText(whole, 0, separator) : fixedText(v, 2, separator);
    };
    JsonArray table;
    for (const CountInterval& c : rows)
        table.add(JsonArray()
                      .addString(minutes(c.startMinutes))
                      .addString(minutes(c.endMinutes))
                      .addString(fixedText(c.counts, 0, separator))
                      .text());
    return table;
}

// The last record drawn from, so that a new size does not parse it again.
struct RecordCache {
    std::string record;
    std::optional<FitReport> report;

    const FitReport* reportFor(const char* text)
    {
        if (record != text) {
            record = text;
            report = web::reportFromPictureRecord(record);
        }
        return report ? &*report : nullptr;
    }
};

RecordCache& recordCache()
{
    static RecordCache cache;
    return cache;
}

} // namespace

extern "C" {

// The section's texts and limits.
EMSCRIPTEN_KEEPALIVE const char* velkora_measurement_texts()
{
    JsonObject json;
    web::measurement_texts::add(json);
    return answer(json);
}

// The texts that the page's elements name, keyed by their names, in the page's language.
EMSCRIPTEN_KEEPALIVE const char* velkora_element_texts()
{
    JsonObject json;
    for (const web::ElementText& e : web::elementTexts)
        json.field(e.name, jsonString(say(e.text)));
    return answer(json);
}

// When the lab report was printed, from the browser's clock, as the page's language writes it.
EMSCRIPTEN_KEEPALIVE const char* velkora_print_date(int year, int month, int day, int hour, int minute)
{
    const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    JsonObject json;
    json.field("text", jsonString(say(Text::dateAndClock, {{"year", std::to_string(year)},
                                                           {"month", two(month)},
                                                           {"day", two(day)},
                                                           {"clock", two(hour) + ":" + two(minute)}})));
    return answer(json);
}

// The message for a file that is too large to read: its size named.
EMSCRIPTEN_KEEPALIVE const char* velkora_measurement_too_large(double bytes, int separator)
{
    JsonObject json;
    json.field("error", jsonString(web::measurement_texts::tooLarge(bytes, static_cast<char>(separator))));
    return answer(json);
}

// What the text holds as velkora-sim reads it: the summary of the reading,
// or the reader's error line with the line it names.
EMSCRIPTEN_KEEPALIVE const char* velkora_measurement_read(const char* bytes, int length, const char* settingsText,
                                                          int separator)
{
    JsonObject json;
    const std::string_view text(bytes, static_cast<std::size_t>(length));
    if (const auto settings = settingsFor(json, settingsText))
        if (const auto m = readFor(json, text, *settings, static_cast<char>(separator))) {
            json.field("ok", "true");
            addReading(json, *m, static_cast<char>(separator));
        }
    return answer(json);
}

// velkora-sim --fit's JSON and summary for the text and the settings, and the
// picture's record; or where it stopped and why.
EMSCRIPTEN_KEEPALIVE const char* velkora_measurement_fit(const char* bytes, int length, const char* settingsText,
                                                         int separator)
{
    JsonObject json;
    const std::string_view text(bytes, static_cast<std::size_t>(length));
    const auto settings = settingsFor(json, settingsText);
    if (!settings)
        return answer(json);
    const auto m = readFor(json, text, *settings, static_cast<char>(separator));
    if (!m)
        return answer(json);
    addReading(json, *m, static_cast<char>(separator));
    try {
        // The worker hears each stage that is done, to show how far the fit is.
        const FitReport report = fitMeasurement(settings->file, *m, settings->fit, settings->sampleAll, [](double share) {
            EM_ASM({ if (Module['onFitProgress']) Module['onFitProgress']($0); }, share);
        });
        json.field("ok", "true");
        json.field("json", jsonString(fitJsonText(report)));
        json.field("summary", jsonString(fitSummaryText(report, static_cast<char>(separator))));
        JsonArray warnings;
        for (const std::string& w : fitWarnings(report, static_cast<char>(separator)))
            warnings.addString(w);
        json.field("warnings", warnings);
        JsonArray result, meanings;
        for (const std::string& line : fitResultLines(report, static_cast<char>(separator)))
            result.addString(line);
        for (const std::string& line : fitDetailMeanings(report, static_cast<char>(separator)))
            meanings.addString(line);
        json.field("result", result);
        if (const auto offer = backgroundOffer(report))
            json.field("backgroundOffer", jsonString(*offer));
        json.field("reportRows", reportRows(*m, report, static_cast<char>(separator)));
        json.field("meanings", meanings);
        json.field("record", jsonString(web::pictureRecord(report)));
        std::string simulationNote;
        json.field("simulationTexts", simulationTexts(report, *m, simulationNote, static_cast<char>(separator)));
        json.field("simulationNote", jsonString(simulationNote));
    } catch (const FitInputError& error) {
        json.field("ok", "false");
        json.field("stage", jsonString("fit"));
        json.field("error", jsonString(visibleText(settings->file) + ": " + error.what()));
    }
    return answer(json);
}

// The fit's picture as velkora-sim --fit-png draws it, for a canvas of this
// size and pixel ratio (see picture.h); the residuals' strip where asked,
// in the projector's room where the page is in its projector view.
EMSCRIPTEN_KEEPALIVE const char* velkora_measurement_picture(const char* record, int width, int height, double ratio,
                                                             int residuals, int separator, int projector)
{
    JsonObject json;
    const FitReport* report = recordCache().reportFor(record);
    if (!report) {
        json.field("error", jsonString("no fit to draw"));
        return answer(json);
    }
    FitPlot plot = fitPlot(*report, static_cast<char>(separator));
    plot.residuals = residuals != 0;
    web::addPicture(json, {width, height}, ratio,
                    projector != 0 ? web::measurement_texts::projectorRoom : web::measurement_texts::pictureRoom,
                    [&](Canvas& canvas, PaintBoxSize box) { drawFitChart(canvas, box, plot); });
    return answer(json);
}

// The picture as velkora-sim --fit-svg writes it, at this size.
EMSCRIPTEN_KEEPALIVE const char* velkora_measurement_svg(const char* record, int width, int height, int residuals,
                                                         int separator)
{
    JsonObject json;
    if (const FitReport* report = recordCache().reportFor(record)) {
        FitPlot plot = fitPlot(*report, static_cast<char>(separator));
        plot.residuals = residuals != 0;
        SvgCanvas canvas(width, height);
        drawFitChart(canvas, {width, height}, plot);
        json.field("svg", jsonString(canvas.document()));
    }
    return answer(json);
}

} // extern "C"
