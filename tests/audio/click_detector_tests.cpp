#include "audio/click_counts.h"
#include "audio/click_detector.h"
#include "audio/click_sound.h"
#include "fit/chain_fit.h"
#include "practice/synthetic_counts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

namespace velkora::audio {
namespace {

// The true clicks of each interval of a track.
std::vector<std::int64_t> trueCounts(const std::vector<double>& times, double intervalSeconds, std::size_t intervals)
{
    std::vector<std::int64_t> counts(intervals, 0);
    for (double t : times) {
        const auto k = static_cast<std::size_t>(t / intervalSeconds);
        if (k < intervals)
            ++counts[k];
    }
    return counts;
}

SoundTrack trackOf(const std::vector<float>& samples, int rate)
{
    SoundTrack track;
    track.sampleRate = rate;
    track.samples = samples;
    return track;
}

struct TrackCase {
    const char* name;
    ClickShape shape;
    double beepSeconds;
    double cpm;
    double minutes;
    int sampleRate;
    double noise;       // RMS
    double spread;      // of the clicks' loudness
    double gainAtEnd;
    double babble;      // RMS
    double doorsPerMinute;
};

// The counts per interval, over the live time, against the clicks that were
// made, on three seeds: within 1 % in all, and each interval within 1 %,
// beyond the chance by which clicks fall into dead time (which clicks the
// live time's correction stands for is random: 3 of its deviations in all,
// 4.5 in an interval, of which there are some 500).
class ClickTracks : public ::testing::TestWithParam<TrackCase> {};

TEST_P(ClickTracks, CountsOverLiveTimeMatchTheClicksWithinOnePercent)
{
    const TrackCase& c = GetParam();
    double corrected = 0.0, made = 0.0, dead = 0.0, chance = 0.0;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        ClickSoundSettings sound;
        sound.sampleRate = c.sampleRate;
        sound.shape = c.shape;
        sound.beepSeconds = c.beepSeconds;
        sound.noiseLevel = c.noise;
        sound.loudnessSpread = c.spread;
        sound.gainAtEnd = c.gainAtEnd;
        sound.babbleLevel = c.babble;
        sound.doorsPerMinute = c.doorsPerMinute;
        sound.seed = seed;
        const double seconds = c.minutes * 60.0;
        const std::vector<double> times = poissonClickTimes(c.cpm, seconds, seed + 10);
        const ClickCounts counted = countClicks(trackOf(clickSound(times, seconds, sound), c.sampleRate), 60.0);
        const std::vector<std::int64_t> truth = trueCounts(times, 60.0, counted.intervals.size());
        for (std::size_t k = 0; k < truth.size(); ++k) {
            const double estimate = counted.intervals[k].counts / counted.intervals[k].liveShare;
            const double t = static_cast<double>(truth[k]);
            const double d = 1.0 - counted.intervals[k].liveShare;
            corrected += estimate;
            made += t;
            chance += t * d / (1.0 - d);
            EXPECT_LE(std::fabs(estimate - t), 0.01 * t + 4.5 * std::sqrt(t * d / (1.0 - d)) + 1.0)
                << c.name << ", seed " << seed << ", interval " << k;
        }
        dead += counted.deadShare / 3.0;
    }
    EXPECT_LT(std::fabs(corrected - made), 0.01 * made + 3.0 * std::sqrt(chance))
        << c.name << ": " << corrected << " counted over live time, " << made << " made; dead " << dead * 100.0
        << " %";
}

// Rates of 60 to 6000 per minute (18000 for the spikes of an earphone
// output), each shape, 8 to 96 kHz, a room's noise at -54 and -40 dB of full
// scale (RMS), clicks at -6 to -14 dB (peak), their loudness varying, the
// gain drifting by a factor of three, speech across the room (-46 dB RMS) and
// a door shut now and then.
INSTANTIATE_TEST_SUITE_P(
    ShapesRatesAndRooms, ClickTracks,
    ::testing::Values(
        TrackCase{"tick60", ClickShape::tick, 0, 60, 10, 16000, 0.002, 0.5, 1, 0, 0},
        TrackCase{"tick600", ClickShape::tick, 0, 600, 4, 44100, 0.002, 0.5, 1, 0, 0},
        TrackCase{"tick6000", ClickShape::tick, 0, 6000, 2, 48000, 0.002, 0.5, 1, 0, 0},
        TrackCase{"spike6000", ClickShape::spike, 0, 6000, 2, 48000, 0.001, 0.3, 1, 0, 0},
        TrackCase{"spike18000", ClickShape::spike, 0, 18000, 1, 48000, 0.001, 0.3, 1, 0, 0},
        TrackCase{"spike600at8kHz", ClickShape::spike, 0, 600, 3, 8000, 0.001, 0.3, 1, 0, 0},
        TrackCase{"beep2ms3000", ClickShape::beep, 0.002, 3000, 2, 48000, 0.002, 0.5, 1, 0, 0},
        TrackCase{"beep10ms600", ClickShape::beep, 0.010, 600, 4, 22050, 0.002, 0.5, 1, 0, 0},
        TrackCase{"beep10ms3000", ClickShape::beep, 0.010, 3000, 2, 96000, 0.002, 0.5, 1, 0, 0},
        TrackCase{"longBeep300", ClickShape::longBeep, 0, 300, 5, 16000, 0.002, 0.5, 1, 0, 0},
        TrackCase{"longBeep600", ClickShape::longBeep, 0, 600, 4, 16000, 0.002, 0.5, 1, 0, 0},
        TrackCase{"quietAndLoud", ClickShape::tick, 0, 600, 5, 16000, 0.002, 0.6, 1, 0, 0},
        TrackCase{"gainFallsToAThird", ClickShape::tick, 0, 600, 10, 16000, 0.002, 0.5, 0.33, 0, 0},
        TrackCase{"gainTriples", ClickShape::beep, 0.004, 600, 10, 16000, 0.002, 0.5, 3.0, 0, 0},
        TrackCase{"noisyRoom", ClickShape::tick, 0, 600, 5, 16000, 0.01, 0.5, 1, 0, 0},
        TrackCase{"speechAndDoors", ClickShape::tick, 0, 600, 10, 16000, 0.002, 0.5, 1, 0.005, 1},
        TrackCase{"beepsInSpeech", ClickShape::beep, 0.005, 300, 10, 48000, 0.002, 0.5, 1, 0.005, 1}),
    [](const ::testing::TestParamInfo<TrackCase>& info) { return std::string(info.param.name); });

// A loudspeaker's clicks heard across a classroom: the table's bounce within
// 1 ms at -5 dB, the walls' reflections at 3 to 20 ms and -3 to -12 dB and a
// diffuse tail. Each click counts once (its echoes counted on their own gave
// 4.1 to 4.8 times the ticks and spikes): the counts over live time lie
// within 3 % of the clicks made, on three seeds, for each shape at 60 and 600
// a minute.
struct RoomCase {
    const char* name;
    ClickShape shape;
    double cpm;
};

class ClickRooms : public ::testing::TestWithParam<RoomCase> {};

TEST_P(ClickRooms, EchoesDoNotCountAsClicks)
{
    const RoomCase& c = GetParam();
    double corrected = 0.0, made = 0.0, chance = 0.0;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        ClickSoundSettings sound;
        sound.sampleRate = 44100;
        sound.shape = c.shape;
        sound.clickLevel = 0.3;
        sound.loudnessSpread = 0.2;
        sound.room = true;
        sound.seed = seed;
        const double seconds = 180.0;
        const std::vector<double> times = poissonClickTimes(c.cpm, seconds, seed + 20);
        const ClickCounts counted = countClicks(trackOf(clickSound(times, seconds, sound), 44100), 60.0);
        const std::vector<std::int64_t> truth = trueCounts(times, 60.0, counted.intervals.size());
        for (std::size_t k = 0; k < truth.size(); ++k) {
            const double t = static_cast<double>(truth[k]);
            const double d = 1.0 - counted.intervals[k].liveShare;
            corrected += counted.intervals[k].counts / counted.intervals[k].liveShare;
            made += t;
            chance += t * d / (1.0 - d);
        }
    }
    RecordProperty("counted_over_made", std::to_string(corrected / made));
    EXPECT_LT(std::fabs(corrected - made), 0.03 * made + 3.0 * std::sqrt(chance) + 2.0)
        << c.name << ": " << corrected << " counted over live time, " << made << " made";
}

