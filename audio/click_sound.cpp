/*
 * Builds a test sound in layers on one buffer of doubles, and draws click times to feed it. Each
 * click time becomes a short wave, passed through the room's echoes if asked, scaled to a drawn
 * loudness and added, so clicks may overlap. Babble and door thumps come on top, and a last pass
 * adds room noise, applies the drifting gain and clips to full scale. The random streams are split
 * by seed: one serves the clicks, another the background. Within a stream the order of draws is
 * part of the result, so an added, dropped or moved draw changes what follows it.
 */
#include "audio/click_sound.h"

#include "runtime/portable_math.h"
#include "statistics/counts_generator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velkora::audio {

namespace {

constexpr double pi = 3.141592653589793;

// The counts generator's draws (the same in every build), and a normal
// deviate from them: the sum of four uniforms (Irwin-Hall), scaled to
// deviation 1, enough for noise and cheaper than an exact one.
class Draws {
public:
    explicit Draws(std::uint64_t seed) : generator_(seed) {}
    double uniform() { return generator_.uniform(); }
    double normal()
    {
        // Four uniforms have mean 2 and variance 4/12, hence the shift by 2 and the factor
        // sqrt(3). The result is bounded: it cannot pass about 3.46 either way.
        const double s = uniform() + uniform() + uniform() + uniform();
        return (s - 2.0) * 1.7320508075688772; // sqrt(12 / 4)
    }

private:
    CountsGenerator generator_;
};

// sin and cos by their series after reduction to [-pi/4, pi/4].
struct SineCosine {
    double sin;
    double cos;
};

SineCosine sineCosine(double x)
{
    const double quarter = pi / 2.0;
    // k is the nearest number of quarter turns and r what remains. For x = 3, k = 2 and r =
    // -0.1416, so s = -0.1411 and c = 0.98999; case 2 below turns them into 0.1411 and -0.98999,
    // the sine and cosine of 3.
    const double k = std::floor(x / quarter + 0.5);
    const double r = x - k * quarter;
    const double r2 = r * r;
    double s = 0.0, c = 0.0, term_s = r, term_c = 1.0;
    // With r at most pi/4 in size, twelve terms bring the series down to the rounding of a double.
    for (int n = 0; n < 12; ++n) {
        s += term_s;
        c += term_c;
        term_s = -term_s * r2 / static_cast<double>((2 * n + 2) * (2 * n + 3));
        term_c = -term_c * r2 / static_cast<double>((2 * n + 1) * (2 * n + 2));
    }
    // The low two bits of k pick the quadrant. They serve negative k too: -1 & 3 is 3, which gives
    // sin(-pi/2) = -1.
    switch (static_cast<long long>(k) & 3) {
    case 0: return {s, c};
    case 1: return {c, -s};
    case 2: return {-s, -c};
    default: return {-c, s};
    }
}

// A sine of a frequency, by rotating its phase each sample.
class Oscillator {
public:
    Oscillator(double hertz, double sampleRate, double phase = 0.0)
    {
        const SineCosine step = sineCosine(2.0 * pi * hertz / sampleRate);
        const SineCosine start = sineCosine(phase);
        stepCos_ = step.cos;
        stepSin_ = step.sin;
        cos_ = start.cos;
        sin_ = start.sin;
    }
    double next()
    {
        // The value is taken before the rotation, so the first call returns the sine of the
        // starting phase. The new cosine waits in c because the line for sin_ still needs the old
        // cos_.
        const double s = sin_;
        const double c = cos_ * stepCos_ - sin_ * stepSin_;
        sin_ = sin_ * stepCos_ + cos_ * stepSin_;
        cos_ = c;
        return s;
    }

private:
    double stepCos_, stepSin_, cos_, sin_;
};

double decayPerSample(double seconds, double sampleRate)
{
    return seconds / (seconds + 1.0 / sampleRate);
}

// One click of peak 1 in the chosen shape, begun `fraction` of a sample
// after a sample: a tone's phase then differs from click to click as it does
// in real counters, whose clicks do not keep to a sample grid.
std::vector<double> clickWave(const ClickSoundSettings& settings, double fraction)
{
    const double rate = settings.sampleRate;
    std::vector<double> wave;
    auto tone = [&](double hertz, double seconds, double edgeSeconds) {
        const auto n = static_cast<std::size_t>(seconds * rate);
        // The ramp lasts at least one sample, which also keeps the division by edge below from
        // meeting zero. For the 0.2 ms edge at 16000 Hz it is 3.2 samples.
        const double edge = std::max(1.0, edgeSeconds * rate);
        Oscillator tone(hertz, rate, pi / 2.0 - 2.0 * pi * hertz * (1.0 - fraction) / rate);
        for (std::size_t i = 0; i < n; ++i) {
            const double fromStart = static_cast<double>(i) + 1.0 - fraction;
            const double toEnd = static_cast<double>(n - i);
            // The nearer end sets the gain, so one expression shapes both the rise and the fall.
            // With fraction 0.75 the first sample lies 0.25 from the start and gets 0.25 / 3.2 =
            // 0.08.
            wave.push_back(tone.next() * std::min(1.0, std::min(fromStart, toEnd) / edge));
        }
    };
    switch (settings.shape) {
    case ClickShape::tick: {
        Oscillator ring(3200.0, rate, pi / 2.0 - 2.0 * pi * 3200.0 * (1.0 - fraction) / rate);
        const double keep = decayPerSample(0.0005, rate);
        double a = 1.0;
        // Ends once the ring is 60 dB down: at 16000 Hz, with keep = 8/9, that takes 59 samples.
        for (int i = 0; a > 1e-3; ++i, a *= keep)
            wave.push_back(a * ring.next());
        break;
    }
    case ClickShape::beep: tone(4000.0, settings.beepSeconds, 0.0002); break;
    case ClickShape::longBeep: tone(2700.0, 0.040, 0.001); break;
    case ClickShape::spike: {
        // The spike makes no use of `fraction`: at a given rate its wave is the same for each
        // click.
        wave.push_back(-1.0);
        wave.push_back(-0.8);
        const double keep = decayPerSample(0.00015, rate);
        for (double a = -0.3; a < -1e-3; a *= keep)
            wave.push_back(a);
        break;
    }
    }
    return wave;
}

// Pink noise of deviation about 1 from white: three first-order sections
// whose sum falls by 3 dB an octave from 40 Hz to the upper end.
class PinkNoise {
public:
    double next(double white)
    {
        // Each section remembers its past, the first the longest, and so carries the lowest
        // frequencies. One object must therefore serve a whole sound, called once per sample in
        // order.
        b0_ = 0.99765 * b0_ + white * 0.0990460;
        b1_ = 0.96300 * b1_ + white * 0.2965164;
        b2_ = 0.57000 * b2_ + white * 1.0526913;
        return (b0_ + b1_ + b2_ + white * 0.1848) * 0.21;
    }

private:
    double b0_ = 0.0, b1_ = 0.0, b2_ = 0.0;
};

// The room's answer to a click of the given wave: its reflections and the
// diffuse tail, a decaying noise, convolved with the wave.
std::vector<double> throughRoom(const std::vector<double>& wave, double rate, Draws& draws)
{
    const double tailSeconds = 0.01;
    const auto tailLength = static_cast<std::size_t>(3.0 * tailSeconds * rate);
    std::size_t length = wave.size() + tailLength;
    // The buffer holds the longest of the answers whole, so the reflections below are added
    // without a bounds check. The tail starts later than its length allows for, so its loop checks
    // the end itself.
    for (const RoomReflection& r : classroomReflections())
        length = std::max(length, wave.size() + static_cast<std::size_t>(r.seconds * rate) + 1);
    std::vector<double> out(length, 0.0);
    for (std::size_t i = 0; i < wave.size(); ++i)
        out[i] += wave[i];
    for (const RoomReflection& r : classroomReflections()) {
        const auto at = static_cast<std::size_t>(r.seconds * rate);
        for (std::size_t i = 0; i < wave.size(); ++i)
            out[at + i] += r.level * wave[i];
    }
    // The tail begins after the first wall's reflection, 20 dB down.
    const auto tailAt = static_cast<std::size_t>(0.003 * rate);
    const double keep = decayPerSample(tailSeconds, rate);
    double energy = 0.0;
    for (double w : wave)
        energy += w * w;
    // Convolving noise of deviation a with the wave gives deviation a * sqrt(energy), here 0.1 of
    // the wave's peak of 1. Dividing by the root of the energy keeps that level the same for a
    // short tick and a long beep.
    double a = 0.1 / std::sqrt(energy); // the tail's samples 20 dB below the wave's peak
    std::vector<double> tail(tailLength);
    for (double& t : tail) {
        // Fresh noise on each call: two clicks share their reflections but not their tails. Over
        // the three time constants of its length the tail falls to about 5 %.
        t = a * draws.normal();
        a *= keep;
    }
    for (std::size_t j = 0; j < tail.size(); ++j)
        for (std::size_t i = 0; i < wave.size() && tailAt + j + i < out.size(); ++i)
            out[tailAt + j + i] += tail[j] * wave[i];
    return out;
}

// Four voices: a buzz at a pitch of 100 to 220 Hz through two formants that
// change with each syllable of 150 to 350 ms, with pauses, hisses (s, sch) and
// bursts (t, k).
void addBabble(std::vector<double>& out, double level, double rate, Draws& draws)
{
    // Returns before any draw, so without babble the doors and the noise take the stream from its
    // start.
    if (level <= 0.0 || out.empty())
        return;
    std::vector<double> babble(out.size(), 0.0);
    const std::array<std::array<double, 2>, 5> vowels{{{700, 1200}, {500, 1700}, {300, 2300}, {400, 800}, {350, 1900}}};
    for (int voice = 0; voice < 4; ++voice) {
        std::size_t at = static_cast<std::size_t>(draws.uniform() * 0.3 * rate);
        double pitch = 100.0 + 120.0 * draws.uniform();
        while (at < out.size()) {
            // The kind and the length are drawn for each segment, pauses too. The thresholds make
            // 65 % of segments voiced, 15 % hisses, 10 % bursts and 10 % pauses.
            const double kind = draws.uniform();
            const auto length = static_cast<std::size_t>((0.15 + 0.2 * draws.uniform()) * rate);
            const std::size_t end = std::min(out.size(), at + length);
            if (kind < 0.65) { // a voiced syllable
                const auto& f = vowels[static_cast<std::size_t>(draws.uniform() * 5.0) % 5];
                std::array<double, 2> y1{}, y2{}, c1{}, c2{};
                for (int k = 0; k < 2; ++k) {
                    // The pole radius of a two-pole resonator about 120 Hz wide: 0.976 at 16000
                    // Hz. It must stay below 1, or the ringing would grow instead of dying away.
                    const double r = 1.0 - pi * 120.0 / rate;
                    c1[k] = 2.0 * r * sineCosine(2.0 * pi * f[k] / rate).cos;
                    c2[k] = -r * r;
                }
                const double period = rate / pitch;
                double phase = 0.0;
                for (std::size_t i = at; i < end; ++i) {
                    phase += 1.0;
                    double pulse = 0.0;
                    if (phase >= period) {
                        // Subtracting the period instead of setting zero keeps the fraction of a
                        // sample, so a period of 106.67 samples holds on average.
                        phase -= period;
                        pulse = 1.0;
                    }
                    double sum = 0.0;
                    for (int k = 0; k < 2; ++k) {
                        const double y = c1[k] * y1[k] + c2[k] * y2[k] + pulse;
                        y2[k] = y1[k];
                        y1[k] = y;
                        sum += y;
                    }
                    const double u = static_cast<double>(i - at) / static_cast<double>(end - at);
                    // The factor 4u(1 - u) is 0 at the start, 1 in the middle and near 0 at the
                    // end, so syllables join without a step.
                    babble[i] += sum * 4.0 * u * (1.0 - u);
                }
                // The pitch wanders by up to 10 % from one voiced syllable to the next; the clamp
                // keeps the walk within a speaking range.
                pitch = std::clamp(pitch * (0.9 + 0.2 * draws.uniform()), 90.0, 240.0);
            } else if (kind < 0.8) { // a hiss: noise, its low part taken away
                double last = 0.0;
                for (std::size_t i = at; i < end; ++i) {
                    const double n = draws.normal();
                    const double u = static_cast<double>(i - at) / static_cast<double>(end - at);
                    babble[i] += 3.0 * (n - last) * 4.0 * u * (1.0 - u);
                    last = n;
                }
            } else if (kind < 0.9) { // a burst of 10 ms, rising within 1 ms
                const std::size_t burstEnd = std::min(out.size(), at + static_cast<std::size_t>(0.01 * rate));
                const double rise = 0.001 * rate;
                double a = 0.0;
                const double keep = decayPerSample(0.003, rate);
                for (std::size_t i = at; i < burstEnd; ++i) {
                    const double fromStart = static_cast<double>(i - at);
                    // At 16000 Hz the rise takes 16 samples, from 1/16 up to 1, and the decay then
                    // multiplies on from that 1.
                    a = fromStart < rise ? (fromStart + 1.0) / rise : a * keep;
                    babble[i] += 6.0 * a * draws.normal();
                }
            } // else a pause
            at = end + static_cast<std::size_t>(0.05 * draws.uniform() * rate);
        }
    }
    double squares = 0.0;
    for (double b : babble)
        squares += b * b;
    // The RMS is taken over the whole sound, pauses included, so `level` is an average and the
    // syllables themselves are louder. It is zero if no voice sounded before a short sound ended,
    // and then nothing is added.
    const double rms = std::sqrt(squares / static_cast<double>(babble.size()));
    if (rms > 0.0)
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] += babble[i] * (level / rms);
}

