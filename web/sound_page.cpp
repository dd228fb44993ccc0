// The page's sound module, compiled into the page but started only when a
// class counts by sound: the click counter for the microphone's samples (in
// the page's sound worker, which the audio worklet feeds) and for a sound
// recording opened as a file (its WAV bytes read here, other formats as the
// browser decodes them), the level meter's picture, and the counts as the CSV
// that the reader and the fit take like any file.

#include "audio/click_counts.h"
#include "audio/click_detector.h"
#include "audio/compressed_length.h"
#include "audio/sound_track.h"
#include "audio/wall_clock_intervals.h"
#include "chart/level_meter.h"
#include "measurement/text_dialect.h"
#include "runtime/decimal_text.h"
#include "web/entry_points.h"
#include "web/module_json.h"
#include "web/pixel_picture.h"
#include "web/sound_texts.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace velkora;
using namespace velkora::audio;
using web::answer;
namespace texts = web::sound_texts;

struct Session {
    // A recording's: intervals of the samples' count, from firstSample on.
    Session(double sampleRate, double intervalSeconds, std::int64_t firstSample)
        : detector(sampleRate, intervalSeconds, firstSample), intervalSeconds(intervalSeconds),
          slotSamples(slotSamplesOf(sampleRate)), peaks(texts::meterSlots, 0.0f), slotClicks(texts::meterSlots, 0)
    {
        detector.keepClicks(false);
    }
    // The microphone's: intervals on the wall clock, the first beginning at firstBeginsMs.
    Session(double sampleRate, double intervalSeconds, double firstBeginsMs)
        : detector(sampleRate, ClickDetector::CutByCaller{}), intervalSeconds(intervalSeconds),
          wall(std::in_place, sampleRate, firstBeginsMs, intervalSeconds, texts::micStallMilliseconds / 1000.0),
          slotSamples(slotSamplesOf(sampleRate)), peaks(texts::meterSlots, 0.0f), slotClicks(texts::meterSlots, 0)
    {
    }
    static std::int64_t slotSamplesOf(double rate)
    {
        return static_cast<std::int64_t>(texts::meterSlotSeconds * rate + 0.5);
    }

    ClickDetector detector;
    // The microphone's: each interval's clicks, in milliseconds from its start, for the page to store.
    bool keepsTimes() const { return wall.has_value(); }
    double intervalSeconds;
    std::optional<WallClockIntervals> wall; // the microphone's intervals
    std::vector<IntervalCut> cuts;          // where each of them ended
    std::vector<Click> clicks; // heard and not yet handed to the page
    std::vector<float> buffer;
    std::optional<ChannelMix> mix; // from the first frames on, as many channels as they have
    std::size_t reported = 0; // intervals handed to the page
    // The meter: the last slots' peaks and clicks, the newest at `head`.
    std::int64_t slotSamples;
    std::int64_t inSlot = 0;
    std::vector<float> peaks;
    std::vector<std::uint8_t> slotClicks;
    std::size_t head = 0;
    float lastPeak = 0.0f;
    std::vector<std::uint32_t> pixels;
    std::vector<std::string> notes; // what reading the file decided
    std::vector<char> frameBytes;   // a WAV file's frames as read
};

std::map<int, std::unique_ptr<Session>>& sessions()
{
    static std::map<int, std::unique_ptr<Session>> all;
    return all;
}

Session* sessionOf(int id)
{
    const auto found = sessions().find(id);
    return found == sessions().end() ? nullptr : found->second.get();
}

// The session's mix of this many channels, made with its first frames.
ChannelMix& mixOf(Session& s, int channels)
{
    if (!s.mix || s.mix->channels() != channels)
        s.mix.emplace(channels);
    return *s.mix;
}