INSTANTIATE_TEST_SUITE_P(Classroom, ClickRooms,
                         ::testing::Values(RoomCase{"tick60", ClickShape::tick, 60},
                                           RoomCase{"tick600", ClickShape::tick, 600},
                                           RoomCase{"beep60", ClickShape::beep, 60},
                                           RoomCase{"beep600", ClickShape::beep, 600},
                                           RoomCase{"spike60", ClickShape::spike, 60},
                                           RoomCase{"spike600", ClickShape::spike, 600}),
                         [](const ::testing::TestParamInfo<RoomCase>& info) { return std::string(info.param.name); });

// Speech across the room (-46 dB of full scale, RMS), room noise and a door
// shut once a minute, and no counter, on three seeds: its bursts (t, k) and
// the doors' knocks are the clicks heard, some 3 to 4.5 a minute.
TEST(ClickDetector, HearsAtMostSixClicksAMinuteInThirtyMinutesOfSpeechAndRoomNoise)
{
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        ClickSoundSettings sound;
        sound.noiseLevel = 0.002;
        sound.babbleLevel = 0.005;
        sound.doorsPerMinute = 1.0;
        sound.seed = seed;
        const double seconds = 30.0 * 60.0;
        const ClickCounts counted = countClicks(trackOf(clickSound({}, seconds, sound), 16000), 60.0);
        const double perMinute = static_cast<double>(counted.clicksCounted) / 30.0;
        RecordProperty("false_counts_per_minute_seed_" + std::to_string(seed), std::to_string(perMinute));
        EXPECT_LE(perMinute, 6.0) << "seed " << seed << ": " << counted.clicksCounted << " false counts";
    }
}

