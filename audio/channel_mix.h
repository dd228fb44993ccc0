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

#include <array>
#include <cstddef>

namespace velkora::audio {

class ChannelMix {
public:
    static constexpr int maxChannels = 32; // as many as a WAV file may hold

    explicit ChannelMix(int channels) : channels_(channels) {}

    int channels() const { return channels_; }

    // One frame: sample(c) for c = 0 .. channels - 1, in doubles.
    template <typename Sample>
    float frame(const Sample& sample)
    {
        const double first = sample(0);
        double sum = 0.0;
        sum += first;
        if (channels_ == 1)
            return static_cast<float>(sum);
        for (int c = 1; c < channels_; ++c) {
            const double x = sample(c);
            double& agreement = agreement_[static_cast<std::size_t>(c)];
            agreement += first * x;
            sum += agreement < 0.0 ? -x : x;
        }
        return static_cast<float>(sum / static_cast<double>(channels_));
    }

private:
    int channels_ = 1;
    std::array<double, maxChannels> agreement_{};
};

} // namespace velkora::audio