// A door shut: a knock and the thump of the frame at 60 Hz, for half a second.
void addDoor(std::vector<double>& out, std::size_t at, double rate, Draws& draws)
{
    // Phase 0 starts the thump at zero, so it sets in without a jump. By the cut at 0.5 s, over
    // six time constants on, it has all but died away.
    Oscillator thump(60.0, rate);
    const double keep = decayPerSample(0.08, rate);
    const double knockKeep = decayPerSample(0.002, rate);
    double a = 0.4, knock = 0.05;
    const std::size_t end = std::min(out.size(), at + static_cast<std::size_t>(0.5 * rate));
    double last = 0.0;
    for (std::size_t i = at; i < end; ++i, a *= keep, knock *= knockKeep) {
        const double n = draws.normal();
        // Adding neighbouring noise samples weakens the high frequencies, which dulls the knock.
        out[i] += a * thump.next() + knock * 0.5 * (n + last);
        last = n;
    }
}

} // namespace

std::vector<RoomReflection> classroomReflections()
{
    // Delay in seconds, then amplitude relative to the direct sound: 0.56 is -5 dB, 0.25 is -12
    // dB.
    return {{0.0006, 0.56}, {0.0031, 0.71}, {0.0057, 0.50}, {0.0094, 0.40}, {0.0142, 0.32}, {0.0195, 0.25}};
}

