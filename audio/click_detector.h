#pragma once
// Hears a Geiger counter's clicks in sound: mono samples in, the clicks' times
// and the counts of fixed intervals with the time in which a click could be
// heard (the live time) out.
//
// Each sample x passes two first-order high-pass sections (RC at
// highPassHertz): room rumble, a door's thump and the low part of speech fall
// away, a tick, a ring and a beeper's tone stay. r = |y| is compared with
//   T = max(minimumLevel, floorFactor * F)
// where F is the noise floor: the low level of r's envelope, which follows a
// falling envelope within floorFallSeconds and a rising one only within
// floorRiseSeconds, so that a slow change of gain or of room noise moves it
// and clicks do not. F is learned from the first learnSeconds of sound, in
// which nothing is counted. Where the samples are whole numbers of steps (PCM of
// few bits), minimumLevel is at least quantizationSteps steps: a quiet room
// below one step of an 8-bit recording flips its samples between two steps,
// and each flip is an edge as sharp as a click's.
//
// r > T is a click where r reaches confirmFactor * T and contrastFactor * R
// within confirmSeconds, R being the mean of r's envelope over the last
// recentSeconds outside clicks: a click, a spike or a beep begins at once and
// out of quiet, while a sound that rises slowly or out of noise (a syllable,
// a hiss, a lossy codec's pre-echo) is no click, and listening goes on. After
// a click the detector is deaf until the envelope of r that falls within
// releaseSeconds is below releaseShare * T: a click's ringing, a spike's
// recovery and a beep of any length count once. A sound that stays above it
// for longestClickSeconds is no click but a sound that came to stay (noise
// switched on): no count, and the floor follows it.
//
// What a click leaves after its release (the room's echoes, a tail) is
// learned as the clicks' shape (click_echoes.h): r must also rise above its
// mask to begin a click, and while a typical click would not, it is no live
// time.
//
// A click must also stand voiceFactor times above the voiced sound of speech
// around it (200 to 1500 Hz, taken away by the high-pass, its mean over the
// last 20 ms outside clicks): a consonant's burst rises out of a vowel's
// sound, a counter's click out of a room's. Where many clicks are drowned so,
// the interval is a gap (tooNoisy).
//
// A counter's clicks are alike in loudness; the bursts of speech (t, k) and a
// door's knock mostly are not. Once gateAfterClicks clicks are heard, a click
// must be at least gateShare of the median peak of the last ones; what is not
// is no click. A click is therefore counted where it ends, in the interval in
// which it began.
//
// Nothing is learned from digital silence (r at most silenceLevel): the
// floor is learned from the first learnSeconds of sound, and nothing before
// the first sound is live. An interval in which no sound arrived at all has
// no live time: a gap (a cable unplugged, a muted microphone), not a count of
// nought.
//
// An interval whose sound was too loud to tell clicks in (the threshold above
// deafLevel, and no click or far more slow rises than clicks) is a gap, and
// said: not a silent count of nearly nought.
//
// Live time is the time in which a click would be counted: not the time of
// clicks (and of what was taken for one), nor that in which the recent sound
// is so loud that a click as loud as the gate would not stand out of it.
// Counts over the live time are the rate whatever the clicks' lengths; a
// fixed dead-time formula would not fit beeps and rings of varying length.
//
// Samples are processed one by one, in double arithmetic from +, -, *, / and
// comparisons alone: blocks of any size give the same clicks as the whole
// file, bit for bit, in every build.

#include "audio/click_echoes.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace velkora::audio {

struct ClickDetectorSettings {
    double highPassHertz = 1500.0;
    double floorFallSeconds = 0.05;
    double floorRiseSeconds = 2.0;
    double floorFactor = 8.0;
    double confirmFactor = 2.0;
    double contrastFactor = 6.0;
    double confirmSeconds = 0.0005;
    double recentSeconds = 0.005;
    double minimumLevel = 1e-4; // -80 dB of full scale
    double silenceLevel = 1e-5; // -100 dB: below one step of 16 bits, digital silence
    double quantizationSteps = 3.0; // of a PCM recording's samples: below 1e-4 from 16 bits on
    double gateShare = 0.25;
    int gateAfterClicks = 16;
    double unknownClickFactor = 8.0; // before the gate is known, a click is taken to reach this times T
    double releaseSeconds = 0.00025;
    double releaseShare = 0.5;
    double learnSeconds = 0.2;
    double deafLevel = 0.1; // -20 dB of full scale: a threshold above it lets only the loudest clicks pass
    double longestClickSeconds = 1.0; // a beeper's longest beep is a tenth of this
    // Speech's voiced sound: the band from voiceLowHertz to highPassHertz, its mean over
    // voiceSeconds outside clicks; a click must reach voiceFactor times it.
    double voiceLowHertz = 200.0;
    double voiceSeconds = 0.02;
    double voiceFactor = 8.0;
    double sliceSeconds = 0.25;       // of live time: a source switched in or out stays within one
};