// The samples in the session's buffer through the detector, slot by slot for the meter.
void hear(Session& s, const float* samples, std::size_t count)
{
    std::size_t at = 0;
    while (at < count) {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(s.slotSamples - s.inSlot,
                                                                       static_cast<std::int64_t>(count - at)));
        const BlockLevel level = s.detector.feed(samples + at, n);
        s.peaks[s.head] = std::max(s.peaks[s.head], static_cast<float>(level.peak));
        s.slotClicks[s.head] =
            static_cast<std::uint8_t>(std::min<std::int64_t>(255, s.slotClicks[s.head] + level.clicks));
        s.lastPeak = std::max(s.lastPeak, static_cast<float>(level.peak));
        s.inSlot += static_cast<std::int64_t>(n);
        at += n;
        if (s.inSlot == s.slotSamples) {
            s.inSlot = 0;
            s.head = (s.head + 1) % s.peaks.size();
            s.peaks[s.head] = 0.0f;
            s.slotClicks[s.head] = 0;
        }
    }
}

// Clicks per minute of live time.
double perMinuteOf(std::int64_t clicks, std::int64_t liveSamples, double rate)
{
    return liveSamples > 0 ? static_cast<double>(clicks) * 60.0 * rate / static_cast<double>(liveSamples) : 0.0;
}

// What the page stores of a finished interval.
struct Heard {
    std::int64_t counts = 0;
    double liveSeconds = 0.0;  // 0: a gap
    double wallSeconds = 0.0;  // of the interval, in which sound could arrive
    std::string warning;
};

// The interval `k` of the session as stored: on the wall clock where the
// microphone's (its live share of the wall's time, where the samples had
// none missing), on the samples' own clock where a recording's.
Heard heardOf(const Session& s, std::size_t k)
{
    const ClickInterval& i = s.detector.intervals()[k];
    const double rate = s.detector.sampleRate();
    const IntervalCut* cut = s.wall ? &s.cuts[k] : nullptr;
    Heard h;
    h.wallSeconds = cut ? cut->wallSeconds : static_cast<double>(i.samples) / rate;
    if (cut && cut->holed) {
        h.warning = texts::soundStood();
        return h;
    }
    if (i.silent() || i.samples == 0) {
        h.warning = say(Text::clickSilentIntervals, 1ULL); // the status line says what to look at
        return h;
    }
    if (i.tooNoisy()) {
        h.warning = say(Text::clickNoisyIntervals, 1ULL);
        return h;
    }
    const double liveShare = i.liveShare();
    h.counts = i.clicks;
    h.liveSeconds = std::min(s.intervalSeconds, liveShare * h.wallSeconds);
    const double perMinute = h.liveSeconds > 0.0 ? static_cast<double>(i.clicks) * 60.0 / h.liveSeconds : 0.0;
    h.warning = liveShare < lowLiveShare ? lowLiveShareNote(1, liveShare)
                                         : clickLossWarning(1.0 - liveShare, perMinute, DeadTimeSetting::field);
    return h;
}

