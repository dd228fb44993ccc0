#pragma once
// The three inputs of a computation in whole minutes and the seconds derived
// from them.
//
//   loadSeconds  = float(loadMinutes) * 60.0f, widened to double
//   endSeconds   = round(double(int64 totalMinutes * 60) + loadSeconds)
//   pointSeconds = pointMinutes * 60 (32-bit product)
//   pointLimit   = round((double(endSeconds) - loadSeconds) / 60.0 - 1.0)

#include <array>
#include <cstdint>
#include <string_view>

namespace velkora {

struct LimitedMinutes {
    std::int32_t loadMinutes;
    std::int32_t totalMinutes;
    std::int32_t pointMinutes;
};

struct RunParameters {
    static constexpr std::int32_t minLoadMinutes = 1;
    static constexpr std::int32_t maxLoadMinutes = 45;
    static constexpr std::int32_t minTotalMinutes = 10;
    static constexpr std::int32_t maxTotalMinutes = 180;

    // The texts that the three fields start with: LOAD, TOTAL and POINT.
    static constexpr std::array<std::string_view, 3> defaultTexts = {"15", "45", "30"};
    // The minutes of a default text (0 LOAD, 1 TOTAL, 2 POINT): its digits.
    static constexpr std::int32_t defaultMinutes(std::size_t field)
    {
        std::int32_t minutes = 0;
        for (const char digit : defaultTexts[field])
            minutes = minutes * 10 + (digit - '0');
        return minutes;
    }

    std::int32_t loadMinutes = 0;
    std::int32_t totalMinutes = 0;
    std::int32_t pointMinutes = 0;
    double loadSeconds = 0.0;
    std::int32_t endSeconds = 0;
    std::int32_t pointSeconds = 0;

    // Converts the three texts in order, deriving each value's seconds right
    // after it; no limits. A rejected text raises EConvertError and leaves the
    // values after it untouched.
    void setFromTexts(std::string_view loadText, std::string_view totalText,
                      std::string_view pointText);

    // The values of the default texts, as after loading the form.
    void setDefaults() { setFromTexts(defaultTexts[0], defaultTexts[1], defaultTexts[2]); }

    // Non-empty texts replace their values (empty ones keep the previous
    // value), then the limits are applied, upper bound first, the time point
    // against the new total. A rejected text raises EConvertError: the values
    // converted before it keep their new, unlimited values and nothing is
    // limited or derived.
    LimitedMinutes setLimitedFromTexts(std::string_view loadText, std::string_view totalText,
                                       std::string_view pointText);

private:
    void deriveLoadSeconds();
    void deriveEndSeconds();
    void derivePointSeconds();
    std::int32_t pointLimit() const;
};

} // namespace velkora
