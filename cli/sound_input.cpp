#include "cli/sound_input.h"

#include "cli/failure.h"
#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"
#include "texts/sim_texts.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace velkora::sim {

namespace {

struct SoundFile {
    SNDFILE* file = nullptr;
    SF_INFO info{};
    ~SoundFile()
    {
        if (file)
            sf_close(file);
    }
};

std::string containerName(int format)
{
    // WAV and its 64-bit forms never reach the sound library: they are read as the page reads them.
    switch (format & SF_FORMAT_TYPEMASK) {
    case SF_FORMAT_FLAC: return "FLAC";
    case SF_FORMAT_OGG: return "Ogg";
    case SF_FORMAT_AIFF: return "AIFF";
    case SF_FORMAT_W64: return "W64";
    case SF_FORMAT_CAF: return "CAF";
    default: return say(SimText::simSoundKind);
    }
}

std::string encodingName(int format)
{
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_PCM_S8: return "PCM 8 bit";
    case SF_FORMAT_PCM_16: return "PCM 16 bit";
    case SF_FORMAT_PCM_24: return "PCM 24 bit";
    case SF_FORMAT_PCM_32: return "PCM 32 bit";
    case SF_FORMAT_FLOAT: return "float 32 bit";
    case SF_FORMAT_DOUBLE: return "float 64 bit";
    case SF_FORMAT_VORBIS: return "Vorbis";
    case SF_FORMAT_OPUS: return "Opus";
    default: return say(SimText::simSoundCompressed);
    }
}

// The first bytes of the containers that the sound library reads and a browser does not.
constexpr std::string_view libraryContainers[] = {"RIFX", "riff\x2E\x91\xCF\x11", ".snd", "dns."};

std::string headOf(const std::string& path)
{
    std::string head(64, '\0');
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "";
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    return head;
}

[[noreturn]] void soundFailure(const std::string& path, const std::string& what)
{
    throw Failure{visibleText(path) + ": " + what, exitUsage, false};
}

} // namespace

bool isSoundFile(const std::string& path)
{
    if (path == "-")
        return false;
    // By its first bytes, as the page tells them, and the containers that only the sound library
    // reads (Sony's W64, big-endian RIFX, Sun's AU): a text is never handed to it, whose decoders
    // would take it for an MPEG stream and say so on standard error. A WAV file, in any of its
    // forms, is read as the page reads it.
    const std::string head = headOf(path);
    if (audio::soundKindOf(head) == audio::SoundKind::wav)
        return true; // read as the page reads it, or refused with why
    const bool libraryOnly = std::any_of(std::begin(libraryContainers), std::end(libraryContainers),
                                         [&](std::string_view magic) { return head.starts_with(magic); });
    if (audio::soundKindOf(head) == audio::SoundKind::none && !libraryOnly)
        return false;
    SoundFile f;
    f.file = sf_open(path.c_str(), SFM_READ, &f.info);
    return f.file != nullptr;
}

namespace {

// A WAV file (RIFF, RF64, BW64) as the page reads it: its chunks walked in
// pieces, its frames counted as they come, a file cut off or split refused
// where the page refuses it.
audio::ClickCounts countClicksInWav(const std::string& path, double intervalSeconds, double loadingEndedSeconds,
                                    std::string* description)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    const std::streamoff end = in.tellg();
    if (!in || end < 0)
        soundFailure(path, say(SimText::simSoundUnreadable, {{"reason", std::strerror(errno)}}));
    const std::size_t fileSize = static_cast<std::size_t>(end);
    std::string piece;
    const auto readAt = [&](std::size_t offset, std::size_t bytes) {
        piece.resize(std::min(bytes, fileSize - std::min(offset, fileSize)));
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        if (static_cast<std::size_t>(in.gcount()) != piece.size())
            soundFailure(path, say(SimText::simSoundNotToEnd, {{"reason", std::strerror(errno)}}));
        return std::string_view(piece);
    };
    try {
        audio::WavWalk walk(fileSize);
        while (!walk.take(readAt(walk.next(), audio::WavWalk::pieceBytes), walk.next())) {
        }
        const audio::WavLayout& wav = walk.layout();
        const double rate = wav.format.sampleRate;
        const double seconds = static_cast<double>(wav.frames) / rate;
        audio::ClickDetector detector(rate, intervalSeconds,
                                      audio::firstIntervalSample(loadingEndedSeconds, seconds, rate));
        detector.keepClicks(false);
        detector.quantizedTo(wav.format.bits);
        constexpr std::size_t chunk = 65536;
        std::vector<float> mono(chunk);
        audio::ChannelMix mix(wav.format.channels);
        for (std::size_t from = 0; from < wav.frames; from += chunk) {
            const std::size_t n = std::min(chunk, wav.frames - from);
            audio::wavFrames(readAt(wav.dataOffset + from * wav.frameBytes, n * wav.frameBytes), wav, n, mix,
                             mono.data());
            detector.feed(mono.data(), n);
        }
        if (description)
            *description = audio::soundDescription(wav.container, wav.format, seconds);
        return audio::finishClickCounts(detector, seconds, loadingEndedSeconds, wav.format.notes);
    } catch (const audio::SoundFileError& error) {
        soundFailure(path, error.what());
    } catch (const std::invalid_argument& error) {
        soundFailure(path, error.what());
    }
}

} // namespace

