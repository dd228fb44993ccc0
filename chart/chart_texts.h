#pragma once
// The chart's own texts.

#include <string_view>

namespace velkora::chart_texts {

inline constexpr std::string_view title = "Betazählrate über der Zeit (ohne Nullrate), nach Beladung";
inline constexpr std::string_view timeAxis = "   t /(min)";
inline constexpr std::string_view rateAxis = "R";

} // namespace velkora::chart_texts
