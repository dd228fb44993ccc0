#include "audio/click_detector.h"
#include "texts/texts.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace velkora::audio {

namespace {

constexpr double pi = 3.141592653589793;

// The share a first-order section keeps per sample: tau / (tau + dt), the
// backward Euler step of dy/dt = -y / tau.
double keepPerSample(double seconds, double sampleRate)
{
    const double dt = 1.0 / sampleRate;
    return seconds / (seconds + dt);
}

// The clicks a group of slices holds at least, where the interval goes on: the live share of
// fewer would follow each click's own dead time.
constexpr std::int64_t groupClicks = 40;

std::int64_t samplesOf(double seconds, double sampleRate)
{
    return static_cast<std::int64_t>(seconds * sampleRate + 0.5);
}

} // namespace

ClickDetector::ClickDetector(double sampleRate, double intervalSeconds, std::int64_t firstIntervalSample,
                             const ClickDetectorSettings& settings)
    : sampleRate_(sampleRate), intervalSamples_(samplesOf(intervalSeconds, sampleRate)),
      firstIntervalSample_(firstIntervalSample), settings_(settings), minimumLevel_(settings.minimumLevel),
      highPass_(keepPerSample(1.0 / (2.0 * pi * settings.highPassHertz), sampleRate)),
      floorFall_(1.0 - keepPerSample(settings.floorFallSeconds, sampleRate)),
      floorRise_(1.0 - keepPerSample(settings.floorRiseSeconds, sampleRate)),
      releaseKeep_(keepPerSample(settings.releaseSeconds, sampleRate)),
      recentRate_(1.0 - keepPerSample(settings.recentSeconds, sampleRate)),
      confirmSamples_(samplesOf(settings.confirmSeconds, sampleRate)),
      learnSamples_(samplesOf(settings.learnSeconds, sampleRate)),
      voiceHighPass_(keepPerSample(1.0 / (2.0 * pi * settings.voiceLowHertz), sampleRate)),
      voiceRate_(1.0 - keepPerSample(settings.voiceSeconds, sampleRate)),
      longestClickSamples_(samplesOf(settings.longestClickSeconds, sampleRate)),
      sliceSamples_(std::max<std::int64_t>(1, samplesOf(settings.sliceSeconds, sampleRate))), echoes_(sampleRate)
{
    if (!(sampleRate >= 8000.0 && sampleRate <= 192000.0))
        throw std::invalid_argument(say(Text::clickBadSampleRate));
    if (intervalSamples_ < 1)
        throw std::invalid_argument(say(Text::clickIntervalTooShort));
    running_.firstSample = firstIntervalSample_;
    running_.samples = intervalSamples_;
}

ClickDetector::ClickDetector(double sampleRate, CutByCaller, const ClickDetectorSettings& settings)
    : ClickDetector(sampleRate, 1.0, 0, settings)
{
    // No interval runs before the first cut, and none ends by itself.
    cutByCaller_ = true;
    intervalSamples_ = std::numeric_limits<std::int64_t>::max();
    firstIntervalSample_ = std::numeric_limits<std::int64_t>::max();
    running_ = ClickInterval{};
}

void ClickDetector::cutInterval()
{
    if (!cutByCaller_)
        return;
    if (counting()) {
        running_.samples = sample_ - running_.firstSample;
        endSlice(running_, true);
        if (running_.gap())
            running_.liveSamples = 0;
        intervals_.push_back(running_);
    } else {
        firstIntervalSample_ = sample_;
    }
    running_ = ClickInterval{sample_, 0, 0, 0, 0};
}

void ClickDetector::quantizedTo(int bits)
{
    if (bits >= 1 && bits <= 32)
        minimumLevel_ = std::fmax(settings_.minimumLevel, settings_.quantizationSteps * std::ldexp(1.0, 1 - bits));
}

double ClickDetector::threshold() const
{
    return std::fmax(minimumLevel_, settings_.floorFactor * floor_);
}

BlockLevel ClickDetector::feed(const float* samples, std::size_t count)
{
    BlockLevel level;
    for (std::size_t i = 0; i < count; ++i)
        step(static_cast<double>(samples[i]), level);
    level.threshold = threshold();
    level.floor = floor_;
    return level;
}

