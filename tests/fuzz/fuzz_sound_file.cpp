// Fuzzes a sound recording as a class brings it: every file is told from a
// table or not, refused with a SoundFileError or read whole, and what is read
// (NaN and infinite floats, clipped and silent stretches, any rate) goes
// through the click counter in two block sizes to the same counts, each
// interval's live time within it.

#include "tests/fuzz/fuzz_require.h"
#include "audio/click_counts.h"
#include "audio/click_detector.h"
#include "audio/sound_track.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

using velkora::fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace velkora::audio;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const SoundKind kind = soundKindOf(bytes);
    SoundTrack track;
    try {
        track = readWav(bytes);
    } catch (const SoundFileError& e) {
        require(e.byte() <= size);
        return 0;
    }
    require(kind == SoundKind::wav);
    require(track.sampleRate >= 8000.0 && track.sampleRate <= 192000.0);
    if (track.samples.size() > 200000)
        track.samples.resize(200000);
    ClickDetector whole(track.sampleRate, 0.5), blocks(track.sampleRate, 0.5);
    whole.feed(track.samples.data(), track.samples.size());
    for (std::size_t at = 0; at < track.samples.size(); at += 77)
        blocks.feed(track.samples.data() + at, std::min<std::size_t>(77, track.samples.size() - at));
    require(whole.intervals().size() == blocks.intervals().size());
    require(whole.clicksHeard() == blocks.clicksHeard());
    for (std::size_t k = 0; k < whole.intervals().size(); ++k) {
        const ClickInterval& a = whole.intervals()[k];
        require(a.clicks == blocks.intervals()[k].clicks && a.liveSamples == blocks.intervals()[k].liveSamples);
        require(a.liveSamples >= 0 && a.liveSamples <= a.samples && a.clicks >= 0);
    }
    try {
        const ClickCounts counts = countClicks(track, 0.5);
        for (const velkora::CountInterval& i : counts.intervals)
            require(i.liveShare >= 0.0 && i.liveShare <= 1.0 && i.counts >= 0.0);
    } catch (const std::invalid_argument&) {
        // shorter than an interval
    }
    return 0;
}
