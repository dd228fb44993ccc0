/*
 * Judges what is typed into a recording before it is stored, and answers with a fault, a doubt or
 * a cleaned text, never with words for the page. A typed entry goes through readEntry first; the
 * number it accepts can then be weighed by doubtAbout against the other entries, which
 * countsByInterval brings to counts per interval whether counts or readings are kept. Nothing here
 * holds state or changes the recording.
 */
#include "measurement/recording_checks.h"

#include "measurement/text_dialect.h"
#include "runtime/decimal_text.h"
#include "runtime/utf8_text.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace velkora {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The list must not be empty: with n = 0 the index n / 2 - 1 would wrap round. Taken by value, so
// the sort leaves the caller's order alone.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Each interval's counts as the recording holds them: readings become their differences.
std::map<int, double> countsByInterval(const Recording& r, int without)
{
    std::map<int, double> counts;
    if (!r.readings) {
        counts = r.entries;
        counts.erase(without);
        return counts;
    }
    // Interval -1 stands for the end of loading, so interval 0 is divided by 1. A gap is spread
    // evenly: start 100, 160 at interval 0 and 340 at 3 give 60 and (340 - 160) / 3 = 60.
    int before = -1;
    double reading = r.startReading;
    for (const auto& [k, v] : r.entries) {
        if (k == without)
            continue;
        // A reading that falls gives no count, yet it becomes the base of the next difference.
        if (v >= reading)
            counts[k] = (v - reading) / (k - before);
        before = k;
        reading = v;
    }
    return counts;
}

} // namespace

bool isMissedMark(std::string_view typed)
{
    const std::string typedFolded = folded(trimmed(typed));
    for (std::string_view mark : {"-", "\xE2\x80\x93", "\xE2\x80\x94", "x", "?", "verpasst", "fehlt", "missed", "missing"})
        if (typedFolded == mark)
            return true;
    return false;
}

EntryReading readEntry(std::string_view text)
{
    EntryReading e;
    const std::string_view t = trimmed(text);
    if (t.empty()) {
        e.fault = EntryFault::empty;
        return e;
    }
    std::size_t digits = 0;
    while (digits < t.size() && (isDigit(t[digits]) || t[digits] == '.' || t[digits] == ','))
        ++digits;
    if (digits > 0 && digits < t.size() && (t[digits] == ' ' || t[digits] == '\t')) {
        // "400 Impulse", "400 cpm": the number alone is what is wanted
        e.fault = EntryFault::extraText;
        e.number = std::string(t.substr(0, digits));
        return e;
    }
    // Asked before parseDecimal, which could take "1.000" for one.
    if (const auto groups = parseDigitGroups(t)) {
        e.fault = EntryFault::digitGroups;
        e.number = shortestText(groups->value);
        return e;
    }
    const bool plain = std::all_of(t.begin(), t.end(), [](char c) {
        return isDigit(c) || c == '.' || c == ',' || c == '-' || c == '+';
    });
    const auto v = plain ? parseDecimal(t, true) : std::nullopt;
    if (!v) {
        e.fault = EntryFault::notANumber;
        return e;
    }
    // As a double, -0 is not below zero, so its sign is looked for in the text.
    if (*v < 0.0 || (*v == 0.0 && t.front() == '-'))
        e.fault = EntryFault::negative;
    else if (*v != std::floor(*v))
        e.fault = EntryFault::notWhole;
    else if (*v > 1e12)
        e.fault = EntryFault::tooLarge;
    else
        e.value = *v + 0.0; // "+0" and "0" alike
    return e;
}

EntryDoubt doubtAbout(const Recording& r, int index, double value)
{
    EntryDoubt doubt;
    if (r.readings) {
        // The reading before this one: the nearest entry before it, or the start.
        double previous = r.startReading;
        for (const auto& [k, v] : r.entries)
            if (k < index)
                previous = v;
        if (value < previous) {
            doubt.kind = EntryDoubt::Kind::readingFalls;
            doubt.previous = previous;
            return doubt;
        }
    }
    double count = value;
    if (r.readings) {
        int before = -1;
        double reading = r.startReading;
        for (const auto& [k, v] : r.entries)
            if (k < index) {
                before = k;
                reading = v;
            }
        // The mean over the gap since the last entry: 500 at interval 4 after 200 at 1 gives 300 /
        // 3 = 100.
        count = (value - reading) / (index - before);
    }
    const double most = EntryDoubtRule::mostPerSecond * r.intervalSeconds;
    if (count > most) {
        doubt.kind = EntryDoubt::Kind::beyondCounter;
        doubt.most = most;
        return doubt;
    }
    // The interval's own older entry is left out, so a correction is not weighed against what it
    // replaces.
    const std::map<int, double> counts = countsByInterval(r, index);
    std::vector<std::pair<int, double>> nearest(counts.begin(), counts.end());
    std::sort(nearest.begin(), nearest.end(), [index](const auto& a, const auto& b) {
        return std::abs(a.first - index) < std::abs(b.first - index);
    });
    if (nearest.size() > static_cast<std::size_t>(EntryDoubtRule::neighbours))
        nearest.resize(EntryDoubtRule::neighbours);
    if (nearest.size() < static_cast<std::size_t>(EntryDoubtRule::neighboursNeeded))
        return doubt;
    std::vector<double> values;
    for (const auto& n : nearest)
        values.push_back(n.second);
    const double typical = median(values);
    const double spread = EntryDoubtRule::sigmas * std::sqrt(typical);
    // With a median of 300 the spread is 69.3, so a count above 979.3 or below 30.7 is doubted. At
    // a median of 144 or less the lower bound is not above zero, and a count of 0 passes.
    if (count > EntryDoubtRule::factor * typical + spread + EntryDoubtRule::slack ||
        count < typical / EntryDoubtRule::factor - spread) {
        doubt.kind = EntryDoubt::Kind::farFromNeighbours;
        doubt.typical = typical;
    }
    return doubt;
}

StartDoubt doubtAboutStart(double loadingEndedSeconds, double nowSeconds)
{
    StartDoubt doubt;
    const double ago = nowSeconds - loadingEndedSeconds;
    if (ago > StartDoubtRule::longAgoSeconds)
        doubt = {StartDoubt::Kind::longAgo, ago};
    else if (-ago > StartDoubtRule::aheadSeconds)
        doubt = {StartDoubt::Kind::ahead, -ago};
    return doubt;
}

std::string recordingName(std::string_view typed)
{
    std::string name;
    // The cast matters where char is signed: the bytes of an umlaut would be negative and be taken
    // for control bytes. A line break becomes a blank, which keeps the name on its one header
    // line.
    for (char c : typed)
        name += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? ' ' : c;
    std::string_view t = trimmed(name);
    // At most 80 characters, cut before a character's continuation bytes.
    std::size_t end = 0, characters = 0;
    while (end < t.size() && characters < 80) {
        ++end;
        while (end < t.size() && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80)
            ++end;
        ++characters;
    }
    // Trimmed again, since the cut can fall just after a blank.
    return std::string(trimmed(t.substr(0, end)));
}

} // namespace velkora