struct Click {
    std::int64_t sample = 0; // where r first passed the threshold
    float peak = 0.0f;       // the largest r of the click, 1 at full scale
};

// One interval of the count: [firstSample, firstSample + samples).
struct ClickInterval {
    std::int64_t firstSample = 0;
    std::int64_t samples = 0;
    std::int64_t clicks = 0;
    std::int64_t liveSamples = 0;
    std::int64_t soundSamples = 0; // in which sound arrived
    std::int64_t rejected = 0;     // sounds that rose above the threshold, out of quiet, too slowly for a click
    std::int64_t drowned = 0;      // clicks that did not stand voiceFactor times above the voices around them
    std::int64_t deafSamples = 0;  // in which the threshold stood above ClickDetectorSettings::deafLevel
    // The clicks over live time group by group (runs of slices of ClickDetectorSettings::sliceSeconds
    // that hold 40 clicks or end the interval: each group's clicks times its samples over its live
    // samples), and the samples of the groups that had none live.
    double clicksOverLive = 0.0;
    std::int64_t unheardSamples = 0;

    // The share of live time that makes the clicks the interval's rate: group by group, so that
    // a source switched in for a second, whose dense clicks leave little of that second live,
    // is made up for in that second and not spread over the quiet rest.
    double liveShare() const
    {
        if (samples == 0 || liveSamples == 0)
            return 0.0;
        const double heard = static_cast<double>(samples - unheardSamples);
        if (clicks == 0 || !(clicksOverLive > 0.0) || heard <= 0.0)
            return static_cast<double>(liveSamples) / static_cast<double>(samples);
        return std::fmin(1.0, static_cast<double>(clicks) / (clicksOverLive * static_cast<double>(samples) / heard));
    }

    // No sound arrived (a cable unplugged, a muted microphone): a gap, not a count of nought.
    bool silent() const { return soundSamples == 0; }
    // The sound was too loud to tell clicks in: the threshold stood, for a quarter of the
    // interval or more, so high that only the loudest clicks could pass it (noise 20 dB below the
    // clicks), and none did, or far more sounds rose above it too slowly for a click than were
    // clicks (the clicks themselves, smeared by the noise); or a quarter of the clicks and more
    // were drowned in voices (clicks 8 to 14 dB above a class that talks). A gap, not a count: a count
    // there is a few clicks that stood out by chance.
    bool tooNoisy() const
    {
        return (4 * deafSamples > samples &&
                (clicks == 0 || rejected > tooNoisyRejectedPerClick * clicks + tooNoisyRejectedLeast)) ||
               tooNoisyDrownedShare * drowned > clicks + tooNoisyDrownedLeast;
    }
    bool gap() const { return silent() || tooNoisy(); }
    static constexpr std::int64_t tooNoisyRejectedPerClick = 3;
    static constexpr std::int64_t tooNoisyRejectedLeast = 30;
    static constexpr std::int64_t tooNoisyDrownedShare = 4;
    static constexpr std::int64_t tooNoisyDrownedLeast = 40;
};

// The level of the samples of one block, for a meter: the largest r, the
// threshold and the floor at its end, and the clicks in it.
struct BlockLevel {
    double peak = 0.0;
    double threshold = 0.0;
    double floor = 0.0;
    std::int64_t clicks = 0;
};

class ClickDetector {
public:
    // Intervals of intervalSeconds, the first beginning at firstIntervalSample
    // (the end of loading in the recording); clicks before it are heard but not counted.
    ClickDetector(double sampleRate, double intervalSeconds, std::int64_t firstIntervalSample = 0,
                  const ClickDetectorSettings& settings = {});
    // Intervals that the caller cuts (cutInterval), the first beginning at the first cut: a live
    // sound whose intervals follow the wall clock, not the samples' count.
    struct CutByCaller {};
    ClickDetector(double sampleRate, CutByCaller, const ClickDetectorSettings& settings = {});

    // The samples to come are whole numbers of steps of `bits` bits (PCM), before the first is fed.
    void quantizedTo(int bits);

    // The next samples, at full scale +-1.
    BlockLevel feed(const float* samples, std::size_t count);