// A class that talks loudly beside the microphone (speech at -34 dB of full
// scale, 44.1 kHz): a counter that does not click gets at most two counts a
// minute in the minutes that are counted (it had 6 to 10 where a burst of
// speech needed only to rise fast); a counter whose clicks peak 24 dB above
// the speech's level is counted over live time within 1 %; one whose clicks
// peak only 8 dB above it is too loud to tell, and refused as such, where it
// counted 7 % of them without a word.
TEST(ClickDetector, HearsAtMostTwoClicksAMinuteBesideAClassThatTalksLoudly)
{
    const int rate = 44100;
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        ClickSoundSettings speech;
        speech.sampleRate = rate;
        speech.babbleLevel = 0.02;
        speech.seed = seed;
        const ClickCounts counted = countClicks(trackOf(clickSound({}, 300.0, speech), rate), 60.0);
        ASSERT_GE(counted.intervals.size(), 3u) << seed;
        const double perMinute = static_cast<double>(counted.clicksCounted) / static_cast<double>(counted.intervals.size());
        RecordProperty("false_counts_per_minute_seed_" + std::to_string(seed), std::to_string(perMinute));
        EXPECT_LE(perMinute, 2.0) << "seed " << seed;
    }
    const std::vector<double> times = poissonClickTimes(300, 300.0, 3);
    ClickSoundSettings sound;
    sound.sampleRate = rate;
    sound.babbleLevel = 0.02;
    sound.loudnessSpread = 0.2;
    sound.seed = 6;
    sound.clickLevel = 0.3;
    const ClickCounts loud = countClicks(trackOf(clickSound(times, 300.0, sound), rate), 60.0);
    ASSERT_EQ(loud.intervals.size(), 5u);
    double estimate = 0.0;
    for (const CountInterval& i : loud.intervals)
        estimate += i.counts / i.liveShare;
    EXPECT_NEAR(estimate, static_cast<double>(times.size()), 0.01 * static_cast<double>(times.size()));
    sound.clickLevel = 0.05;
    EXPECT_THROW(countClicks(trackOf(clickSound(times, 300.0, sound), rate), 60.0), std::invalid_argument);
}