void ClickDetector::step(double x, BlockLevel& level)
{
    if (!std::isfinite(x))
        x = 0.0; // a damaged float: silence, not a filter that stays NaN
    firstStage_ = highPass_ * (firstStage_ + x - lastInput_);
    lastInput_ = x;
    secondStage_ = highPass_ * (secondStage_ + firstStage_ - lastFirstStage_);
    lastFirstStage_ = firstStage_;
    const double r = std::fabs(secondStage_);
    releaseEnvelope_ = std::fmax(r, releaseEnvelope_ * releaseKeep_);
    const double t = threshold(); // the floor moves only after this sample is heard
    // The voice band: what the high-pass takes away, above voiceLowHertz; not the clicks' own sound.
    const double low = x - firstStage_;
    voiceStage_ = voiceHighPass_ * (voiceStage_ + low - lastLow_);
    lastLow_ = low;
    if (state_ == State::listening && r <= t)
        voiceEnvelope_ += (std::fabs(voiceStage_) - voiceEnvelope_) * voiceRate_;
    echoes_.hear(sample_, r);
    level.peak = std::fmax(level.peak, r);
    const bool sound = r > settings_.silenceLevel;
    if (sound) {
        if (soundBegan_ < 0)
            soundBegan_ = sample_;
        lastSound_ = sample_ + 1;
    }

    if (soundBegan_ < 0) {
        endSample(false, false); // no sound yet: nothing to learn the floor from, nothing to hear
        return;
    }
    if (sample_ < soundBegan_ + learnSamples_) {
        // The mean envelope of the first stretch of sound: where the floor begins.
        floor_ += (releaseEnvelope_ - floor_) / static_cast<double>(sample_ - soundBegan_ + 1);
        recent_ = floor_;
        endSample(false, sound);
        return;
    }
    deaf_ = t > settings_.deafLevel;
    switch (state_) {
    case State::listening: {
        // Live: a click as loud as the gate (or, before it is known, one of
        // unknownClickFactor times T) would stand out of the recent sound,
        // and a typical one out of the echoes of the clicks before.
        const double typical = peaksHeard_ >= settings_.gateAfterClicks ? typicalPeak_ : settings_.unknownClickFactor * t;
        const bool live = settings_.contrastFactor * recent_ <= std::fmax(gate_, settings_.unknownClickFactor * t) &&
                          echoes_.mask() < typical;
        if (r > t && r <= echoes_.mask()) {
            echoes_.masked(sample_, r); // an echo, or a click lost under one: no click, its echoes masked
            recent_ += (releaseEnvelope_ - recent_) * recentRate_;
            endSample(live, sound);
            return;
        }
        if (r > t) {
            state_ = State::rising;
            triggerLevel_ = t;
            maskAtTrigger_ = echoes_.mask();
            voiceAtTrigger_ = voiceEnvelope_;
            contrastLevel_ = settings_.contrastFactor * recent_;
            risingSamples_ = 0;
            clickPeak_ = static_cast<float>(r);
            clickBegan_ = sample_;
            clickLive_ = live;
            endSample(live, sound); // a click begun in this sample was heard in it
            if (confirmed(r))
                state_ = State::click;
            return;
        }
        floor_ += (releaseEnvelope_ - floor_) * (releaseEnvelope_ < floor_ ? floorFall_ : floorRise_);
        recent_ += (releaseEnvelope_ - recent_) * recentRate_;
        endSample(live, sound);
        return;
    }
    case State::rising:
        ++risingSamples_;
        if (r > clickPeak_)
            clickPeak_ = static_cast<float>(r);
        if (confirmed(r))
            state_ = State::click;
        else if (risingSamples_ >= confirmSamples_) {
            state_ = State::listening; // it rose too slowly for a click: noise, a syllable, a codec's pre-echo
            if (clickLive_)
                ++running_.rejected;
        }
        if (state_ != State::click) {
            recent_ += (releaseEnvelope_ - recent_) * recentRate_;
            // A click that begins now would still be confirmed within the window: live, as listening is.
            endSample(clickLive_, sound);
            return;
        }
        break;
    case State::click:
        if (r > clickPeak_)
            clickPeak_ = static_cast<float>(r);
        if (sample_ - clickBegan_ >= longestClickSamples_) {
            // No click lasts this long: a sound that came and stays (noise switched on, a
            // whistle). It is no count, and it is what the recent sound is now.
            state_ = State::listening;
            echoes_.clickEnded(clickBegan_, clickPeak_, false, maskAtTrigger_);
            recent_ = releaseEnvelope_;
            ++running_.rejected;
        }
        break;
    }
    if (state_ == State::click && releaseEnvelope_ < settings_.releaseShare * triggerLevel_)
        endClick(level);
    endSample(false, sound);
}