    double sampleRate() const { return sampleRate_; }
    std::int64_t intervalSamples() const { return intervalSamples_; }
    std::int64_t samplesSeen() const { return sample_; }
    // Whole intervals so far; the one that runs is not among them.
    const std::vector<ClickInterval>& intervals() const { return intervals_; }
    // The interval that runs: its clicks and live samples so far.
    const ClickInterval& runningInterval() const { return running_; }
    // Where intervals are cut by the caller: the running interval ends before the next sample
    // and the next begins there; the first cut begins the first interval.
    void cutInterval();
    // Whether the first interval has begun.
    bool counting() const { return sample_ >= firstIntervalSample_; }
    // The sample at which a click began that has not yet ended (and so is not yet counted), or -1.
    std::int64_t openClickBegan() const { return state_ == State::click ? clickBegan_ : -1; }
    // Every click heard, before the first interval too (where kept), and their number.
    std::int64_t clicksHeard() const { return clicksHeard_; }
    const std::vector<Click>& clicks() const { return clicks_; }
    void keepClicks(bool keep) { keepClicks_ = keep; }
    // The clicks kept so far, handed over and forgotten.
    std::vector<Click> takeClicks() { return std::exchange(clicks_, {}); }
    double threshold() const;
    // The least peak a click must reach once the clicks' loudness is known; 0 before.
    double loudnessGate() const { return gate_; }
    double noiseFloor() const { return floor_; }
    // Before the first sound and in the stretch after it that learns the floor.
    bool learning() const { return soundBegan_ < 0 || sample_ < soundBegan_ + learnSamples_; }
    // Whether any sound has arrived, and the samples since the last that did.
    bool soundArrived() const { return soundBegan_ >= 0; }
    std::int64_t samplesWithoutSound() const { return sample_ - lastSound_; }

private:
    void step(double x, BlockLevel& level);
    bool confirmed(double r) const;
    void endClick(BlockLevel& level);
    void endSample(bool live, bool sound);

    double sampleRate_;
    bool cutByCaller_ = false;
    std::int64_t intervalSamples_;
    std::int64_t firstIntervalSample_;
    ClickDetectorSettings settings_;
    double minimumLevel_;
    double highPass_;      // RC / (RC + dt)
    double floorFall_;
    double floorRise_;
    double releaseKeep_; // tau / (tau + dt) per sample
    double recentRate_;
    std::int64_t confirmSamples_;
    std::int64_t learnSamples_;
    double voiceHighPass_;
    double voiceRate_;
    double lastLow_ = 0.0, voiceStage_ = 0.0, voiceEnvelope_ = 0.0, voiceAtTrigger_ = 0.0;
    std::int64_t longestClickSamples_;
    std::int64_t sliceSamples_;
    // The slice that runs and the group of slices it joins: their samples, clicks and live samples.
    std::int64_t sliceAt_ = 0, sliceClicks_ = 0, sliceLive_ = 0;
    std::int64_t groupSamples_ = 0, groupClicks_ = 0, groupLive_ = 0;
    void endSlice(ClickInterval& interval, bool intervalEnds);
    ClickEchoes echoes_;

    std::int64_t sample_ = 0;
    double lastInput_ = 0.0;
    double firstStage_ = 0.0;
    double lastFirstStage_ = 0.0;
    double secondStage_ = 0.0;
    double releaseEnvelope_ = 0.0;
    std::int64_t soundBegan_ = -1;
    std::int64_t lastSound_ = 0;
    double floor_ = 0.0;
    double recent_ = 0.0;
    double contrastLevel_ = 0.0; // contrastFactor * R where r passed T
    enum class State { listening, rising, click };
    State state_ = State::listening;
    double triggerLevel_ = 0.0;      // T where r passed it
    double maskAtTrigger_ = 0.0;     // the echoes' mask there
    std::int64_t risingSamples_ = 0; // since r passed T
    std::int64_t clickBegan_ = 0;
    bool clickLive_ = false;
    bool deaf_ = false; // the threshold stands above settings_.deafLevel
    std::array<float, 31> lastPeaks_{};
    std::int64_t peaksHeard_ = 0;
    double gate_ = 0.0;
    double typicalPeak_ = 0.0; // the median peak of the last clicks
    std::int64_t clicksHeard_ = 0;
    bool keepClicks_ = true;
    std::vector<Click> clicks_;
    float clickPeak_ = 0.0f;
    ClickInterval running_;
    std::vector<ClickInterval> intervals_;
};

} // namespace velkora::audio
