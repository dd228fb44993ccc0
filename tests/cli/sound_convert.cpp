// Writes a WAV recording again as a phone's recorder app or Audacity saves
// it, for the tests of what velkora-sim and the browser decode: FLAC and Ogg
// Vorbis through libsndfile, MP3 (LAME, with its delay and padding in the
// Xing header) and AAC in MP4 (a phone's voice memo, .m4a) through FFmpeg's
// encoders.
//   sound_convert IN.wav OUT.flac|OUT.ogg|OUT.mp3|OUT.m4a

#include <sndfile.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Hands back 1, so a caller can write return failed(...) and main passes that on as the exit code.
int failed(const std::string& path, const std::string& why)
{
    std::fprintf(stderr, "sound_convert: %s: %s\n", path.c_str(), why.c_str());
    return 1;
}

// FFmpeg reports failures as negative codes. The text is written to a local buffer first, then
// copied into the returned string.
std::string errorText(int e)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(e, text, sizeof text);
    return text;
}

int withSndfile(SNDFILE* source, const SF_INFO& in, const std::string& out)
{
    SF_INFO info{};
    info.samplerate = in.samplerate;
    info.channels = in.channels;
    // An ending other than .flac becomes Ogg Vorbis here; main has already sent .mp3 and .m4a to
    // withFfmpeg.
    info.format = out.ends_with(".flac") ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16 : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* target = sf_open(out.c_str(), SFM_WRITE, &info);
    // There is no handle after a failed open, so the null argument asks libsndfile for its most
    // recent error.
    if (!target)
        return failed(out, sf_strerror(nullptr));
    // Counted in samples, while the calls below count frames: 4096 stereo frames need 8192 floats.
    std::vector<float> block(4096 * static_cast<std::size_t>(in.channels));
    sf_count_t n;
    // In blocks: libsndfile's Vorbis encoder stalls on one write of minutes.
    while ((n = sf_readf_float(source, block.data(), 4096)) > 0)
        if (sf_writef_float(target, block.data(), n) != n)
            return failed(out, sf_strerror(target));
    // Closing writes what the encoder still holds, so a failure here means an incomplete file.
    if (sf_close(target) != 0)
        return failed(out, "cannot be written whole");
    return 0;
}

// Sends a frame (or, with none, the end) and writes what the encoder gives back.
int encode(AVCodecContext* codec, AVFrame* frame, AVFormatContext* container, AVStream* stream, AVPacket* packet)
{
    // One frame may yield no packet, one or several, hence the loop. EAGAIN (the encoder wants
    // more input) and EOF (it is drained) are both normal ends and return 0.
    int e = avcodec_send_frame(codec, frame);
    while (e >= 0) {
        e = avcodec_receive_packet(codec, packet);
        if (e == AVERROR(EAGAIN) || e == AVERROR_EOF)
            return 0;
        if (e < 0)
            break;
        // Packet times count in the codec's time base, one sample. avformat_write_header may have
        // given the stream another: with milliseconds at 48000 Hz, 4800 would become 100.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // Takes over the packet's data and leaves the packet blank, so the same one serves the
        // next round without an unref.
        e = av_interleaved_write_frame(container, packet);
    }
    return e;
}

