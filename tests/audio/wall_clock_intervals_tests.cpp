#include "audio/click_detector.h"
#include "audio/click_sound.h"
#include "audio/wall_clock_intervals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace velkora::audio {
namespace {

constexpr double nominalRate = 48000.0;
constexpr double deviceRate = 43800.0; // what a busy machine's microphone delivered per second of the wall
constexpr double startMs = 1.0e12;     // the wall clock when the first sample was taken
constexpr double firstBeginsMs = startMs + 3000.0;
constexpr std::int64_t blockSamples = 2048;

struct LiveInterval {
    ClickInterval counts;
    IntervalCut cut;
};

// The samples heard as the page hears its microphone: blocks of 2048, each
// stamped with the wall time at which it arrived, late by up to 30 ms of
// delivery (one in four on time), the device's clock running at deviceRate,
// and standing still for standstillMs after standstillAtSample.
std::vector<LiveInterval> hearLive(const std::vector<float>& samples, ClickDetector& detector,
                                   std::int64_t standstillAtSample = -1, double standstillMs = 0.0)
{
    WallClockIntervals wall(nominalRate, firstBeginsMs, 10.0, 3.0);
    std::mt19937 delays(7);
    std::vector<IntervalCut> closed;
    for (std::int64_t at = 0; at + blockSamples <= static_cast<std::int64_t>(samples.size()); at += blockSamples) {
        const std::int64_t end = at + blockSamples;
        const double late = delays() % 4 == 0 ? 0.0 : static_cast<double>(delays() % 30000) / 1000.0;
        const double stood = standstillAtSample >= 0 && end > standstillAtSample ? standstillMs : 0.0;
        const double arrived = startMs + static_cast<double>(end) * 1000.0 / deviceRate + stood + late;
        std::size_t fed = 0;
        for (const IntervalCut& cut : wall.block(blockSamples, arrived)) {
            detector.feed(samples.data() + at + fed, cut.at - fed);
            fed = cut.at;
            detector.cutInterval();
            if (cut.closes)
                closed.push_back(cut);
        }
        detector.feed(samples.data() + at + fed, static_cast<std::size_t>(blockSamples) - fed);
    }
    // A click is counted where it ends, in the interval in which it began: read them once all are heard.
    std::vector<LiveInterval> intervals;
    for (std::size_t k = 0; k < closed.size(); ++k)
        intervals.push_back({detector.intervals().at(k), closed[k]});
    return intervals;
}

std::int64_t clicksIn(const std::vector<Click>& clicks, std::int64_t from, std::int64_t to)
{
    std::int64_t n = 0;
    for (const Click& c : clicks)
        n += c.sample >= from && c.sample < to ? 1 : 0;
    return n;
}

std::vector<float> counterSound(double seconds)
{
    ClickSoundSettings sound;
    sound.shape = ClickShape::tick;
    sound.sampleRate = static_cast<int>(nominalRate);
    return clickSound(poissonClickTimes(600.0, seconds, 11), seconds, sound);
}

// The device delivers 43,800 samples a second where the page was told
// 48,000: the live path hears the same clicks as the file path, bit for bit,
// and cuts its intervals where the wall clock says (every 438,000 samples),
// not every 480,000; their live time is the wall's, so the rate over it
// stays that of the sound. Without the wall clock each interval would hold
// 10.96 s of the wall and count 9.6 % too many.
TEST(WallClockIntervals, CutsByTheWallWhereTheDevicesRateDiffersAndHearsTheFilesClicks)
{
    const std::vector<float> samples = counterSound(130.0);
    ClickDetector file(nominalRate, 10.0);
    file.feed(samples.data(), samples.size());
    ClickDetector live(nominalRate, ClickDetector::CutByCaller{});
    const std::vector<LiveInterval> intervals = hearLive(samples, live);

    ASSERT_EQ(live.clicks().size(), file.clicks().size());
    for (std::size_t k = 0; k < file.clicks().size(); ++k) {
        ASSERT_EQ(live.clicks()[k].sample, file.clicks()[k].sample) << k;
        ASSERT_EQ(live.clicks()[k].peak, file.clicks()[k].peak) << k;
    }
    // 130 s of sound at 48 kHz are 142.5 s of the wall: 13 whole intervals after the first 3 s.
    ASSERT_EQ(intervals.size(), 13u);
    for (std::size_t k = 0; k < intervals.size(); ++k) {
        const ClickInterval& i = intervals[k].counts;
        EXPECT_EQ(i.firstSample, 131400 + 438000 * static_cast<std::int64_t>(k)) << k;
        EXPECT_EQ(i.samples, 438000) << k;
        EXPECT_EQ(i.clicks, clicksIn(file.clicks(), i.firstSample, i.firstSample + i.samples)) << k;
        EXPECT_FALSE(intervals[k].cut.holed);
        EXPECT_EQ(intervals[k].cut.wallSeconds, 10.0);
        const double liveSeconds = static_cast<double>(i.liveSamples) / static_cast<double>(i.samples) * 10.0;
        EXPECT_GT(liveSeconds, 9.5); // the samples' own clock would give 9.1 s
        // 600 a minute over the wall's live time, as the device's sound has them.
        const double perMinute = static_cast<double>(i.clicks) / liveSeconds * 60.0 * nominalRate / deviceRate;
        EXPECT_NEAR(perMinute, 600.0, 4.0 * std::sqrt(100.0) * 6.0) << k;
    }
}

// The device stands still for 22 s (asleep, its microphone taken away): the
// interval that ran, the one wholly in the standstill and the one in which
// the sound came back are gaps; the intervals around them are cut where the
// wall says and counted as before, and no interval is lost or shifted.
TEST(WallClockIntervals, AStandstillLeavesTheIntervalsItTouchesAsGapsAndShiftsNone)
{
    const std::vector<float> samples = counterSound(130.0);
    ClickDetector file(nominalRate, 10.0);
    file.feed(samples.data(), samples.size());
    ClickDetector live(nominalRate, ClickDetector::CutByCaller{});
    const std::int64_t stoodAt = 131400 + 438000 * 4 + 219000; // halfway through the fifth interval
    const std::vector<LiveInterval> intervals = hearLive(samples, live, stoodAt, 22000.0);

    // 142.5 s of sound and 22 s of standstill on the wall: 16 intervals after the first 3 s.
    ASSERT_EQ(intervals.size(), 16u);
    const std::int64_t resumed = stoodAt / blockSamples * blockSamples; // the block that came late
    for (std::size_t k = 0; k < intervals.size(); ++k) {
        const ClickInterval& i = intervals[k].counts;
        const bool touched = k >= 4 && k <= 6;
        EXPECT_EQ(intervals[k].cut.holed, touched) << k;
        if (touched)
            continue;
        // After the standstill, the wall runs 22 s ahead of the samples.
        const std::int64_t first = k < 4 ? 131400 + 438000 * static_cast<std::int64_t>(k)
                                         : 131400 + 438000 * static_cast<std::int64_t>(k) - 963600;
        EXPECT_NEAR(static_cast<double>(i.firstSample), static_cast<double>(first), 1.0) << k;
        EXPECT_EQ(i.clicks, clicksIn(file.clicks(), i.firstSample, i.firstSample + i.samples)) << k;
    }
    EXPECT_EQ(intervals[5].counts.samples, 0); // wholly in the standstill
    EXPECT_EQ(intervals[6].counts.firstSample, resumed);
}

} // namespace
} // namespace velkora::audio
