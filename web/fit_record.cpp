/*
 * Writes the drawn part of a fit report as one line of numbers and reads it back. pictureRecord()
 * and reportFromPictureRecord() must go through the same values in the same order, as the numbers
 * carry no names; a change to one needs the same change in the other, and a new "v1" mark if old
 * records are to be refused. Fields outside the record keep their defaults in the report read
 * back.
 */
#include "web/fit_record.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace velkora::web {

namespace {

// Hexadecimal notation gives each double's bits without rounding: 1.5 is typically written as
// 0x1.8p+0. The space after it is part of the format, as Tokens::next() requires it.
void put(std::string& out, double x)
{
    char text[40];
    std::snprintf(text, sizeof text, "%a ", x);
    out += text;
}

class Tokens {
public:
    explicit Tokens(std::string_view s) : text_(s) {}
    bool next(double& x)
    {
        while (at_ < text_.size() && text_[at_] == ' ')
            ++at_;
        // A number without a space after it is refused, so a record cut off inside its last number
        // fails instead of yielding a wrong value.
        const std::size_t end = text_.find(' ', at_);
        if (at_ >= text_.size() || end == std::string::npos)
            return false;
        const std::string token = text_.substr(at_, end - at_);
        char* stop = nullptr;
        x = std::strtod(token.c_str(), &stop);
        at_ = end + 1;
        return stop == token.c_str() + token.size();
    }

private:
    std::string text_;
    std::size_t at_ = 0;
};

} // namespace

// The record: sampleAll, members?, n, then L, D, a, b; with members c0 c1 c2,
// their background and the three activities; then n times start end counts
// expected (and the members' expected).
std::string pictureRecord(const FitReport& r)
{
    std::string out = "v1 ";
    const ChainFit& f = r.fit;
    put(out, r.sampleAll ? 1.0 : 0.0);
    put(out, r.members ? 1.0 : 0.0);
    // A report without data writes 0 here, which the reader refuses.
    put(out, static_cast<double>(f.data.size()));
    for (double x : {f.loadMinutes.value, f.delayMinutes.value, f.peakCpm.value, f.backgroundCpm.value})
        put(out, x);
    if (r.members) {
        for (double c : r.members->activityCoefficients)
            put(out, c);
        put(out, r.members->backgroundCpm.value);
        for (const Estimate& a : r.members->activitiesCpm)
            put(out, a.value);
    }
    for (std::size_t i = 0; i < f.data.size(); ++i) {
        put(out, f.data[i].startMinutes);
        put(out, f.data[i].endMinutes);
        put(out, f.data[i].counts);
        put(out, f.expected[i]);
        if (r.members)
            put(out, r.members->expected[i]);
    }
    return out;
}

std::optional<FitReport> reportFromPictureRecord(std::string_view record)
{
    if (!record.starts_with("v1 "))
        return std::nullopt;
    Tokens t(record.substr(3));
    FitReport r;
    double sampleAll, members, n;
    // The range test is phrased so that NaN fails it as well, and it comes before n is converted
    // to an integer.
    if (!t.next(sampleAll) || !t.next(members) || !t.next(n) || !(n >= 1.0 && n <= 1e7))
        return std::nullopt;
    r.sampleAll = sampleAll != 0.0;
    ChainFit& f = r.fit;
    if (!t.next(f.loadMinutes.value) || !t.next(f.delayMinutes.value) || !t.next(f.peakCpm.value) ||
        !t.next(f.backgroundCpm.value))
        return std::nullopt;
    if (members != 0.0) {
        MembersFit m;
        for (double& c : m.activityCoefficients)
            if (!t.next(c))
                return std::nullopt;
        if (!t.next(m.backgroundCpm.value))
            return std::nullopt;
        for (Estimate& a : m.activitiesCpm)
            if (!t.next(a.value))
                return std::nullopt;
        r.members = std::move(m);
    }
    const auto count = static_cast<std::size_t>(n);
    for (std::size_t i = 0; i < count; ++i) {
        CountInterval interval;
        double expected, membersExpected;
        // membersExpected is read, and later used, only when the record has members.
        if (!t.next(interval.startMinutes) || !t.next(interval.endMinutes) || !t.next(interval.counts) ||
            !t.next(expected) || (r.members && !t.next(membersExpected)))
            return std::nullopt;
        f.data.push_back(interval);
        f.expected.push_back(expected);
        if (r.members)
            r.members->expected.push_back(membersExpected);
    }
    return r;
}

} // namespace velkora::web
