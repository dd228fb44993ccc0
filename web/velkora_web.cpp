// The page's entry points into the program: each takes texts and returns a
// JSON text, which the page reads; every limit, text and number comes from
// the same C++ as the window and velkora-sim.

#include "chart/chart_geometry.h"
#include "chart/chart_texts.h"
#include "chart/curve.h"
#include "chart/frame.h"
#include "chart/halflife_chart.h"
#include "form_texts.h"
#include "model/decay_run.h"
#include "model/field_texts.h"
#include "model/run_json.h"
#include "model/run_parameters.h"
#include "runtime/correctly_rounded_ln.h"
#include "runtime/error_report_text.h"
#include "runtime/errors.h"
#include "runtime/floating_point.h"
#include "runtime/integer_text.h"
#include "runtime/json_text.h"
#include "runtime/locale_separator.h"
#include "texts/texts.h"
#include "web/entry_points.h"
#include "web/module_json.h"
#include "web/page_layout.h"
#include "web/page_state.h"
#include "web/page_text_table.h"
#include "web/page_texts.h"
#include "web/picture.h"

#include <emscripten/emscripten.h>

#include <string>
#include <string_view>

using namespace velkora;
using web::addError;
using web::answer;

extern "C" {

// The catalogue's languages, each named in itself, and the switch's label in the language chosen.
EMSCRIPTEN_KEEPALIVE const char* velkora_languages()
{
    JsonArray list;
    for (std::size_t i = 0; i < languageCount; ++i) {
        const auto language = static_cast<Language>(i);
        list.add(JsonObject(JsonObject::Layout::inline_)
                     .field("code", jsonString(languageCode(language)))
                     .field("name", jsonString(languageName(language)))
                     .text());
    }
    JsonObject json;
    json.field("languages", list);
    json.field("label", jsonString(say(Text::languageSwitch)));
    json.field("chosen", jsonString(languageCode(textLanguage())));
    return answer(json);
}

// The page's language: the link's (";lang=en"), else the one chosen on this
// device before, else the first of the browser's languages (navigator.languages,
// joined by commas) that the catalogue has; German otherwise. Gives its code.
EMSCRIPTEN_KEEPALIVE const char* velkora_page_language(const char* linked, const char* stored, const char* browser)
{
    std::optional<Language> chosen = languageOfCode(linked);
    if (!chosen)
        chosen = languageOfCode(stored);
    if (!chosen)
        chosen = firstLanguageOf(browser, ',');
    setTextLanguage(chosen.value_or(Language::de));
    return languageCode(textLanguage()).data();
}

// The decimal separator of the page's numbers: the browser's (its decimal
// mark, UTF-8) where the browser speaks the page's language, else that language's own.
EMSCRIPTEN_KEEPALIVE int velkora_page_separator(const char* browserLanguage, const char* browserMark)
{
    const char separator = languageOfCode(browserLanguage) == textLanguage() ? separatorFromLocaleText(browserMark)
                                                                              : decimalMark(textLanguage());
    return static_cast<unsigned char>(separator);
}

// Back to the state after loading: the fields' defaults, nothing computed.
EMSCRIPTEN_KEEPALIVE void velkora_reset()
{
    web::pageState().reset();
}

// The window's texts, for the page's form.
EMSCRIPTEN_KEEPALIVE const char* velkora_form_texts()
{
    static constexpr web::PageText formTexts[] = {
        {"title", Text::formTitle},
        {"chain", Text::formChain},
        {"button", Text::formButton},
        {"halfLifeCaption", Text::formHalfLifeCaption},
        {"chartName", Text::formChartName},
    };
    JsonObject json;
    web::addPageTexts(json, formTexts);
    json.field("captions", JsonArray()
                               .addString(say(Text::formLoadCaption))
                               .addString(say(Text::formTotalCaption))
                               .addString(say(Text::formPointCaption)));
    JsonArray defaults;
    for (std::string_view text : RunParameters::defaultTexts)
        defaults.addString(text);
    json.field("defaults", defaults);
    json.field("chartTitle", jsonString(chart_texts::title()));
    // The colours and the font of the form and its charts.
    json.field("formColour", std::to_string(colors::form.bgr));
    json.field("chartFont", JsonObject(JsonObject::Layout::inline_)
                                .field("family", jsonString(chart_font::family))
                                .field("pixelSize", std::to_string(chart_font::pixelSize))
                                .field("ink", std::to_string(chart_font::ink.bgr)));
    // The error report's buttons, as the window's dialog has them.
    json.field("reportButtons", JsonArray().addString(errorReportOk).addString(errorReportAbort));
    // The activity chart's box has the proportions of its minimum.
    const PaintBoxSize chartBox = web::page_layout::activityChart.minimum;
    json.field("chartBox", JsonArray().add(std::to_string(chartBox.width)).add(std::to_string(chartBox.height)));
    web::page_texts::add(json);
    return answer(json);
}

// Whether a field takes this text typed from the keyboard (pasted or dropped
// text is not filtered, as in the window): field 0, 1 or 2.
EMSCRIPTEN_KEEPALIVE int velkora_typed_accepted(int field, const char* text)
{
    const bool numbersOnly[] = {form_texts::loadNumbersOnly, form_texts::totalNumbersOnly,
                                form_texts::pointNumbersOnly};
    return field < 0 || field > 2 || !numbersOnly[field] || numbersOnlyAccepts(text) ? 1 : 0;
}

// The chart of the last run as the window draws it, for a canvas of this size
// in CSS pixels, laid out in its room and drawn for `ratio` device pixels to
// each: the frame, the curve and the marker at the point's text (see
// picture.h); an error ends the drawing where it happened, as in the window,
// and comes with its report.
EMSCRIPTEN_KEEPALIVE const char* velkora_draw(int width, int height, double ratio, const char* pointText)
{
    web::PageState& state = web::pageState();
    JsonObject json;
    web::addPicture(json, {width, height}, ratio, web::page_layout::activityChart, [&](Canvas& canvas, PaintBoxSize box) {
        ChartGeometry geometry;
        drawFrame(canvas, box, state.parameters, geometry);
        if (state.hasRun) {
            drawCurve(canvas, geometry, state.run);
            drawMarker(canvas, geometry, state.run, pointText);
        }
    });
    return answer(json);
}

// The apparent half-life over the time after loading for the last run, as
// velkora-sim --halflife-png draws it; nothing but the form's colour before
// the first run.
EMSCRIPTEN_KEEPALIVE const char* velkora_draw_halflife(int width, int height, double ratio)
{
    web::PageState& state = web::pageState();
    JsonObject json;
    web::addPicture(json, {width, height}, ratio, web::page_layout::halfLifeChart, [&](Canvas& canvas, PaintBoxSize box) {
        if (state.hasRun)
            drawHalfLifeChart(canvas, box, state.parameters, state.run);
    });
    return answer(json);
}

// "Rechnen" with the three field texts and the decimal separator of the
// page's language: the texts as taken (over-long ones emptied), the values
// written back, the run and its half-life text; or, for a text that is not
// a whole number, the error's message and the report's text, with the texts
// as far as the command got.
EMSCRIPTEN_KEEPALIVE const char* velkora_compute(const char* load, const char* total, const char* point,
                                                 int separator, int withSamples)
{
    JsonObject json;
    const std::string taken[3] = {fieldTextAsTaken(load), fieldTextAsTaken(total), fieldTextAsTaken(point)};
    json.field("takenTexts", JsonArray().addString(taken[0]).addString(taken[1]).addString(taken[2]));
    try {
        web::PageState& state = web::pageState();
        RunParameters& p = state.parameters;
        const LimitedMinutes limited = p.setLimitedFromTexts(taken[0], taken[1], taken[2]);
        json.field("fieldTexts", JsonArray()
                                     .addString(intToText(limited.loadMinutes))
                                     .addString(intToText(limited.totalMinutes))
                                     .addString(intToText(limited.pointMinutes)));
        DecayRun& run = state.run;
        run.simulateDecay(p);
        state.hasRun = true;
        state.shownCase = limited;
        state.markCase();
        run.estimateHalfLife();
        const std::string halfLifeText = run.halfLifeText(static_cast<char>(separator));
        addRunFields(json, p, run, static_cast<char>(separator));
        json.field("description", jsonString(chart_texts::description(p.loadMinutes, p.totalMinutes,
                                                                       p.pointMinutes, halfLifeText)));
        if (withSamples)
            json.field("betaSamples", betaSamplesJson(run));
    } catch (const Error& error) {
        addError(json, error);
    }
    return answer(json);
}

// For the page's benchmark: the sum of ln over `count` arguments spread as
// those of the half-life (ratios 1 to 1.0137) and of the map's colour scale
// (10 to 10000 minutes), alternately.
EMSCRIPTEN_KEEPALIVE double velkora_ln_sum(int count)
{
    double sum = 0.0;
    for (int k = 0; k < count; ++k) {
        const double u = (k + 0.5) / count;
        sum += correctlyRoundedLn(k % 2 ? 1.0 + 0.0137 * u : 10.0 + 9990.0 * u);
    }
    return sum;
}

} // extern "C"