TEST(ClickDetector, BlocksOfAnySizeGiveTheClicksOfTheWholeTrack)
{
    ClickSoundSettings sound;
    sound.shape = ClickShape::beep;
    sound.babbleLevel = 0.01;
    const std::vector<float> samples = clickSound(poissonClickTimes(1200, 90.0, 3), 90.0, sound);
    ClickDetector whole(16000, 10.0, 8000);
    whole.feed(samples.data(), samples.size());
    ClickDetector blocks(16000, 10.0, 8000);
    std::mt19937 sizes(5);
    for (std::size_t at = 0; at < samples.size();) {
        const std::size_t n = std::min<std::size_t>(samples.size() - at, 1 + sizes() % 5000);
        blocks.feed(samples.data() + at, n);
        at += n;
    }
    ASSERT_EQ(whole.clicks().size(), blocks.clicks().size());
    for (std::size_t k = 0; k < whole.clicks().size(); ++k) {
        EXPECT_EQ(whole.clicks()[k].sample, blocks.clicks()[k].sample);
        EXPECT_EQ(whole.clicks()[k].peak, blocks.clicks()[k].peak);
    }
    ASSERT_EQ(whole.intervals().size(), 8u);
    ASSERT_EQ(blocks.intervals().size(), 8u);
    for (std::size_t k = 0; k < 8; ++k) {
        EXPECT_EQ(whole.intervals()[k].clicks, blocks.intervals()[k].clicks);
        EXPECT_EQ(whole.intervals()[k].liveSamples, blocks.intervals()[k].liveSamples);
        EXPECT_EQ(whole.intervals()[k].firstSample, 8000 + static_cast<std::int64_t>(k) * 160000);
    }
}

// A quiet room in an 8-bit recording: the noise lies below one step, so the
// samples flip between two steps, each flip an edge as sharp as a click's.
// The recording is counted as its 16-bit twin is, over a live time that
// stays near the whole, on three seeds.
TEST(ClickDetector, AQuiet8BitRecordingIsCountedAsIts16BitTwin)
{
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        ClickSoundSettings sound;
        sound.sampleRate = 16000;
        sound.shape = ClickShape::tick;
        sound.noiseLevel = 0.002; // -54 dB: a quarter of an 8-bit step
        sound.seed = seed;
        const double seconds = 300.0;
        const std::vector<double> times = poissonClickTimes(130.0, seconds, seed + 10);
        const std::vector<float> samples = clickSound(times, seconds, sound);
        for (int bits : {8, 16}) {
            SoundTrack track = trackOf(samples, 16000);
            const double step = std::ldexp(1.0, 1 - bits);
            for (float& x : track.samples)
                x = static_cast<float>(std::nearbyint(static_cast<double>(x) / step) * step);
            track.bits = bits;
            const ClickCounts counted = countClicks(track, 60.0);
            double estimate = 0.0, live = 0.0;
            for (const auto& interval : counted.intervals) {
                estimate += interval.counts / interval.liveShare;
                live += interval.liveShare / static_cast<double>(counted.intervals.size());
            }
            const double made = static_cast<double>(times.size());
            EXPECT_NEAR(estimate, made, 0.02 * made + 3.0) << bits << " bits, seed " << seed;
            EXPECT_GT(live, 0.95) << bits << " bits, seed " << seed;
        }
    }
}

// Digital silence (a muted microphone, an unplugged cable) teaches nothing
// and is no live time: its intervals are gaps. The floor is learned from the
// first fifth of a second of sound, whenever that comes.
TEST(ClickDetector, LearnsFromTheFirstSoundAndLeavesSilenceAsGaps)
{
    ClickSoundSettings room;
    room.sampleRate = 16000;
    std::vector<float> samples(16000 * 3, 0.0f);
    const std::vector<float> noise = clickSound({}, 2.0, room);
    samples.insert(samples.end(), noise.begin(), noise.end());
    ClickDetector detector(16000, 1.0);
    detector.feed(samples.data(), samples.size());
    EXPECT_TRUE(detector.clicks().empty());
    ASSERT_EQ(detector.intervals().size(), 5u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(detector.intervals()[k].soundSamples, 0) << k;
        EXPECT_EQ(detector.intervals()[k].liveSamples, 0) << k;
    }
    EXPECT_EQ(detector.intervals()[3].liveSamples, 16000 - 3200);
    EXPECT_EQ(detector.intervals()[4].liveSamples, 16000);
    EXPECT_FALSE(detector.learning());
    EXPECT_EQ(detector.samplesWithoutSound(), 0);
}

