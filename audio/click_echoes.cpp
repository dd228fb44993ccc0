#include "audio/click_echoes.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velkora::audio {

namespace {

constexpr std::size_t profilesKept = 31;
constexpr std::size_t mostSoundsInTheSpan = 256; // 320000 a minute over 48 ms

} // namespace

ClickEchoes::ClickEchoes(double sampleRate, const ClickEchoSettings& settings)
    : settings_(settings),
      binSamples_(std::max<std::int64_t>(1, static_cast<std::int64_t>(settings.binSeconds * sampleRate + 0.5)))
{
    const double binSeconds = static_cast<double>(binSamples_) / sampleRate;
    spanBins_ = std::max<std::size_t>(2, static_cast<std::size_t>(std::ceil(settings.spanSeconds / binSeconds)));
    deafBins_ = static_cast<std::int64_t>(std::ceil(settings.deafSeconds / binSeconds));
    binPeaks_.assign(spanBins_ + 4, 0.0);
    shape_.assign(spanBins_, 0.0);
}

void ClickEchoes::hear(std::int64_t sample, double r)
{
    if (sample % binSamples_ == 0)
        beginBin(sample / binSamples_);
    double& peak = binPeaks_[static_cast<std::size_t>(bin_) % binPeaks_.size()];
    peak = std::fmax(peak, r);
}

void ClickEchoes::beginBin(std::int64_t bin)
{
    bin_ = bin;
    binPeaks_[static_cast<std::size_t>(bin_) % binPeaks_.size()] = 0.0;
    // A sound's profile is whole once the bin after its span has begun (the last bin's neighbour).
    const auto span = static_cast<std::int64_t>(spanBins_);
    std::size_t done = 0;
    for (; done < sounds_.size() && sounds_[done].firstBin + span + 1 <= bin_; ++done)
        if (sounds_[done].learnable)
            learn(done);
    sounds_.erase(sounds_.begin(), sounds_.begin() + static_cast<std::ptrdiff_t>(done));
    mask_ = maskOfTheSpan();
}

double ClickEchoes::maskOfTheSpan() const
{
    double mask = 0.0;
    for (const Sound& sound : sounds_)
        mask = std::fmax(mask, maskOf(sound, bin_));
    return mask;
}

double ClickEchoes::maskOf(const Sound& sound, std::int64_t bin) const
{
    const std::int64_t k = bin - sound.firstBin;
    if (k < 0 || k >= static_cast<std::int64_t>(spanBins_))
        return 0.0;
    if (!learned_)
        return sound.counted && k < deafBins_ && !forgotten_ ? std::numeric_limits<double>::infinity() : 0.0;
    return sound.peak * shape_[static_cast<std::size_t>(k)];
}

void ClickEchoes::add(const Sound& sound)
{
    if (sounds_.size() == mostSoundsInTheSpan)
        sounds_.erase(sounds_.begin());
    sounds_.push_back(sound);
    mask_ = std::fmax(mask_, maskOf(sound, bin_));
}

void ClickEchoes::clickEnded(std::int64_t sample, double peak, bool counted, double maskThen)
{
    if (counted)
        maskedSinceClick_ = 0;
    const std::int64_t firstBin = sample / binSamples_;
    if (bin_ - firstBin < static_cast<std::int64_t>(spanBins_)) // a sound longer than the span leaves nothing to learn
        add({firstBin, peak, counted, counted && maskThen < 0.25 * settings_.margin * peak});
}

void ClickEchoes::masked(std::int64_t sample, double r)
{
    if (!learned_)
        return;
    const std::int64_t bin = sample / binSamples_;
    if (!sounds_.empty() && sounds_.back().firstBin == bin && !sounds_.back().counted) {
        sounds_.back().peak = std::fmax(sounds_.back().peak, r);
        mask_ = std::fmax(mask_, maskOf(sounds_.back(), bin_));
        return;
    }
    if (++maskedSinceClick_ > settings_.maskedBeforeForgetting) {
        // Sound after sound under the mask and no click: the shape learned
        // (from clicks that came too thick to tell their own sound) masks
        // the clicks themselves. It is learned anew.
        learned_ = false;
        forgotten_ = true;
        profiles_.clear();
        profilesLearned_ = 0;
        std::fill(shape_.begin(), shape_.end(), 0.0);
        maskedSinceClick_ = 0;
        mask_ = maskOfTheSpan();
        return;
    }
    add({bin, r, false, false});
}

void ClickEchoes::learn(std::size_t at)
{
    const Sound& click = sounds_[at];
    const auto peakIn = [&](std::size_t k) {
        return binPeaks_[static_cast<std::size_t>(click.firstBin + static_cast<std::int64_t>(k)) % binPeaks_.size()];
    };
    // Up to where the next click began: what follows is its sound, not this one's.
    std::size_t clean = spanBins_;
    for (std::size_t j = at + 1; j < sounds_.size(); ++j)
        if (sounds_[j].counted) {
            clean = static_cast<std::size_t>(std::clamp<std::int64_t>(sounds_[j].firstBin - click.firstBin - 1, 0,
                                                                      static_cast<std::int64_t>(spanBins_)));
            break;
        }
    std::vector<float> profile(spanBins_, -1.0f);
    for (std::size_t k = 0; k < clean; ++k) {
        double m = std::fmax(peakIn(k), peakIn(k + 1));
        if (k > 0)
            m = std::fmax(m, peakIn(k - 1));
        profile[k] = static_cast<float>(m / click.peak);
    }
    if (profiles_.size() < profilesKept)
        profiles_.push_back(std::move(profile));
    else
        profiles_[profilesLearned_ % profilesKept] = std::move(profile);
    ++profilesLearned_;
    if (profilesLearned_ < static_cast<std::size_t>(settings_.learnFromClicks))
        return;
    if (profilesLearned_ > 2 * profilesKept && profilesLearned_ % 4 != 0)
        return; // a shape that is known moves slowly: every fourth click is enough
    // Each bin's median over the profiles that reach it, where it lies close
    // to their lower quarter (an echo is in all of them); where it lies far
    // above, other clicks fill the bin in many (clicks that come thick and
    // fast), and the lower quarter is the click's own. Where fewer than a few
    // profiles reach a bin, it keeps its value.
    std::vector<float> column;
    column.reserve(profiles_.size());
    for (std::size_t k = 0; k < spanBins_; ++k) {
        column.clear();
        for (const std::vector<float>& p : profiles_)
            if (p[k] >= 0.0f)
                column.push_back(p[k]);
        if (column.size() < 3)
            continue;
        std::sort(column.begin(), column.end());
        const auto quarter = static_cast<double>(column[column.size() / 4]);
        const auto median = static_cast<double>(column[column.size() / 2]);
        shape_[k] = median <= 4.0 * quarter ? median : quarter;
    }
    learned_ = true;
}

} // namespace velkora::audio