int withFfmpeg(SNDFILE* source, const SF_INFO& in, const std::string& out)
{
    av_log_set_level(AV_LOG_ERROR);
    const bool mp3 = out.ends_with(".mp3");
    AVFormatContext* container = nullptr;
    if (avformat_alloc_output_context2(&container, nullptr, nullptr, out.c_str()) < 0)
        return failed(out, "no container for it");
    const AVCodec* encoder = avcodec_find_encoder(mp3 ? AV_CODEC_ID_MP3 : AV_CODEC_ID_AAC);
    if (!encoder)
        return failed(out, "no encoder for it");
    AVStream* stream = avformat_new_stream(container, nullptr);
    AVCodecContext* codec = avcodec_alloc_context3(encoder);
    codec->sample_rate = in.samplerate;
    av_channel_layout_default(&codec->ch_layout, in.channels);
    // Takes the first sample format the encoder lists; the switch in the sample loop converts the
    // floats to it.
    codec->sample_fmt = encoder->sample_fmts[0];
    codec->bit_rate = 96000 * in.channels;
    codec->time_base = AVRational{1, in.samplerate};
    // Such containers keep the codec's setup in their header instead of the stream. The flag has
    // to be set before avcodec_open2, which produces that setup.
    if (container->oformat->flags & AVFMT_GLOBALHEADER)
        codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int e = avcodec_open2(codec, encoder, nullptr);
    if (e >= 0)
        e = avcodec_parameters_from_context(stream->codecpar, codec);
    stream->time_base = codec->time_base;
    if (e >= 0)
        e = avio_open(&container->pb, out.c_str(), AVIO_FLAG_WRITE);
    if (e >= 0)
        e = avformat_write_header(container, nullptr);
    if (e < 0)
        return failed(out, errorText(e));
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // avcodec_open2 fills in frame_size; 0 means the encoder sets no fixed size, and 1024 is used.
    const int size = codec->frame_size > 0 ? codec->frame_size : 1024;
    const int channels = in.channels;
    std::vector<float> block(static_cast<std::size_t>(size) * static_cast<std::size_t>(channels));
    std::int64_t pts = 0;
    sf_count_t n = 0;
    while (e >= 0 && (n = sf_readf_float(source, block.data(), size)) > 0) {
        frame->nb_samples = static_cast<int>(n); // the last one short: both encoders take it
        frame->format = codec->sample_fmt;
        av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
        e = av_frame_get_buffer(frame, 0);
        const bool planar = av_sample_fmt_is_planar(codec->sample_fmt) != 0;
        // The block is interleaved. For stereo, frame 3 of channel 1 is block[7]; it goes to plane
        // 1 at 3 in a planar format, or to plane 0 at 7 in a packed one.
        for (int c = 0; e >= 0 && c < channels; ++c)
            for (int i = 0; i < n; ++i) {
                const float x = block[static_cast<std::size_t>(i * channels + c)];
                const int plane = planar ? c : 0, at = planar ? i : i * channels + c;
                switch (av_get_packed_sample_fmt(codec->sample_fmt)) {
                case AV_SAMPLE_FMT_FLT: reinterpret_cast<float*>(frame->extended_data[plane])[at] = x; break;
                case AV_SAMPLE_FMT_S16:
                    // 0.5 becomes 16384; 1.0 would become 32768, one more than the type holds, so
                    // it is clamped to 32767.
                    reinterpret_cast<std::int16_t*>(frame->extended_data[plane])[at] =
                        static_cast<std::int16_t>(std::clamp(x * 32768.0f, -32768.0f, 32767.0f));
                    break;
                case AV_SAMPLE_FMT_S32:
                    // Computed in double, since a float cannot represent 2147483647 exactly.
                    reinterpret_cast<std::int32_t*>(frame->extended_data[plane])[at] =
                        static_cast<std::int32_t>(std::clamp(static_cast<double>(x) * 2147483648.0, -2147483648.0, 2147483647.0));
                    break;
                default: e = AVERROR(EINVAL); break;
                }
            }
        // Counts samples from the start: with blocks of 1152 the frames begin at 0, 1152, 2304.
        frame->pts = pts;
        pts += n;
        if (e >= 0)
            e = encode(codec, frame, container, stream, packet);
        // Drops the buffer and resets the fields, which is why size, format and layout are set
        // anew for each block.
        av_frame_unref(frame);
    }
    // The encoder still holds samples after the last block; they must be written before the
    // trailer closes the container.
    if (e >= 0)
        e = encode(codec, nullptr, container, stream, packet);
    if (e >= 0)
        e = av_write_trailer(container);
    // Closing flushes buffered output, so its result counts as well. It comes before
    // avformat_free_context, which does not close the file.
    const int closed = avio_closep(&container->pb);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    avformat_free_context(container);
    if (e < 0 || closed < 0)
        return failed(out, errorText(e < 0 ? e : closed));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A wrong call gives 2, a failed conversion 1.
    if (argc != 3) {
        std::fputs("usage: sound_convert IN.wav OUT.flac|OUT.ogg|OUT.mp3|OUT.m4a\n", stderr);
        return 2;
    }
    SF_INFO in{};
    SNDFILE* source = sf_open(argv[1], SFM_READ, &in);
    if (!source)
        return failed(argv[1], sf_strerror(nullptr));
    const std::string out = argv[2];
    const int result = out.ends_with(".mp3") || out.ends_with(".m4a") ? withFfmpeg(source, in, out)
                                                                        : withSndfile(source, in, out);
    sf_close(source);
    return result;
}