// What the page shows after the samples: the intervals finished since, and the status line.
const char* heard(Session& s)
{
    JsonObject json;
    JsonArray intervals;
    const auto& done = s.detector.intervals();
    const double rate = s.detector.sampleRate();
    if (s.keepsTimes()) {
        std::vector<Click> fresh = s.detector.takeClicks();
        s.clicks.insert(s.clicks.end(), fresh.begin(), fresh.end());
    }
    for (; s.reported < done.size(); ++s.reported) {
        const ClickInterval& i = done[s.reported];
        // A click is counted where it ends: an interval is handed on once none that began in it is open.
        if (const std::int64_t open = s.detector.openClickBegan(); open >= 0 && open < i.firstSample + i.samples)
            break;
        const Heard h = heardOf(s, s.reported);
        std::string times;
        if (s.keepsTimes()) {
            // Milliseconds from the interval's start on the wall clock: a first interval begun before
            // the microphone heard from where it began to hear.
            const double heardFromMs = (s.intervalSeconds - h.wallSeconds) * 1000.0;
            std::size_t used = 0;
            for (; used < s.clicks.size() && s.clicks[used].sample < i.firstSample + i.samples; ++used)
                if (s.clicks[used].sample >= i.firstSample && h.liveSeconds > 0.0)
                    times += (times.empty() ? "" : " ") +
                             std::to_string(std::llround(
                                 heardFromMs + static_cast<double>(s.clicks[used].sample - i.firstSample) /
                                                   static_cast<double>(i.samples) * h.wallSeconds * 1000.0));
            s.clicks.erase(s.clicks.begin(), s.clicks.begin() + static_cast<std::ptrdiff_t>(used));
        }
        intervals.add(JsonObject(JsonObject::Layout::inline_)
                          .field("index", std::to_string(s.reported))
                          .field("counts", std::to_string(h.counts))
                          .field("liveSeconds", jsonNumber(h.liveSeconds))
                          .field("warning", jsonString(h.warning))
                          .field("clicks", jsonString(times))
                          .text());
    }
    json.field("intervals", intervals);
    json.field("learning", jsonBool(s.detector.soundArrived() && s.detector.learning()));
    // The last whole interval's rate, or the running one's before there is one.
    const ClickInterval& shown = done.empty() || done.back().liveSamples == 0 ? s.detector.runningInterval() : done.back();
    const double perMinute = perMinuteOf(shown.clicks, shown.liveSamples, s.wall ? s.wall->rate() : rate);
    const bool silent = static_cast<double>(s.detector.samplesWithoutSound()) >= texts::noSoundSeconds * rate;
    json.field("status", jsonString(silent ? texts::noSound()
                                           : texts::listening(s.detector.clicksHeard(), perMinute,
                                                              decibelsOf(s.lastPeak), decibelsOf(s.detector.threshold()))));
    json.field("samples", std::to_string(s.detector.samplesSeen()));
    s.lastPeak = 0.0f;
    return answer(json);
}

const char* failure(const std::string& message)
{
    JsonObject json;
    json.field("ok", "false");
    json.field("error", jsonString(message));
    return answer(json);
}

int startSession(std::unique_ptr<Session> session)
{
    static int next = 1;
    sessions()[next] = std::move(session);
    return next++;
}

WavLayout& openWav()
{
    static WavLayout wav;
    return wav;
}

} // namespace

extern "C" {

// The microphone's click counter for samples at this rate, its intervals of
// intervalSeconds on the wall clock (milliseconds since 1970), the first
// beginning at firstBeginsMs (earlier than now: it begins with the first
// sample); its number, or 0 where the rate or the interval cannot be counted.
EMSCRIPTEN_KEEPALIVE int velkora_sound_listen(double sampleRate, double intervalSeconds, double firstBeginsMs)
{
    if (!(intervalSeconds >= 1.0 && intervalSeconds <= 86400.0))
        return 0;
    try {
        return startSession(std::make_unique<Session>(sampleRate, intervalSeconds, firstBeginsMs));
    } catch (const std::invalid_argument&) {
        return 0;
    }
}

// The microphone's block in the buffer (one channel), arrived at arrivedMs of the wall clock:
// heard, its intervals cut where the wall clock ends them.
EMSCRIPTEN_KEEPALIVE const char* velkora_sound_hear(int id, int count, double arrivedMs)
{
    Session* s = sessionOf(id);
    if (!s || !s->wall || count < 0 || s->buffer.size() < static_cast<std::size_t>(count))
        return failure("no such counter");
    std::size_t fed = 0;
    for (const IntervalCut& cut : s->wall->block(static_cast<std::size_t>(count), arrivedMs)) {
        hear(*s, s->buffer.data() + fed, cut.at - fed);
        fed = cut.at;
        s->detector.cutInterval();
        if (cut.closes)
            s->cuts.push_back(cut);
    }
    hear(*s, s->buffer.data() + fed, static_cast<std::size_t>(count) - fed);
    return heard(*s);
}

// A counter for a sound recording of recordingSeconds at this rate, its
// intervals from loadingEndedSeconds into it: {"ok", "id", "description"},
// or why it cannot be counted.
EMSCRIPTEN_KEEPALIVE const char* velkora_sound_start_file(double sampleRate, double intervalSeconds,
                                                          double loadingEndedSeconds, double recordingSeconds,
                                                          int channels, int decoded)
{
    try {
        const std::int64_t first = firstIntervalSample(loadingEndedSeconds, recordingSeconds, sampleRate);
        int id = 0;
        try {
            id = startSession(std::make_unique<Session>(sampleRate, intervalSeconds, first));
        } catch (const std::invalid_argument&) {
            return failure(texts::badSetting());
        }
        SoundTrack format;
        format.sampleRate = sampleRate;
        format.channels = channels;
        format.encoding = decoded ? texts::decodedEncoding() : openWav().format.encoding;
        JsonObject json;
        json.field("ok", "true");
        json.field("id", std::to_string(id));
        json.field("description", jsonString(soundDescription(decoded ? texts::decodedContainer() : openWav().container,
                                                              format, recordingSeconds)));
        return answer(json);
    } catch (const std::invalid_argument& error) {
        return failure(error.what());
    }
}

// Room in the module's memory for count samples of each of `channels`, one channel after the other.
EMSCRIPTEN_KEEPALIVE float* velkora_sound_buffer(int id, int count, int channels)
{
    Session* s = sessionOf(id);
    if (!s || count < 0 || channels < 1)
        return nullptr;
    s->buffer.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(channels));
    return s->buffer.data();
}

