#pragma once
// Several channels of a recording made one for the click detector: their
// mean, where every channel that runs against the first is turned over
// before it is added. A counter's output wired to a stereo input in
// opposite phase, or a microphone whose channels are phase-flipped, gives
// L = -R: a plain mean is silence, and no click is heard.
//
// Whether a channel c runs against the first is the sign of the sum of
// x_0 x_c over every frame so far, the current one included; so the mix
// depends on the frames alone, not on how they are handed in, and a file,
// the page's decoded sound and velkora-sim mix the same samples the same.
// Channels that agree (the same signal twice, a mono source) are added as
// they are, to the bit as a plain mean.

#include <cstddef>
#include <vector>

namespace velkora::audio {

class ChannelMix {
public:
    explicit ChannelMix(int channels) : agreement_(static_cast<std::size_t>(channels), 0.0) {}

    int channels() const { return static_cast<int>(agreement_.size()); }

    // One frame: sample(c) for c = 0 .. channels - 1, in doubles.
    template <typename Sample>
    float frame(const Sample& sample)
    {
        const double first = sample(0);
        double sum = 0.0;
        sum += first;
        const int channels = this->channels();
        if (channels == 1)
            return static_cast<float>(sum);
        for (int c = 1; c < channels; ++c) {
            const double x = sample(c);
            double& agreement = agreement_[static_cast<std::size_t>(c)];
            agreement += first * x;
            sum += agreement < 0.0 ? -x : x;
        }
        return static_cast<float>(sum / static_cast<double>(channels));
    }

private:
    std::vector<double> agreement_; // each channel's with the first (the first's own unused)
};

} // namespace velkora::audio
