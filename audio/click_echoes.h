#pragma once
// What a click leaves after it: its ringing and the room's answer (a table's
// bounce, the walls' echoes, a diffuse tail), learned from the clicks heard,
// and the mask that keeps it from counting as clicks of its own.
//
// The profile of a click is the largest r in each binSeconds from where it
// began, each bin with its neighbours (a click begins anywhere in its first
// bin, and an echo falls into one bin or the next from click to click),
// divided by its peak P, over spanSeconds, up to where the next click began.
// The shape is the median of the last counted clicks' profiles, per bin, over
// those that reach it: an echo that follows every click stands in it, another
// click that follows one now and then does not; where other clicks fill a bin
// in most profiles (at high rates), the lower quarter of the profiles stands
// for it. The
// mask of a sound at a time after it is P times the shape there; the mask M
// is the largest of the sounds of the span. A click as loud as the one before
// stands above margin * M from where the first has fallen away by the margin.
//
// A click that began in another's echoes is not learned from: one echo that
// slipped through would teach the next. Until the shape is first learned
// from learnFromClicks clicks, the mask of a click is infinite for its first
// deafSeconds: nothing is heard within them. What rises under the mask (an
// echo, or a click lost under one) masks as a click does, for its own
// echoes. Where maskedBeforeForgetting sounds in a row (each rising in a bin
// of its own) rise under the mask and none above it, the shape masks the
// clicks themselves (learned from clicks that came too thick to tell their
// own sound): it is forgotten and learned anew, without the deafness, which
// would hear one of such clicks in 25 ms.
//
// Arithmetic of +, -, *, / and comparisons alone, sample by sample.

#include <cstdint>
#include <vector>

namespace velkora::audio {

struct ClickEchoSettings {
    double binSeconds = 0.00025;
    double spanSeconds = 0.048;
    double deafSeconds = 0.025;
    int learnFromClicks = 8;
    double margin = 1.5;
    int maskedBeforeForgetting = 256; // sounds under the mask without a click between them
};

class ClickEchoes {
public:
    ClickEchoes(double sampleRate, const ClickEchoSettings& settings = {});

    // Sample `sample` with r = |y|, in turn from 0 on.
    void hear(std::int64_t sample, double r);
    // What a click must rise above here: margin * M.
    double mask() const { return settings_.margin * mask_; }
    // A click that began at `sample` with peak P ended; counted or not, its
    // echoes follow. It is learned from where it was counted and began out
    // of quiet: `maskThen` (the mask where it began) below a quarter of P.
    void clickEnded(std::int64_t sample, double peak, bool counted, double maskThen);
    // Something rose at `sample` to r under the mask.
    void masked(std::int64_t sample, double r);

private:
    struct Sound {
        std::int64_t firstBin;
        double peak;
        bool counted;
        bool learnable;
    };
    void beginBin(std::int64_t bin);
    void learn(std::size_t at);
    double maskOf(const Sound& sound, std::int64_t bin) const;
    double maskOfTheSpan() const; // M at the bin that runs
    void add(const Sound& sound);

    ClickEchoSettings settings_;
    std::int64_t binSamples_;
    std::size_t spanBins_;
    std::int64_t deafBins_;
    std::int64_t bin_ = -1;
    std::vector<double> binPeaks_; // by bin number, over the span and a little more
    std::vector<Sound> sounds_;    // of the span, oldest first
    double mask_ = 0.0;
    std::vector<std::vector<float>> profiles_; // the last clicks', in turn
    std::size_t profilesLearned_ = 0;
    std::vector<double> shape_;
    bool learned_ = false;
    bool forgotten_ = false; // a shape was learned and forgotten: no deafness while it is learned anew
    int maskedSinceClick_ = 0;
};

} // namespace velkora::audio