audio::ClickCounts countClicksInFile(const std::string& path, double intervalSeconds, double loadingEndedSeconds,
                                     std::string* description)
{
    if (audio::soundKindOf(headOf(path)) == audio::SoundKind::wav)
        return countClicksInWav(path, intervalSeconds, loadingEndedSeconds, description);
    SoundFile f;
    f.file = sf_open(path.c_str(), SFM_READ, &f.info);
    if (!f.file)
        soundFailure(path, say(SimText::simSoundUnreadable, {{"reason", sf_strerror(nullptr)}}));
    const SF_INFO& info = f.info;
    if (info.samplerate < 8000 || info.samplerate > 192000)
        soundFailure(path, say(SimText::simSoundRate, {{"rate", std::to_string(info.samplerate)}}));
    if (info.channels < 1 || info.channels > 32)
        soundFailure(path, say(SimText::simSoundChannels, static_cast<unsigned long long>(std::max(info.channels, 0))));
    // Full scale is +-1 as the page's reader has it: 16 bits over 32768.
    sf_command(f.file, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    const double rate = info.samplerate;
    const double seconds = static_cast<double>(info.frames) / rate;
    audio::SoundTrack format;
    format.sampleRate = rate;
    format.channels = info.channels;
    format.encoding = encodingName(info.format);
    try {
        audio::ClickDetector detector(rate, intervalSeconds,
                                      audio::firstIntervalSample(loadingEndedSeconds, seconds, rate));
        detector.keepClicks(false);
        const int subtype = info.format & SF_FORMAT_SUBMASK;
        detector.quantizedTo(subtype == SF_FORMAT_PCM_U8 || subtype == SF_FORMAT_PCM_S8 ? 8
                             : subtype == SF_FORMAT_PCM_16                              ? 16
                             : subtype == SF_FORMAT_PCM_24                              ? 24
                                                                                        : 0);
        const std::size_t channels = static_cast<std::size_t>(info.channels);
        std::vector<float> frames(4096 * channels), mono(4096);
        audio::ChannelMix mix(info.channels);
        sf_count_t read = 0, total = 0;
        while ((read = sf_readf_float(f.file, frames.data(), 4096)) > 0) {
            for (sf_count_t i = 0; i < read; ++i) {
                const float* frame = frames.data() + static_cast<std::size_t>(i) * channels;
                mono[static_cast<std::size_t>(i)] =
                    mix.frame([&](int c) { return static_cast<double>(frame[static_cast<std::size_t>(c)]); });
            }
            detector.feed(mono.data(), static_cast<std::size_t>(read));
            total += read;
        }
        if (sf_error(f.file) != SF_ERR_NO_ERROR)
            soundFailure(path, say(SimText::simSoundNotToEnd, {{"reason", sf_strerror(f.file)}}));
        if (total < info.frames)
            soundFailure(path, say(SimText::simSoundCutOff, {{"frames", std::to_string(info.frames)},
                                                             {"read", std::to_string(total)}}));
        std::vector<std::string> notes;
        if (channels > 1)
            notes.push_back(say(Text::soundChannelsMixed, channels));
        if (description)
            *description = audio::soundDescription(containerName(info.format), format, seconds);
        return audio::finishClickCounts(detector, seconds, loadingEndedSeconds, std::move(notes));
    } catch (const std::invalid_argument& error) {
        soundFailure(path, error.what());
    }
}

double recordingOffsetArgument(const std::string& text)
{
    const auto seconds = audio::parseRecordingOffset(text);
    if (!seconds)
        throw Failure{say(SimText::simSoundOffsetWanted, {{"given", visibleText(text)}}), exitUsage};
    return *seconds;
}

} // namespace velkora::sim