// The buffer's samples heard (several channels mixed as a WAV file's are, channel after channel in it).
EMSCRIPTEN_KEEPALIVE const char* velkora_sound_feed(int id, int count, int channels)
{
    Session* s = sessionOf(id);
    if (!s || count < 0 || channels < 1 || s->buffer.size() < static_cast<std::size_t>(count) * channels)
        return failure("no such counter");
    const auto n = static_cast<std::size_t>(count);
    if (channels > 1) {
        ChannelMix& mix = mixOf(*s, channels);
        for (std::size_t i = 0; i < n; ++i)
            s->buffer[i] =
                mix.frame([&](int c) { return static_cast<double>(s->buffer[static_cast<std::size_t>(c) * n + i]); });
    }
    hear(*s, s->buffer.data(), n);
    return heard(*s);
}

// The meter's picture at width x height device pixels.
EMSCRIPTEN_KEEPALIVE const char* velkora_sound_meter(int id, int width, int height, double ratio)
{
    Session* s = sessionOf(id);
    JsonObject json;
    if (!s || width < 1 || height < 1 || width > 8192 || height > 2048)
        return failure("no meter to draw");
    LevelMeterView view;
    const std::size_t n = s->peaks.size();
    for (std::size_t k = 1; k <= n; ++k) { // oldest first: the slot after the newest
        view.peaks.push_back(s->peaks[(s->head + k) % n]);
        view.clicks.push_back(s->slotClicks[(s->head + k) % n]);
    }
    view.threshold = s->detector.threshold();
    view.gate = s->detector.loudnessGate();
    PixelPicture picture(width, height, colors::white);
    drawLevelMeter(picture, width, height, ratio, view);
    s->pixels = picture.takePixels();
    json.field("width", std::to_string(width));
    json.field("height", std::to_string(height));
    json.field("pixels", std::to_string(reinterpret_cast<std::uintptr_t>(s->pixels.data())));
    return answer(json);
}