std::optional<ClickShape> clickShapeNamed(std::string_view name)
{
    // Compares with clickShapeName, so the spellings stand in one place. A new shape must join
    // this list as well, or its name will not be found.
    for (ClickShape s : {ClickShape::tick, ClickShape::beep, ClickShape::longBeep, ClickShape::spike})
        if (name == clickShapeName(s))
            return s;
    return std::nullopt;
}

const char* clickShapeName(ClickShape shape)
{
    switch (shape) {
    case ClickShape::tick: return "tick";
    case ClickShape::beep: return "beep";
    case ClickShape::longBeep: return "long-beep";
    case ClickShape::spike: return "spike";
    }
    return "";
}

std::vector<float> clickSound(const std::vector<double>& clickSeconds, double durationSeconds,
                              const ClickSoundSettings& settings)
{
    const double rate = settings.sampleRate;
    const auto n = static_cast<std::size_t>(durationSeconds * rate);
    std::vector<double> out(n, 0.0);
    Draws draws(settings.seed);
    for (double t : clickSeconds) {
        const double position = t * rate;
        const auto at = static_cast<std::size_t>(position);
        // A click past the end is skipped before it draws anything, so it leaves the other clicks
        // unchanged.
        if (at >= n)
            continue;
        std::vector<double> wave = clickWave(settings, position - static_cast<double>(at));
        if (settings.room)
            wave = throughRoom(wave, rate, draws);
        // With level 0.5 and spread 0.5 the peak lies between 0.25 and 0.5. The room's tail has
        // drawn from the same stream before this, so switching the room on changes the loudnesses
        // too.
        const double peak = settings.clickLevel * (1.0 - settings.loudnessSpread * draws.uniform());
        for (std::size_t i = 0; i < wave.size() && at + i < n; ++i)
            out[at + i] += peak * wave[i];
    }
    // A stream of its own: the same seed and duration give the same background whatever clicks are
    // laid over it.
    Draws room(settings.seed ^ 0x5EEDull);
    addBabble(out, settings.babbleLevel, rate, room);
    if (settings.doorsPerMinute > 0.0)
        for (double t : poissonClickTimes(settings.doorsPerMinute, durationSeconds, settings.seed ^ 0xD00Eull))
            addDoor(out, static_cast<std::size_t>(t * rate), rate, room);
    PinkNoise pink;
    std::vector<float> samples(n);
    // The last index, so that the last sample gets exactly gainAtEnd; 1 for a single sample, to
    // avoid 0 / 0.
    const double last = n > 1 ? static_cast<double>(n - 1) : 1.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double gain = 1.0 + (settings.gainAtEnd - 1.0) * (static_cast<double>(i) / last);
        const double white = room.normal();
        const double noise = settings.noiseColour == NoiseColour::pink ? pink.next(white) : white;
        // The gain acts on clicks and noise together, so their ratio stays as it was; only the
        // clamp, where the sum passes full scale, alters the waveform.
        const double v = gain * (out[i] + settings.noiseLevel * noise);
        samples[i] = static_cast<float>(std::clamp(v, -1.0, 1.0));
    }
    return samples;
}

