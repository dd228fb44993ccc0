#include "cli/sound_input.h"

#include "cli/failure.h"
#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"
#include "texts/sim_texts.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace velkora::sim {

namespace {

// A sound file as FFmpeg's libraries read it: its container, its first
// audio stream and that stream's decoder, closed however the reading ends.
struct Decoding {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    ~Decoding()
    {
        av_frame_free(&frame);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }
};

std::string errorText(int error)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, text, sizeof text);
    return text;
}

// Opens the file's first audio stream for decoding; the reason where it cannot.
std::string open(const std::string& path, Decoding& d)
{
    av_log_set_level(AV_LOG_QUIET); // what goes wrong is said in one line, by velkora-sim
    if (const int e = avformat_open_input(&d.format, path.c_str(), nullptr, nullptr); e < 0)
        return errorText(e);
    if (const int e = avformat_find_stream_info(d.format, nullptr); e < 0)
        return errorText(e);
    const AVCodec* decoder = nullptr;
    d.stream = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (d.stream < 0 || !decoder)
        return errorText(d.stream < 0 ? d.stream : AVERROR_DECODER_NOT_FOUND);
    d.codec = avcodec_alloc_context3(decoder);
    d.packet = av_packet_alloc();
    d.frame = av_frame_alloc();
    if (!d.codec || !d.packet || !d.frame)
        return errorText(AVERROR(ENOMEM));
    const AVStream* stream = d.format->streams[d.stream];
    if (const int e = avcodec_parameters_to_context(d.codec, stream->codecpar); e < 0)
        return errorText(e);
    d.codec->pkt_timebase = stream->time_base;
    if (const int e = avcodec_open2(d.codec, decoder, nullptr); e < 0)
        return errorText(e);
    return "";
}

std::string containerName(const AVInputFormat* format)
{
    // WAV and its 64-bit forms never come here: they are read as the page reads them.
    const std::string_view name = format ? format->name : "";
    if (name == "mp3")
        return "MPEG";
    if (name.find("mp4") != std::string_view::npos)
        return "MP4";
    if (name == "ogg")
        return "Ogg";
    if (name.find("webm") != std::string_view::npos)
        return "WebM";
    if (name == "aac")
        return "ADTS";
    if (name == "flac")
        return "FLAC";
    if (name == "aiff")
        return "AIFF";
    if (name == "w64")
        return "W64";
    if (name == "caf")
        return "CAF";
    if (name == "au")
        return "AU";
    return say(SimText::simSoundKind);
}

// The bits of a PCM or lossless recording's samples (whole steps of which they are), 0 for lossy sound.
int quantizedBits(const AVCodecContext& codec)
{
    switch (codec.codec_id) {
    case AV_CODEC_ID_PCM_U8:
    case AV_CODEC_ID_PCM_S8: return 8;
    case AV_CODEC_ID_PCM_S16LE:
    case AV_CODEC_ID_PCM_S16BE: return 16;
    case AV_CODEC_ID_PCM_S24LE:
    case AV_CODEC_ID_PCM_S24BE: return 24;
    case AV_CODEC_ID_FLAC:
    case AV_CODEC_ID_ALAC: return codec.bits_per_raw_sample >= 8 && codec.bits_per_raw_sample <= 24 ? codec.bits_per_raw_sample : 0;
    default: return 0;
    }
}

std::string encodingName(const AVCodecContext& codec)
{
    switch (codec.codec_id) {
    case AV_CODEC_ID_MP3: return "MP3";
    case AV_CODEC_ID_AAC: return "AAC";
    case AV_CODEC_ID_OPUS: return "Opus";
    case AV_CODEC_ID_VORBIS: return "Vorbis";
    case AV_CODEC_ID_FLAC: return "FLAC";
    case AV_CODEC_ID_ALAC: return "ALAC";
    case AV_CODEC_ID_AMR_NB:
    case AV_CODEC_ID_AMR_WB: return "AMR";
    case AV_CODEC_ID_PCM_F32LE:
    case AV_CODEC_ID_PCM_F32BE: return "float 32 bit";
    case AV_CODEC_ID_PCM_F64LE:
    case AV_CODEC_ID_PCM_F64BE: return "float 64 bit";
    default: break;
    }
    if (const int bits = quantizedBits(codec); bits > 0)
        return "PCM " + std::to_string(bits) + " bit";
    return say(SimText::simSoundCompressed);
}