// Half a second of digital silence in front of a counter's sound (a
// microphone that opens before it hears) changes nothing: the same clicks,
// the same counts and live times as the sound alone, to the sample.
TEST(ClickDetector, AQuietStartHearsTheSoundAsTheSoundAlone)
{
    ClickSoundSettings sound;
    sound.sampleRate = 16000;
    const std::vector<float> alone = clickSound(poissonClickTimes(600, 120.0, 6), 120.0, sound);
    std::vector<float> quietStart(8000, 0.0f);
    quietStart.insert(quietStart.end(), alone.begin(), alone.end());
    ClickDetector fromSound(16000, 10.0);
    fromSound.feed(alone.data(), alone.size());
    ClickDetector fromSilence(16000, 10.0, 8000);
    fromSilence.feed(quietStart.data(), quietStart.size());
    ASSERT_GT(fromSound.clicks().size(), 1000u);
    ASSERT_EQ(fromSound.clicks().size(), fromSilence.clicks().size());
    for (std::size_t k = 0; k < fromSound.clicks().size(); ++k)
        ASSERT_EQ(fromSound.clicks()[k].sample + 8000, fromSilence.clicks()[k].sample) << k;
    ASSERT_EQ(fromSound.intervals().size(), fromSilence.intervals().size());
    for (std::size_t k = 0; k < fromSound.intervals().size(); ++k) {
        EXPECT_EQ(fromSound.intervals()[k].clicks, fromSilence.intervals()[k].clicks) << k;
        EXPECT_EQ(fromSound.intervals()[k].liveSamples, fromSilence.intervals()[k].liveSamples) << k;
    }
}

// A recording whose line went silent just before its third minute and came
// back after it: that minute is left out as a gap and said; a recording of
// silence alone is refused as such.
TEST(ClickCounts, AMinuteWithoutSoundIsAGapAndSilenceAloneIsRefused)
{
    ClickSoundSettings sound;
    sound.sampleRate = 16000;
    const std::vector<double> times = poissonClickTimes(300, 300.0, 8);
    SoundTrack track = trackOf(clickSound(times, 300.0, sound), 16000);
    std::fill(track.samples.begin() + 16000 * 120 - 160, track.samples.begin() + 16000 * 180, 0.0f);
    const ClickCounts counts = countClicks(track, 60.0);
    ASSERT_EQ(counts.intervals.size(), 4u);
    EXPECT_DOUBLE_EQ(counts.intervals[2].startMinutes, 3.0);
    EXPECT_GT(counts.intervals[1].counts, 0.0);
    const auto silentNote = std::find_if(counts.notes.begin(), counts.notes.end(), [](const std::string& n) {
        return n.find("1 Intervall kam kein Ton an") != std::string::npos;
    });
    EXPECT_NE(silentNote, counts.notes.end());
    std::fill(track.samples.begin(), track.samples.end(), 0.0f);
    try {
        countClicks(track, 60.0);
        ADD_FAILURE() << "silence was counted";
    } catch (const std::invalid_argument& e) {
        EXPECT_NE(std::string(e.what()).find("kein Ton an"), std::string::npos) << e.what();
    }
}

// A counter's earphone output with a source brought up and taken away: full
// scale spikes at a dozen a minute, and for 5 s of every 20 at 28,000 a
// minute (467 a second), switching within a sample. Each minute's counts
// over live time are its clicks within 5 % (96.5 to 99 % on this track): the
// bursts' dead time is made up for in the bursts, where a live share over
// the whole minute gave 54 %.
TEST(ClickCounts, LiveTimeStaysTrueWhereASourceSwitchesInAndOut)
{
    const int rate = 44100;
    ClickSoundSettings sound;
    sound.sampleRate = rate;
    sound.shape = ClickShape::spike;
    sound.clickLevel = 1.2;
    sound.loudnessSpread = 0.1;
    sound.noiseLevel = 0.0005;
    sound.seed = 8;
    std::vector<double> times;
    for (double t : poissonClickTimes(12, 240.0, 1))
        times.push_back(t);
    for (double t : poissonClickTimes(28000, 240.0, 2))
        if (std::fmod(t, 20.0) < 5.0)
            times.push_back(t);
    std::sort(times.begin(), times.end());
    const ClickCounts counts = countClicks(trackOf(clickSound(times, 240.0, sound), rate), 60.0);
    const std::vector<std::int64_t> truth = trueCounts(times, 60.0, 4);
    ASSERT_EQ(counts.intervals.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
        const double made = static_cast<double>(truth[k]);
        const double estimate = counts.intervals[k].counts / counts.intervals[k].liveShare;
        RecordProperty("minute_" + std::to_string(k) + "_over_live_per_made", std::to_string(estimate / made));
        EXPECT_NEAR(estimate, made, 0.05 * made) << k;
    }
}

