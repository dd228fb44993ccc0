// The click counter's speed in multiples of real time: a minute of a
// counter's ticks at 600 per minute in room noise, at 48 kHz, heard in the
// page's blocks of 128 samples (its microphone) and of 4096 (a file). The
// page's benchmark (tests/web/page_bench.cjs) times the same in the page's
// sound module; the counter reports "real_time_multiple".

#include "audio/click_detector.h"
#include "audio/click_sound.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velkora::audio;

const std::vector<float>& minuteOfTicks()
{
    static const std::vector<float> samples = [] {
        ClickSoundSettings sound;
        sound.sampleRate = 48000;
        return clickSound(poissonClickTimes(600.0, 60.0, 1), 60.0, sound);
    }();
    return samples;
}

void clicksInBlocks(benchmark::State& state)
{
    const std::vector<float>& samples = minuteOfTicks();
    const auto block = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        ClickDetector detector(48000.0, 10.0);
        detector.keepClicks(false);
        for (std::size_t at = 0; at < samples.size(); at += block)
            detector.feed(samples.data() + at, std::min(block, samples.size() - at));
        benchmark::DoNotOptimize(detector.intervals().data());
    }
    // Seconds of sound per second of work.
    state.counters["real_time_multiple"] =
        benchmark::Counter(60.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(clicksInBlocks)->Name("clicks/minute_at_48kHz")->Arg(128)->Arg(4096)->Unit(benchmark::kMillisecond);

} // namespace
