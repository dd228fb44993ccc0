/*
 * Turns a fit report into the data a chart is drawn from: curves as callable functions, intervals
 * with measured and expected counts, and texts. The plot is first filled from the single-chain
 * fit. If the report also holds a members fit, that one either takes the lead, replacing curve,
 * background, title and expected counts together, or becomes the comparison curve. The curves own
 * copies of what they need, so they stay usable after the report is gone.
 */
#include "chart/fit_report_plot.h"

#include "fit/chain_shape.h"
#include "model/exact_chain.h"
#include "runtime/decimal_text.h"
#include "texts/texts.h"

#include <cmath>
#include <functional>
#include <memory>

namespace velkora {

FitPlot fitPlot(const FitReport& r, char separator)
{
    const ChainFit& f = r.fit;
    FitPlot plot;
    // The file's times count from the start of counting, D minutes after loading.
    const double delay = f.delayMinutes.value;
    // Shared, because copies of the rate function then use one shape, which lives as long as the
    // last of them.
    const auto shape = std::make_shared<ChainShape>(f.loadMinutes.value * 60.0);
    const double a = f.peakCpm.value, b = f.backgroundCpm.value;
    // Shifts file time to time after loading: with a delay of 5 minutes, minute 10 of the file is
    // evaluated at minute 15.
    std::function<double(double)> poRate = [shape, a, b, delay](double minutes) {
        return a * shape->relativeRateAt(minutes + delay) + b;
    };
    // A saturated loading reads as the result's text reads it: at least its lower bound, never its best value.
    const std::string load = f.loadSaturated && !f.loadGiven
                                 ? say(Text::loadSaturatedShort, {{"low", fixedText(f.loadMinutes.low, 1, separator) + " min"}})
                             : std::isinf(f.loadMinutes.value) ? say(Text::saturated)
                                                               : fixedText(f.loadMinutes.value, 1, separator) + " min";
    const std::string poTitle = say(Text::fitPoTitle, {{"load", load},
                                                      {"peak", fixedText(a, 1, separator)},
                                                      {"background", fixedText(b, 1, separator)}});
    const std::string poLabel = say(Text::fitPoLabel);
    // Points into the report and is read only before returning; it must follow whichever model
    // leads, or the residuals would belong to the other curve.
    const std::vector<double>* expected = &f.expected;
    plot.fittedRate = poRate;
    plot.backgroundCpm = b;
    plot.title = poTitle;
    if (r.members) {
        const MembersFit& m = *r.members;
        const std::array<double, 3> c = m.activityCoefficients;
        const double mb = m.backgroundCpm.value;
        std::function<double(double)> allRate = [c, mb](double minutes) { return ExactChain::activityFrom(c, minutes * 60.0) + mb; };
        const std::string allLabel = say(Text::fitAllLabel);
        if (r.sampleAll) {
            plot.fittedRate = allRate;
            plot.fittedLabel = allLabel;
            plot.otherRate = poRate;
            plot.otherLabel = poLabel;
            plot.backgroundCpm = mb;
            expected = &m.expected;
            plot.title = say(Text::fitAllTitle, {{"po", fixedText(m.activitiesCpm[0].value, 0, separator)},
                                                 {"pb", fixedText(m.activitiesCpm[1].value, 0, separator)},
                                                 {"bi", fixedText(m.activitiesCpm[2].value, 0, separator)},
                                                 {"background", fixedText(mb, 1, separator)}});
        } else {
            // Curve, background, title and expected counts already belong to this model; only a
            // label to tell the two apart is needed.
            plot.fittedLabel = poLabel;
            plot.otherRate = allRate;
            plot.otherLabel = allLabel;
        }
    }
    // Expected counts are matched by index, so they need an entry for each data interval, in the
    // same order.
    for (std::size_t i = 0; i < f.data.size(); ++i)
        plot.intervals.push_back({f.data[i].startMinutes, f.data[i].endMinutes, f.data[i].counts, (*expected)[i]});
    // Without a delay both clocks agree, and the default label stands.
    if (delay > 0.0)
        plot.timeAxisLabel = say(Text::fitTimeAxisFromCounting);
    plot.separator = separator;
    return plot;
}

} // namespace velkora