// A piezo's 2-ms beeps at 20,000 a minute, 80 dB above the noise: half of
// them lie far enough apart for their own length to tell them apart. The
// counter hears a quarter of them (it heard 4 %, deaf for 25 ms after each
// click whenever its learned echoes had masked the clicks themselves and it
// learned them anew), and its counts over live time are the clicks within 3 %.
TEST(ClickCounts, DenseBeepsAreHeardNearTheLimitOfTheirLength)
{
    const int rate = 44100;
    ClickSoundSettings sound;
    sound.sampleRate = rate;
    sound.shape = ClickShape::beep;
    sound.beepSeconds = 0.002;
    sound.clickLevel = 0.5;
    sound.loudnessSpread = 0.2;
    sound.noiseLevel = 0.5e-4;
    sound.seed = 2;
    const std::vector<double> times = poissonClickTimes(20000, 120.0, 4);
    const ClickCounts counts = countClicks(trackOf(clickSound(times, 120.0, sound), rate), 60.0);
    const std::vector<std::int64_t> truth = trueCounts(times, 60.0, 2);
    ASSERT_EQ(counts.intervals.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        const double made = static_cast<double>(truth[k]);
        EXPECT_GT(counts.intervals[k].counts, 0.2 * made) << k;
        EXPECT_NEAR(counts.intervals[k].counts / counts.intervals[k].liveShare, made, 0.03 * made) << k;
    }
}

// Clicks 20 or 10 dB above white noise are too loud to tell clicks in: the
// detector hears almost none, and an interval of them is a gap, said so,
// never a count of nearly nought. A recording whose
// second minute is drowned is counted in its other two; one drowned
// throughout is refused, with what to do.
TEST(ClickCounts, AnIntervalTooLoudToTellClicksInIsAGapAndSaidSo)
{
    const int rate = 44100;
    ClickSoundSettings sound;
    sound.sampleRate = rate;
    sound.clickLevel = 0.5;
    sound.loudnessSpread = 0.2;
    const std::vector<double> times = poissonClickTimes(600, 180.0, 7);
    SoundTrack track = trackOf(clickSound(times, 180.0, sound), rate);
    ClickSoundSettings noise = sound;
    noise.noiseLevel = 0.45 * std::pow(10.0, -20.0 / 20.0);
    const std::vector<float> loud = clickSound({}, 60.0, noise);
    for (std::size_t i = 0; i < loud.size(); ++i)
        track.samples[static_cast<std::size_t>(rate) * 60 + i] += loud[i];
    const ClickCounts counts = countClicks(track, 60.0);
    ASSERT_EQ(counts.intervals.size(), 2u);
    EXPECT_DOUBLE_EQ(counts.intervals[1].startMinutes, 2.0);
    const std::vector<std::int64_t> truth = trueCounts(times, 60.0, 3);
    for (std::size_t k = 0; k < 2; ++k)
        EXPECT_NEAR(counts.intervals[k].counts / counts.intervals[k].liveShare,
                    static_cast<double>(truth[k == 0 ? 0 : 2]), 0.03 * static_cast<double>(truth[k == 0 ? 0 : 2]));
    EXPECT_NE(std::find_if(counts.notes.begin(), counts.notes.end(),
                           [](const std::string& n) { return n.find("1 Intervall war zu laut") != std::string::npos; }),
              counts.notes.end());

    for (const double decibels : {20.0, 10.0}) {
        ClickSoundSettings s = sound;
        s.noiseLevel = 0.45 * std::pow(10.0, -decibels / 20.0);
        try {
            countClicks(trackOf(clickSound(times, 180.0, s), rate), 60.0);
            ADD_FAILURE() << "clicks " << decibels << " dB above the noise were counted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("zu laut"), std::string::npos) << decibels << " dB: " << e.what();
        }
    }
}