std::vector<double> clickTimesOf(const CountSeries& counts, std::uint64_t seed)
{
    std::vector<double> times;
    if (counts.empty())
        return times;
    Draws draws(seed ^ 0xC11CCull);
    const double origin = counts.front().startMinutes;
    for (const CountInterval& interval : counts) {
        // Minutes to seconds from the first interval's start: if that is minute 2, an interval
        // from minute 3 begins at 60 s. A gap between intervals stays without clicks.
        const double from = (interval.startMinutes - origin) * 60.0;
        const double length = interval.minutes() * 60.0;
        const std::size_t first = times.size();
        for (double k = 0.0; k < interval.counts; k += 1.0)
            times.push_back(from + length * draws.uniform());
        // Sorts this interval's own times alone. The whole list ascends as long as the intervals
        // come in order and do not overlap.
        std::sort(times.begin() + static_cast<std::ptrdiff_t>(first), times.end());
    }
    return times;
}

std::vector<double> poissonClickTimes(double ratePerMinute, double durationSeconds, std::uint64_t seed)
{
    std::vector<double> times;
    Draws draws(seed ^ 0x9015500ull);
    const double perSecond = ratePerMinute / 60.0;
    double t = 0.0;
    // A rate of zero or less gives no times at all, instead of a division by zero.
    while (perSecond > 0.0) {
        // The gaps of a Poisson process are exponential: at 120 a minute, or 2 a second, a draw of
        // 0.5 gives 0.693 / 2 = 0.35 s. Times come out ascending, and a longer duration with the
        // same seed only appends to them.
        t += -portableLn(draws.uniform()) / perSecond;
        if (t >= durationSeconds)
            break;
        times.push_back(t);
    }
    return times;
}

} // namespace velkora::audio
