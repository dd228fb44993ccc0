#pragma once
// The chart's own texts.

#include "texts/texts.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velkora::chart_texts {

// The window's: the chart's title and its axes' names.
inline std::string title() { return say(Text::chartTitle); }
inline std::string timeAxis() { return say(Text::chartTimeAxis); }
inline std::string rateAxis() { return say(Text::chartRateAxis); }

// What the chart shows, for those who do not see it:
// "<title>: Beladung 15 min, Gesamtzeit 45 min, Zeitpunkt 30 min, Halbwertszeit 55.7 min"
inline std::string description(std::int32_t loadMinutes, std::int32_t totalMinutes, std::int32_t pointMinutes,
                               std::string_view halfLifeText)
{
    return say(Text::chartDescription, {{"title", title()},
                                        {"load", std::to_string(loadMinutes)},
                                        {"total", std::to_string(totalMinutes)},
                                        {"point", std::to_string(pointMinutes)},
                                        {"halfLife", std::string(halfLifeText)}});
}

} // namespace velkora::chart_texts