// Sample i of channel c of a decoded frame, at full scale +-1 (16 bits over 32768, as a WAV's).
double sampleOf(const AVFrame& f, int c, int i, int channels)
{
    const auto format = static_cast<AVSampleFormat>(f.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    const int plane = planar ? c : 0;
    const int at = planar ? i : i * channels + c;
    const std::uint8_t* data = f.extended_data[plane];
    switch (av_get_packed_sample_fmt(format)) {
    case AV_SAMPLE_FMT_U8: return (static_cast<double>(data[at]) - 128.0) / 128.0;
    case AV_SAMPLE_FMT_S16: return static_cast<double>(reinterpret_cast<const std::int16_t*>(data)[at]) / 32768.0;
    case AV_SAMPLE_FMT_S32: return static_cast<double>(reinterpret_cast<const std::int32_t*>(data)[at]) / 2147483648.0;
    case AV_SAMPLE_FMT_S64:
        return static_cast<double>(reinterpret_cast<const std::int64_t*>(data)[at]) / 9223372036854775808.0;
    case AV_SAMPLE_FMT_FLT: return static_cast<double>(reinterpret_cast<const float*>(data)[at]);
    case AV_SAMPLE_FMT_DBL: return reinterpret_cast<const double*>(data)[at];
    default: return 0.0;
    }
}

// The first bytes of the containers that FFmpeg's libraries read and a browser does not.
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
    // By its first bytes, as the page tells them, and the containers that only FFmpeg's libraries
    // read (Sony's W64, big-endian RIFX, Sun's AU): a text is never handed to them, whose probing
    // could take it for an MPEG stream. A WAV file, in any of its
    // forms, is read as the page reads it.
    const std::string head = headOf(path);
    if (audio::soundKindOf(head) == audio::SoundKind::wav)
        return true; // read as the page reads it, or refused with why
    const bool libraryOnly = std::any_of(std::begin(libraryContainers), std::end(libraryContainers),
                                         [&](std::string_view magic) { return head.starts_with(magic); });
    if (audio::soundKindOf(head) == audio::SoundKind::none && !libraryOnly)
        return false;
    Decoding d;
    return open(path, d).empty();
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
    Decoding d;
    if (const std::string why = open(path, d); !why.empty())
        soundFailure(path, say(SimText::simSoundUnreadable, {{"reason", why}}));
    const int rate = d.codec->sample_rate;
    const int channels = d.codec->ch_layout.nb_channels;
    if (rate < 8000 || rate > 192000)
        soundFailure(path, say(SimText::simSoundRate, {{"rate", std::to_string(rate)}}));
    if (channels < 1 || channels > 32)
        soundFailure(path, say(SimText::simSoundChannels, static_cast<unsigned long long>(std::max(channels, 0))));
    audio::SoundTrack format;
    format.sampleRate = rate;
    format.channels = channels;
    format.encoding = encodingName(*d.codec);
    try {
        // Where the intervals begin is checked against the recording's length once it is all heard.
        audio::ClickDetector detector(rate, intervalSeconds,
                                      audio::firstIntervalSample(loadingEndedSeconds,
                                                                 std::numeric_limits<double>::infinity(), rate));
        detector.keepClicks(false);
        detector.quantizedTo(quantizedBits(*d.codec));
        audio::ChannelMix mix(channels);
        std::vector<float> mono;
        std::int64_t frames = 0;
        // Every frame the decoder gives, its encoder's delay and padding taken off as the container says.
        const auto drain = [&]() {
            int e = 0;
            while ((e = avcodec_receive_frame(d.codec, d.frame)) >= 0) {
                if (d.frame->ch_layout.nb_channels != channels)
                    soundFailure(path, say(SimText::simSoundNotToEnd, {{"reason", errorText(AVERROR_INVALIDDATA)}}));
                const int n = d.frame->nb_samples;
                mono.resize(static_cast<std::size_t>(n));
                for (int i = 0; i < n; ++i)
                    mono[static_cast<std::size_t>(i)] = mix.frame([&](int c) { return sampleOf(*d.frame, c, i, channels); });
                detector.feed(mono.data(), mono.size());
                frames += n;
                av_frame_unref(d.frame);
            }
            if (e != AVERROR(EAGAIN) && e != AVERROR_EOF)
                soundFailure(path, say(SimText::simSoundNotToEnd, {{"reason", errorText(e)}}));
        };
        int e = 0;
        while ((e = av_read_frame(d.format, d.packet)) >= 0) {
            if (d.packet->stream_index == d.stream) {
                const int sent = avcodec_send_packet(d.codec, d.packet);
                av_packet_unref(d.packet);
                if (sent < 0)
                    soundFailure(path, say(SimText::simSoundNotToEnd, {{"reason", errorText(sent)}}));
                drain();
            } else {
                av_packet_unref(d.packet);
            }
        }
        if (e != AVERROR_EOF)
            soundFailure(path, say(SimText::simSoundNotToEnd, {{"reason", errorText(e)}}));
        avcodec_send_packet(d.codec, nullptr);
        drain();
        // A container that states its length exactly (MP4's sample table, FLAC's stream info) and
        // holds less was cut off; a length estimated from the bit rate is no measure of that.
        const AVStream* stream = d.format->streams[d.stream];
        if (d.format->duration_estimation_method != AVFMT_DURATION_FROM_BITRATE && stream->duration > 0) {
            const auto expected = static_cast<std::int64_t>(std::llround(
                static_cast<double>(stream->duration) * av_q2d(stream->time_base) * rate));
            if (frames + std::max<std::int64_t>(4096, rate / 10) < expected)
                soundFailure(path, say(SimText::simSoundCutOff, {{"frames", std::to_string(expected)},
                                                                 {"read", std::to_string(frames)}}));
        }
        const double seconds = static_cast<double>(frames) / rate;
        audio::firstIntervalSample(loadingEndedSeconds, seconds, rate);
        std::vector<std::string> notes;
        if (channels > 1)
            notes.push_back(say(Text::soundChannelsMixed, static_cast<unsigned long long>(channels)));
        if (description)
            *description = audio::soundDescription(containerName(d.format->iformat), format, seconds);
        return audio::finishClickCounts(detector, seconds, loadingEndedSeconds, std::move(notes));
    } catch (const std::invalid_argument& error) {
        soundFailure(path, error.what());
    }
}

// A text that does not parse as an offset is reported as a wrong argument, with the text shown
// back.
double recordingOffsetArgument(const std::string& text)
{
    const auto seconds = audio::parseRecordingOffset(text);
    if (!seconds)
        throw Failure{say(SimText::simSoundOffsetWanted, {{"given", visibleText(text)}}), exitUsage};
    return *seconds;
}

} // namespace velkora::sim
