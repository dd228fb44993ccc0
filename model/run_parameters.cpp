/*
 * Turns three minute texts into whole minutes and the seconds derived from them, with or without
 * limits. The order matters: endSeconds is computed from loadSeconds, and the limit of the time
 * point from both, so loading comes first, then the total, then the point.
 */
#include "model/run_parameters.h"

#include "runtime/integer_text.h"

namespace velkora {

void RunParameters::deriveLoadSeconds()
{
    // A float holds whole numbers exactly up to 2^24, so limited loads (at most 2700 s) come out
    // exact; larger unlimited ones may be rounded.
    const float seconds = static_cast<float>(loadMinutes) * 60.0f;
    loadSeconds = static_cast<double>(seconds);
}

void RunParameters::deriveEndSeconds()
{
    // The product is taken in 64 bits because an unlimited total times 60 can exceed 32 bits.
    const std::int64_t totalSeconds = std::int64_t{totalMinutes} * 60;
    endSeconds = roundToInt32(static_cast<double>(totalSeconds) + loadSeconds);
}

void RunParameters::derivePointSeconds()
{
    // A 32-bit product: wraps like the stored variable would.
    pointSeconds = static_cast<std::int32_t>(static_cast<std::uint32_t>(pointMinutes) * 60u);
}

std::int32_t RunParameters::pointLimit() const
{
    // With load 15 and total 45 this is (3600 - 900) / 60 - 1 = 44, one minute short of the total.
    return roundToInt32((static_cast<double>(endSeconds) - loadSeconds) / 60.0 - 1.0);
}

void RunParameters::setFromTexts(std::string_view loadText, std::string_view totalText,
                                 std::string_view pointText)
{
    loadMinutes = textToInt(loadText);
    deriveLoadSeconds();
    totalMinutes = textToInt(totalText);
    deriveEndSeconds();
    pointMinutes = textToInt(pointText);
    derivePointSeconds();
}

LimitedMinutes RunParameters::setLimitedFromTexts(std::string_view loadText,
                                                  std::string_view totalText,
                                                  std::string_view pointText)
{
    if (!loadText.empty())
        loadMinutes = textToInt(loadText);
    if (!totalText.empty())
        totalMinutes = textToInt(totalText);
    if (!pointText.empty())
        pointMinutes = textToInt(pointText);

    if (loadMinutes > maxLoadMinutes)
        loadMinutes = maxLoadMinutes;
    if (loadMinutes < minLoadMinutes)
        loadMinutes = minLoadMinutes;
    deriveLoadSeconds();

    if (totalMinutes > maxTotalMinutes)
        totalMinutes = maxTotalMinutes;
    if (totalMinutes < minTotalMinutes)
        totalMinutes = minTotalMinutes;
    deriveEndSeconds();

    const std::int32_t limit = pointLimit();
    if (pointMinutes > limit)
        pointMinutes = limit;
    if (pointMinutes < 1)
        pointMinutes = 1;
    derivePointSeconds();

    return {loadMinutes, totalMinutes, pointMinutes};
}

} // namespace velkora