// The background counted so far, as the fit's measured background takes it: "152/9.87".
EMSCRIPTEN_KEEPALIVE const char* velkora_sound_background(int id)
{
    Session* s = sessionOf(id);
    if (!s)
        return failure("no such counter");
    // The intervals that ended, on the wall clock, and the one that runs on the samples' measured clock.
    const ClickInterval& running = s->detector.runningInterval();
    std::int64_t counts = running.clicks;
    double live = static_cast<double>(running.liveSamples) / (s->wall ? s->wall->rate() : s->detector.sampleRate());
    for (std::size_t k = 0; k < s->detector.intervals().size(); ++k) {
        const Heard h = heardOf(*s, k);
        counts += h.counts;
        live += h.liveSeconds;
    }
    const double minutes = std::floor(live / 60.0 * 100.0) / 100.0;
    JsonObject json;
    json.field("ok", jsonBool(minutes > 0.0));
    json.field("value", jsonString(std::to_string(counts) + "/" + fixedText(minutes, 2)));
    json.field("message", jsonString(texts::background(counts, minutes)));
    return answer(json);
}

// A recording's counts, once all of it is heard: the CSV that --clicks writes, and the notes.
EMSCRIPTEN_KEEPALIVE const char* velkora_sound_finish(int id, double recordingSeconds, double loadingEndedSeconds,
                                                      const char* description)
{
    Session* s = sessionOf(id);
    if (!s)
        return failure("no such counter");
    try {
        const ClickCounts counts =
            finishClickCounts(s->detector, recordingSeconds, loadingEndedSeconds, s->notes, DeadTimeSetting::field);
        JsonObject json;
        json.field("ok", "true");
        json.field("csv", jsonString(clickCountsCsv(counts, description)));
        JsonArray notes;
        for (const std::string& note : counts.notes)
            notes.add(jsonString(note));
        json.field("notes", notes);
        return answer(json);
    } catch (const std::invalid_argument& error) {
        return failure(error.what());
    }
}

EMSCRIPTEN_KEEPALIVE void velkora_sound_end(int id)
{
    sessions().erase(id);
}

// A WAV file read chunk by chunk: its bytes from `offset` on (a piece of at
// most WavWalk::pieceBytes; offset 0 begins the file, of `fileSize` bytes).
// The answer is the offset wanted next ("next"), or the file's rate,
// channels and frames and where they begin, or why it cannot be read.
EMSCRIPTEN_KEEPALIVE const char* velkora_sound_wav(const char* bytes, int length, double offset, double fileSize)
{
    static WavWalk walk(0);
    WavLayout& wav = openWav();
    const auto wanted = [](std::size_t next) {
        JsonObject json;
        json.field("ok", "true");
        json.field("next", std::to_string(next));
        json.field("pieceBytes", std::to_string(WavWalk::pieceBytes));
        return answer(json);
    };
    try {
        if (offset == 0)
            walk = WavWalk(static_cast<std::size_t>(fileSize));
        // Nothing yet: the walk begins, and asks for the file's first piece.
        if (offset == 0 && length == 0)
            return wanted(0);
        if (!walk.take(std::string_view(bytes, static_cast<std::size_t>(length)), static_cast<std::size_t>(offset)))
            return wanted(walk.next());
        wav = walk.layout();
    } catch (const SoundFileError& error) {
        wav = WavLayout{};
        return failure(error.what());
    }
    JsonObject json;
    json.field("ok", "true");
    json.field("sampleRate", jsonNumber(wav.format.sampleRate));
    json.field("frames", std::to_string(wav.frames));
    json.field("dataOffset", std::to_string(wav.dataOffset));
    json.field("frameBytes", std::to_string(wav.frameBytes));
    json.field("channels", std::to_string(wav.format.channels));
    return answer(json);
}

// Room for `bytes` bytes of the open WAV file's frames.
EMSCRIPTEN_KEEPALIVE char* velkora_sound_wav_buffer(int id, int bytes)
{
    Session* s = sessionOf(id);
    if (!s || bytes < 0)
        return nullptr;
    s->frameBytes.resize(static_cast<std::size_t>(bytes));
    return s->frameBytes.data();
}