bool ClickDetector::confirmed(double r) const
{
    return r >= settings_.confirmFactor * triggerLevel_ && r >= contrastLevel_;
}

void ClickDetector::endClick(BlockLevel& level)
{
    state_ = State::listening;
    const bool drowned = clickLive_ && clickPeak_ >= gate_ && clickPeak_ < settings_.voiceFactor * voiceAtTrigger_;
    if (drowned)
        ++running_.drowned;
    const bool counted = clickLive_ && clickPeak_ >= gate_ && !drowned;
    echoes_.clickEnded(clickBegan_, clickPeak_, counted, maskAtTrigger_);
    if (!counted)
        return; // a knock or a burst of speech, or a click begun in loud sound or in voices: no count
    if (keepClicks_)
        clicks_.push_back({clickBegan_, clickPeak_});
    ++clicksHeard_;
    ++level.clicks;
    if (clickBegan_ >= firstIntervalSample_) {
        if (clickBegan_ >= running_.firstSample) {
            ++running_.clicks;
            ++sliceClicks_;
        } else {
            // Begun in an interval that has ended: counted there, at the live share of its end.
            ClickInterval& began = *std::prev(std::upper_bound(
                intervals_.begin(), intervals_.end(), clickBegan_,
                [](std::int64_t at, const ClickInterval& i) { return at < i.firstSample; }));
            ++began.clicks;
            began.clicksOverLive += began.clicks > 1 ? began.clicksOverLive / static_cast<double>(began.clicks - 1) : 1.0;
        }
    }
    const auto slot = static_cast<std::size_t>(peaksHeard_ % static_cast<std::int64_t>(lastPeaks_.size()));
    lastPeaks_[slot] = clickPeak_;
    ++peaksHeard_;
    if (peaksHeard_ >= settings_.gateAfterClicks) {
        const auto n = static_cast<std::ptrdiff_t>(
            std::min<std::int64_t>(peaksHeard_, static_cast<std::int64_t>(lastPeaks_.size())));
        std::array<float, 31> peaks = lastPeaks_;
        std::sort(peaks.begin(), peaks.begin() + n);
        typicalPeak_ = static_cast<double>(peaks[static_cast<std::size_t>(n / 2)]);
        gate_ = settings_.gateShare * typicalPeak_;
    }
}

void ClickDetector::endSlice(ClickInterval& interval, bool intervalEnds)
{
    groupSamples_ += sliceAt_;
    groupClicks_ += sliceClicks_;
    groupLive_ += sliceLive_;
    sliceAt_ = 0;
    sliceClicks_ = 0;
    sliceLive_ = 0;
    if (groupClicks_ < groupClicks && !intervalEnds)
        return;
    // A group with no live time says nothing of its rate: its time is not heard.
    if (groupSamples_ > 0 && groupLive_ == 0)
        interval.unheardSamples += groupSamples_;
    else if (groupSamples_ > 0)
        interval.clicksOverLive += static_cast<double>(groupClicks_) * static_cast<double>(groupSamples_) /
                                   static_cast<double>(groupLive_);
    groupSamples_ = 0;
    groupClicks_ = 0;
    groupLive_ = 0;
}

void ClickDetector::endSample(bool live, bool sound)
{
    if (sample_ >= firstIntervalSample_) {
        if (live)
            ++running_.liveSamples;
        if (sound)
            ++running_.soundSamples;
        if (deaf_)
            ++running_.deafSamples;
        ++sliceAt_;
        if (live)
            ++sliceLive_;
        if (sliceAt_ == sliceSamples_)
            endSlice(running_, false);
        if (sample_ + 1 == running_.firstSample + running_.samples) {
            endSlice(running_, true);
            if (running_.gap())
                running_.liveSamples = 0;
            intervals_.push_back(running_);
            running_ = ClickInterval{running_.firstSample + running_.samples, intervalSamples_, 0, 0, 0};
        }
    }
    ++sample_;
}

} // namespace velkora::audio
