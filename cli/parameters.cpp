/*
 * Turns the three texts of a call into run parameters and collects a notice for each text that was
 * not used as given. The defaults are set first, then the texts go through the field rules and the
 * limits together, and last the values in use are compared with what was typed. Any number of
 * texts other than three yields the plain defaults without a notice.
 */
#include "cli/parameters.h"

#include "model/field_texts.h"
#include "runtime/integer_text.h"
#include "runtime/visible_text.h"
#include "texts/sim_texts.h"

#include <array>

namespace velkora::sim {

LimitedRun limitedParameters(const std::vector<std::string>& texts)
{
    LimitedRun result;
    RunParameters& p = result.parameters;
    p.setDefaults();
    if (texts.size() != 3)
        return result;
    std::array<std::string, 3> fields;
    for (std::size_t i = 0; i < 3; ++i)
        fields[i] = fieldTextAsTaken(texts[i]);
    // The defaults must already be set, because an emptied field keeps the value that stands
    // there.
    const LimitedMinutes limited = p.setLimitedFromTexts(fields[0], fields[1], fields[2]);

    const std::array<std::string, 3> names = {say(SimText::simArgumentLoad), say(SimText::simArgumentTotal),
                                              say(SimText::simArgumentPoint)};
    const std::array<std::int32_t, 3> used = {limited.loadMinutes, limited.totalMinutes, limited.pointMinutes};
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string shown = names[i] + " " + visibleText(texts[i]);
        // The length is tested first: an overlong text has an empty field by now, so the
        // comparison below would pass over it in silence. A text that was empty from the start
        // gets no notice.
        if (isOverlongFieldText(texts[i]))
            result.notices.push_back(say(SimText::simTextTooLong, {{"text", shown},
                                                                   {"bytes", std::to_string(maxFieldTextBytes)},
                                                                   {"used", intToText(used[i])}}));
        else if (!fields[i].empty() && textToInt(fields[i]) != used[i])
            result.notices.push_back(say(SimText::simTextLimited, {{"text", shown}, {"used", intToText(used[i])}}));
    }
    return result;
}

} // namespace velkora::sim
