/*
 * Turns option texts into checked values and returns an empty optional for whatever it refuses,
 * leaving the message to the caller. Decimal numbers, including those inside a loading time or a
 * background, pass through numberOption and its bounds; words must match exactly, case included;
 * sessions and seeds are read as unsigned integers that must use up the whole text.
 */
#include "fit/fit_options.h"

#include "measurement/text_dialect.h"

#include <charconv>
#include <cmath>

namespace velkora {

std::optional<double> numberOption(const NumberOption& option, std::string_view text, bool decimalComma)
{
    // The text as it stands: a blank around it is no part of a number.
    if (text.empty() || trimmed(text).size() != text.size())
        return std::nullopt;
    const auto value = parseDecimal(text, decimalComma);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. Both bounds are allowed values.
    if (!value || !(*value >= option.low && *value <= option.high))
        return std::nullopt;
    return value;
}

std::optional<double> loadOption(std::string_view text, bool decimalComma)
{
    if (text == schema::saturatedWord)
        return unbounded;
    return numberOption(schema::load, text, decimalComma);
}

std::optional<BackgroundCount> backgroundOption(std::string_view text, bool decimalComma)
{
    const auto slash = text.find('/');
    if (slash == std::string_view::npos) {
        // "15": a rate per minute, weighed as one minute's count
        const auto rate = numberOption({"", "", 0.0, schema::maxBackgroundCounts, ""}, text, decimalComma);
        if (!rate || *rate != std::floor(*rate))
            return std::nullopt;
        // "15" and "150/10" give the same rate, but the ten minutes hold ten times the counts and
        // so fix it more closely.
        return BackgroundCount{*rate, 1.0};
    }
    const std::string_view countsText = text.substr(0, slash), minutesText = text.substr(slash + 1);
    const auto counts = numberOption({"", "", 0.0, schema::maxBackgroundCounts, ""}, countsText, decimalComma);
    const auto minutes = numberOption({"", "", 0.0, schema::maxBackgroundMinutes, ""}, minutesText, decimalComma);
    // The bounds let 0 minutes through, yet a rate needs a time above 0: "0/10" is accepted, "3/0"
    // and "2.5/10" are not.
    if (!counts || !minutes || *counts != std::floor(*counts) || !(*minutes > 0.0))
        return std::nullopt;
    return BackgroundCount{*counts, *minutes};
}

std::optional<double> timeUnitOption(std::string_view text)
{
    // The factor multiplies a time to give minutes: 90 s becomes 1.5.
    if (text == "s")
        return 1.0 / 60.0;
    if (text == "min")
        return 1.0;
    if (text == "h")
        return 60.0;
    return std::nullopt;
}

std::optional<bool> sampleAllOption(std::string_view text)
{
    if (text == "po218")
        return false;
    if (text == "all")
        return true;
    return std::nullopt;
}

std::optional<std::size_t> sessionOption(std::string_view text)
{
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // Six characters at most, leading zeros included, so the largest session is 999999. The end
    // check refuses "3a", and an unsigned from_chars takes no sign.
    if (text.size() > 6 || error != std::errc() || end != text.data() + text.size() || number == 0)
        return std::nullopt;
    return number;
}

std::optional<std::uint64_t> seedOption(std::string_view text)
{
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A value above 2^64 - 1 sets error rather than wrapping round; 0 is a valid seed, unlike a
    // session number.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace velkora