// The fit of the clicks heard in a recording agrees with the fit of the counts that made it.
TEST(ClickCounts, FitOfTheHeardClicksAgreesWithTheFitOfTheirCounts)
{
    SyntheticCountsSettings practice;
    practice.loadMinutes = 10;
    practice.totalMinutes = 40;
    practice.peakCpm = 900;
    practice.backgroundCpm = 20;
    practice.seed = 4;
    const CountSeries made = syntheticCounts(practice);
    ClickSoundSettings sound;
    sound.shape = ClickShape::beep;
    sound.babbleLevel = 0.005;
    sound.doorsPerMinute = 1.0;
    const std::vector<double> times = clickTimesOf(made, 4);
    const ClickCounts heard = countClicks(trackOf(clickSound(times, 40.0 * 60.0, sound), 16000), 60.0);
    ASSERT_EQ(heard.intervals.size(), made.size());
    ChainFitSettings settings;
    const ChainFit truth = fitChain(made, settings);
    const ChainFit fromSound = fitChain(heard.intervals, settings);
    const auto halfWidth = [](const Estimate& e) { return 0.5 * (e.high - e.low); };
    // What hearing adds (the clicks lost in dead time, a few heard in speech) is small beside the counting noise.
    EXPECT_LT(std::fabs(fromSound.loadMinutes.value - truth.loadMinutes.value), 0.5 * halfWidth(truth.loadMinutes));
    EXPECT_LT(std::fabs(fromSound.peakCpm.value - truth.peakCpm.value), 0.5 * halfWidth(truth.peakCpm));
    EXPECT_LT(std::fabs(fromSound.chainHalfLife.minutes.value - truth.chainHalfLife.minutes.value),
              0.5 * halfWidth(truth.chainHalfLife.minutes));
}

// The warning names the way of making up for a tube's dead time that the
// reader has: velkora-sim's option, the page's field (no option in a pupil's text).
TEST(ClickCounts, WarnsWhereTheClicksLengthOrATubeLosesMany)
{
    EXPECT_TRUE(clickLossWarning(0.01, 600, DeadTimeSetting::option).empty());
    const std::string beeps = clickLossWarning(0.2, 3000, DeadTimeSetting::option);
    EXPECT_NE(beeps.find("20,0 %"), std::string::npos) << beeps;
    EXPECT_NE(beeps.find("--dead-time"), std::string::npos) << beeps;
    const std::string tube = clickLossWarning(0.01, 12000, DeadTimeSetting::field); // 200 per second: 2 to 6 %
    EXPECT_NE(tube.find("2,0 bis 6,0 %"), std::string::npos) << tube;
    EXPECT_EQ(tube.find("--"), std::string::npos) << tube;
    EXPECT_NE(tube.find("„Totzeit in s“"), std::string::npos) << tube;
}

// Beeps of 2 ms at 30,000 a minute overlap: a click can be heard in a few per
// cent of the time, and the counts over so little live time are said to be a
// guess.
TEST(ClickCounts, SaysWhereTooLittleLiveTimeLeavesTheCountsAGuess)
{
    ClickSoundSettings sound;
    sound.sampleRate = 44100;
    sound.shape = ClickShape::beep;
    sound.beepSeconds = 0.002;
    sound.noiseLevel = 5e-5;
    const ClickCounts dense =
        countClicks(trackOf(clickSound(poissonClickTimes(30000, 60.0, 4), 60.0, sound), 44100), 10.0);
    const auto said = [](const ClickCounts& c) {
        return std::any_of(c.notes.begin(), c.notes.end(),
                           [](const std::string& n) { return n.find("weniger als 30 % der Zeit") != std::string::npos; });
    };
    EXPECT_TRUE(said(dense));
    EXPECT_LT(dense.intervals.back().liveShare, lowLiveShare);
    const ClickCounts sparse =
        countClicks(trackOf(clickSound(poissonClickTimes(600, 60.0, 4), 60.0, sound), 44100), 10.0);
    EXPECT_FALSE(said(sparse));
}

// A recording shorter than the interval asked for is refused with an
// interval that it holds; one that holds not even a second, without.
TEST(ClickCounts, ARecordingShorterThanTheIntervalNamesOneThatFits)
{
    ClickSoundSettings sound;
    sound.sampleRate = 16000;
    const SoundTrack track = trackOf(clickSound(poissonClickTimes(300, 45.0, 2), 45.0, sound), 16000);
    for (const auto& [interval, from, wanted] :
         {std::tuple{60.0, 0.0, std::string("nur 45,0 s: mit Intervallen von 5 s ergäbe sie 9 Intervalle")},
          std::tuple{60.0, 40.0, std::string("nur 5,0 s: mit Intervallen von 1 s ergäbe sie 5 Intervalle")},
          std::tuple{10.0, 44.5, std::string("kein ganzes Intervall von 10 s")}}) {
        try {
            countClicks(track, interval, from);
            ADD_FAILURE() << interval << " s from " << from << " s was counted";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find(wanted), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace velkora::audio