// The whole frames in the WAV buffer heard by counter id.
EMSCRIPTEN_KEEPALIVE const char* velkora_sound_wav_feed(int id, int count)
{
    Session* s = sessionOf(id);
    const WavLayout& wav = openWav();
    if (!s || count < 0 || wav.frameBytes == 0 || static_cast<std::size_t>(count) * wav.frameBytes > s->frameBytes.size())
        return failure("no such counter or frames");
    if (s->detector.samplesSeen() == 0) {
        s->notes = wav.format.notes;
        s->detector.quantizedTo(wav.format.bits);
    }
    s->buffer.resize(static_cast<std::size_t>(count));
    wavFrames(std::string_view(s->frameBytes.data(), s->frameBytes.size()), wav, static_cast<std::size_t>(count),
              mixOf(*s, wav.format.channels), s->buffer.data());
    hear(*s, s->buffer.data(), static_cast<std::size_t>(count));
    return heard(*s);
}

// The counting settings of a sound file as typed: the interval in seconds
// (empty: a minute) and the end of loading as a time into the recording
// (empty: its start).
EMSCRIPTEN_KEEPALIVE const char* velkora_sound_settings(const char* interval, const char* loadingEnded)
{
    const std::string i(interval), l(loadingEnded);
    const auto seconds = i.empty() ? std::optional<double>(texts::defaultFileIntervalSeconds) : parseDecimal(i, true);
    const auto offset = l.empty() ? std::optional<double>(0.0) : parseRecordingOffset(l);
    if (!seconds || !(*seconds >= 1.0 && *seconds <= 3600.0) || !offset)
        return failure(texts::badSetting());
    JsonObject json;
    json.field("ok", "true");
    json.field("intervalSeconds", jsonNumber(*seconds));
    json.field("loadingEndedSeconds", jsonNumber(*offset));
    return answer(json);
}

// How long a compressed recording plays, read piece by piece from its
// container as velkora_sound_wav reads a WAV (offset 0 begins the file):
// the offset wanted next ("next"), or whether the browser can decode it
// whole ("fits") and, where not, why ("error").
EMSCRIPTEN_KEEPALIVE const char* velkora_sound_length(const char* bytes, int length, double offset, double fileSize,
                                                      int separator)
{
    static CompressedLengthWalk walk(0);
    if (offset == 0.0 && length == 0)
        walk = CompressedLengthWalk(static_cast<std::size_t>(fileSize));
    JsonObject json;
    json.field("ok", "true");
    if (length == 0 || !walk.take(std::string_view(bytes, static_cast<std::size_t>(length)), static_cast<std::size_t>(offset))) {
        json.field("next", std::to_string(walk.next()));
        json.field("pieceBytes", std::to_string(CompressedLengthWalk::pieceBytes));
        return answer(json);
    }
    const CompressedLength& l = walk.length();
    const double bytesNeeded = decodedBytes(l, texts::decodedRate);
    json.field("fits", jsonBool(bytesNeeded <= texts::maxDecodedBytes));
    json.field("error", jsonString(bytesNeeded <= texts::maxDecodedBytes
                                       ? std::string()
                                       : texts::tooLong(l.seconds, l.guessed, bytesNeeded, static_cast<char>(separator))));
    return answer(json);
}

// What a file's first bytes are: "wav", "compressed" (a recording the browser decodes) or "none" (a table).
EMSCRIPTEN_KEEPALIVE const char* velkora_sound_kind(const char* head, int length)
{
    JsonObject json;
    const SoundKind kind = soundKindOf(std::string_view(head, static_cast<std::size_t>(length)));
    json.field("kind", jsonString(kind == SoundKind::wav ? "wav" : kind == SoundKind::compressed ? "compressed" : "none"));
    return answer(json);
}

// The texts' share counted, for the progress line.
EMSCRIPTEN_KEEPALIVE const char* velkora_sound_progress(double share)
{
    JsonObject json;
    json.field("text", jsonString(texts::counted(share)));
    return answer(json);
}

} // extern "C"
