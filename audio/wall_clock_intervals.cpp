/*
 * Cuts a stream of sample blocks at evenly spaced wall-clock boundaries. block() first brings the
 * reference arrival and the rate up to date, then turns the boundaries that fall due into cuts,
 * and cut() moves next_ on. Blocks must come in order of arrival, since samples_ is their running
 * count.
 */
#include "audio/wall_clock_intervals.h"

#include <algorithm>
#include <cmath>

namespace velkora::audio {

WallClockIntervals::WallClockIntervals(double nominalRate, double firstBeginsMs, double intervalSeconds,
                                       double stallSeconds)
    : firstBeginsMs_(firstBeginsMs), intervalMs_(intervalSeconds * 1000.0),
      stallMs_(stallSeconds * 1000.0), rate_(nominalRate)
{
}

void WallClockIntervals::beginStretch(const Arrival& arrival)
{
    recent_.assign(1, arrival);
    reference_ = arrival;
    stretchBegan_.assign(1, arrival);
}

void WallClockIntervals::cut(std::vector<IntervalCut>& cuts, std::size_t at)
{
    IntervalCut c;
    // Keeps the positions within a block from running backwards.
    c.at = cuts.empty() ? at : std::max(at, cuts.back().at);
    if (next_ > 0) {
        c.closes = true;
        c.holed = runningHoled_;
        // With a start at 0 ms, first sound at 400 ms and an end at 1000 ms this is 0.6 s; an
        // interval over before the first sound gets 0.
        c.wallSeconds = std::max(0.0, boundaryMs(next_) - std::max(boundaryMs(next_ - 1), firstSoundMs_)) / 1000.0;
    }
    runningHoled_ = false;
    ++next_;
    cuts.push_back(c);
}

std::vector<IntervalCut> WallClockIntervals::block(std::size_t count, double arrivedMs)
{
    std::vector<IntervalCut> cuts;
    const std::int64_t begin = samples_;
    const std::int64_t end = samples_ + static_cast<std::int64_t>(count);
    const Arrival arrival{arrivedMs, end};
    if (recent_.empty()) {
        firstSoundMs_ = arrivedMs - static_cast<double>(count) * 1000.0 / rate_; // the nominal rate, so far
        beginStretch(arrival);
    } else if (arrivedMs - wallOf(static_cast<double>(end)) > stallMs_) {
        // A standstill before this block: the interval that ran lost samples, and so did every
        // one that began before the sound came back.
        const double resumedMs = arrivedMs - static_cast<double>(count) * 1000.0 / rate_;
        if (next_ > 0)
            runningHoled_ = true;
        // Boundaries passed in silence are cut at the block's start. cut() clears the mark, so it
        // is set again for the interval just begun.
        while (boundaryMs(next_) < resumedMs) {
            cut(cuts, 0);
            runningHoled_ = true;
        }
        beginStretch(arrival);
    } else {
        recent_.push_back(arrival);
        if (recent_.size() > static_cast<std::size_t>(referenceBlocks))
            recent_.pop_front();
        if (stretchBegan_.size() < static_cast<std::size_t>(referenceBlocks))
            stretchBegan_.push_back(arrival);
        const auto offset = [&](const Arrival& a) { return a.ms - static_cast<double>(a.end) * 1000.0 / rate_; };
        const auto earlier = [&](const Arrival& a, const Arrival& b) { return offset(a) < offset(b); };
        reference_ = *std::min_element(recent_.begin(), recent_.end(), earlier);
        const Arrival began = *std::min_element(stretchBegan_.begin(), stretchBegan_.end(), earlier);
        // 47952 samples over 1000 ms give a rate of 47952.
        if (reference_.ms - began.ms >= rateSeconds * 1000.0)
            rate_ = static_cast<double>(reference_.end - began.end) * 1000.0 / (reference_.ms - began.ms);
    }
    for (;;) {
        // Reference sample 48000 at 1000 ms and a boundary at 1010 ms give 48480 at 48 kHz. One
        // exactly at the block's end is still cut here.
        const double at = std::round(static_cast<double>(reference_.end) +
                                     (boundaryMs(next_) - reference_.ms) * rate_ / 1000.0);
        if (at > static_cast<double>(end))
            break;
        cut(cuts, static_cast<std::size_t>(std::max<double>(0.0, at - static_cast<double>(begin))));
    }
    samples_ = end;
    return cuts;
}

} // namespace velkora::audio
