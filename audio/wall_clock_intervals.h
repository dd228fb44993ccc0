#pragma once
// A live sound's intervals on the wall clock. The samples arrive in blocks,
// each stamped with the wall time at which it arrived. A device's own rate
// may differ from the nominal one (a sound card's crystal, a busy machine
// that drops samples now and then), and a device may stand still (asleep,
// taken away, a tab in the background): so the intervals are cut by the
// wall clock, and the samples are counted by their own.
//
// The wall time of sample s is
//   w(s) = a_ref + (s - s_ref) / rate
// where (a_ref, s_ref) is the arrival and the end of the block that came
// earliest for its samples among the last referenceBlocks (an arrival is
// late by the delivery's delay, never early), and rate is the samples' own
// rate between the earliest of the stretch's first referenceBlocks and the
// latest reference, the nominal rate until they lie rateSeconds apart. An interval that ends at
// wall time B ends before sample round(w^-1(B)).
//
// A block that arrives more than stallSeconds later than w says is a
// standstill: the samples of that time are missing, every interval that it
// touches is a gap (`holed`), and the stretch and its reference begin anew
// (the rate is measured again from it, the one measured before kept till then). The wall time of an interval is that from its start, or from
// the first sound where that came later, to its end: the live time is that
// share of it in which the samples could hear a click.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace velkora::audio {

// Where an interval ends in a block: before sample `at` of it (0 .. the
// block's count). The first cut begins the first interval and closes none.
struct IntervalCut {
    std::size_t at = 0;
    bool closes = false;       // an interval ended here: the two fields below are its
    double wallSeconds = 0.0;  // the wall time of the ended interval that had sound to hear
    bool holed = false;        // samples were missing in it: a gap
};

class WallClockIntervals {
public:
    static constexpr int referenceBlocks = 16;
    static constexpr double rateSeconds = 1.0;

    // Intervals of intervalSeconds on the wall clock (milliseconds of it),
    // the first beginning at firstBeginsMs (earlier than the first block: it
    // begins with the first sample).
    WallClockIntervals(double nominalRate, double firstBeginsMs, double intervalSeconds, double stallSeconds);

    // The next block of `count` samples, arrived at arrivedMs: where intervals end in it, in order.
    std::vector<IntervalCut> block(std::size_t count, double arrivedMs);

    // The samples' own rate as measured, per second.
    double rate() const { return rate_; }

private:
    struct Arrival {
        double ms;
        std::int64_t end; // the samples up to here had arrived
    };
    double wallOf(double sample) const { return reference_.ms + (sample - static_cast<double>(reference_.end)) * 1000.0 / rate_; }
    double boundaryMs(std::int64_t k) const { return firstBeginsMs_ + static_cast<double>(k) * intervalMs_; }
    void cut(std::vector<IntervalCut>& cuts, std::size_t at);
    void beginStretch(const Arrival& arrival);

    double firstBeginsMs_;
    double intervalMs_;
    double stallMs_;
    double rate_;
    std::int64_t samples_ = 0;
    std::int64_t next_ = 0;         // the boundary to come: the start of interval next_
    double firstSoundMs_ = 0.0;     // the wall time of the first sample
    bool runningHoled_ = false;
    std::deque<Arrival> recent_;
    Arrival reference_{0.0, 0};
    std::vector<Arrival> stretchBegan_; // the stretch's first blocks, for the rate
};

} // namespace velkora::audio
