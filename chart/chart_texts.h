#pragma once
// The chart's own texts.

#include <cstdint>
#include <string>
#include <string_view>

namespace velkora::chart_texts {

inline constexpr std::string_view title = "Betazählrate über der Zeit (ohne Nullrate), nach Beladung";
inline constexpr std::string_view timeAxis = "   t /(min)";
inline constexpr std::string_view rateAxis = "R";

// What the chart shows, for those who do not see it:
// "<title>: Beladung 15 min, Gesamtzeit 45 min, Zeitpunkt 30 min, Halbwertszeit 55.7 min"
inline std::string description(std::int32_t loadMinutes, std::int32_t totalMinutes, std::int32_t pointMinutes,
                               std::string_view halfLifeText)
{
    return std::string(title) + ": Beladung " + std::to_string(loadMinutes) + " min, Gesamtzeit " +
           std::to_string(totalMinutes) + " min, Zeitpunkt " + std::to_string(pointMinutes) +
           " min, Halbwertszeit " + std::string(halfLifeText);
}

} // namespace velkora::chart_texts
