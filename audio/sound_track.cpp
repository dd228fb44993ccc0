/*
 * Reads WAV bytes in two stages. readWavLayout walks the chunks, checks the format and finds the
 * sound; wavFrames then turns frames from that place into mono floats, so that a caller can go
 * through a long recording piece by piece. readWav does both for a file held whole. The decoding
 * relies on the checks made in readFormat and does not repeat them. wavBytes goes the other way,
 * and soundKindOf looks at leading bytes alone.
 */
#include "audio/sound_track.h"
#include "texts/texts.h"

#include <optional>

#include <cstring>

namespace velkora::audio {

namespace {

// Built byte by byte, so neither the host's byte order nor the alignment of `at` matters. The step
// through unsigned char keeps a byte of 0x80 or more from spreading its sign over the higher bits.
// The caller sees to it that four bytes lie at `at`.
std::uint32_t le32(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t le16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

enum class SampleFormat { pcm, ieeeFloat };

struct Format {
    SampleFormat kind = SampleFormat::pcm;
    int channels = 0;
    double sampleRate = 0.0;
    int bits = 0;
    // Bytes of one frame, that is one sample of every channel.
    std::size_t blockAlign = 0;
};

// `at` is where the chunk's body begins, and the caller has checked that `size` bytes lie there.
// Errors name the byte of the offending field where there is one, such as at + 14 for the sample's
// bits.
Format readFormat(std::string_view b, std::size_t at, std::size_t size)
{
    if (size < 16)
        throw SoundFileError(say(Text::wavFormatShort), at);
    Format f;
    std::uint16_t tag = le16(b, at);
    f.channels = le16(b, at + 2);
    f.sampleRate = static_cast<double>(le32(b, at + 4));
    f.blockAlign = le16(b, at + 12);
    f.bits = le16(b, at + 14);
    if (tag == 0xFFFE) { // WAVE_FORMAT_EXTENSIBLE: the sub-format's first two bytes are the tag
        // The sub-format begins at byte 24 and is 16 bytes long, so the body must reach byte 40.
        if (size < 40)
            throw SoundFileError(say(Text::wavExtensibleShort), at);
        tag = le16(b, at + 24);
    }
    if (tag == 1)
        f.kind = SampleFormat::pcm;
    else if (tag == 3)
        f.kind = SampleFormat::ieeeFloat;
    else
        throw SoundFileError(say(Text::wavCompressed, {{"tag", std::to_string(tag)}}), at);
    const bool bitsKnown = f.kind == SampleFormat::pcm ? (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32)
                                                       : (f.bits == 32 || f.bits == 64);
    if (!bitsKnown)
        throw SoundFileError(say(Text::wavSampleBits, {{"bits", std::to_string(f.bits)}}), at + 14);
    if (f.channels < 1 || f.channels > 32)
        throw SoundFileError(say(Text::wavChannels, {{"count", std::to_string(f.channels)}}), at + 2);
    // Samples must be packed without padding: stereo of 24 bits needs 2 * 3 = 6 bytes, and 8 are
    // refused. This also keeps blockAlign above 0, and readWavLayout divides by it.
    if (f.blockAlign != static_cast<std::size_t>(f.channels) * static_cast<std::size_t>(f.bits / 8))
        throw SoundFileError(say(Text::wavFrameBytes, {{"bytes", std::to_string(f.blockAlign)},
                                                       {"channels", std::to_string(f.channels)},
                                                       {"bits", std::to_string(f.bits)}}),
                             at + 12);
    if (f.sampleRate < 8000.0 || f.sampleRate > 192000.0)
        throw SoundFileError(say(Text::wavSampleRate, {{"rate", std::to_string(le32(b, at + 4))}}), at + 4);
    return f;
}

// Integers are divided by 2^(bits - 1), so the lowest value gives exactly -1 and the highest stays
// just below 1 (32767 / 32768 for 16 bits). Floats pass unscaled and may lie beyond 1.
double sampleAt(std::string_view b, std::size_t at, const Format& f)
{
    switch (f.bits) {
    // Samples of 8 bits are unsigned with silence at 128: 0 gives -1, and 255 gives 127 / 128.
    case 8: return (static_cast<double>(static_cast<unsigned char>(b[at])) - 128.0) / 128.0;
    case 16: return static_cast<double>(static_cast<std::int16_t>(le16(b, at))) / 32768.0;
    case 24: {
        std::int32_t v = static_cast<std::int32_t>(static_cast<unsigned char>(b[at])) |
                         static_cast<std::int32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
                         static_cast<std::int32_t>(static_cast<unsigned char>(b[at + 2])) << 16;
        // Carries the sign from bit 23 into the 32-bit value: 0xFFFFFF is 16777215, less 16777216
        // makes -1.
        if (v & 0x800000)
            v -= 0x1000000;
        return static_cast<double>(v) / 8388608.0;
    }
    case 32:
        if (f.kind == SampleFormat::ieeeFloat) {
            float v;
            const std::uint32_t u = le32(b, at);
            std::memcpy(&v, &u, 4);
            return static_cast<double>(v);
        }
        return static_cast<double>(static_cast<std::int32_t>(le32(b, at))) / 2147483648.0;
    // Only floats of 64 bits come here, since readFormat refuses other widths.
    default: {
        const std::uint64_t u = static_cast<std::uint64_t>(le32(b, at)) | static_cast<std::uint64_t>(le32(b, at + 4)) << 32;
        double v;
        std::memcpy(&v, &u, 8);
        return v;
    }
    }
}

} // namespace

bool isWavFile(std::string_view bytes)
{
    return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE";
}

// Skips chunks it does not know by their declared size and stops at the first "data". Only that
// chunk's header has to lie in b, while a format chunk must lie in it whole and come first.
WavLayout readWavLayout(std::string_view b, std::size_t fileSize)
{
    if (!isWavFile(b))
        throw SoundFileError(say(Text::wavNotWav), 0);
    std::optional<Format> format;
    std::size_t at = 12;
    while (at + 8 <= b.size()) {
        const std::string_view id = b.substr(at, 4);
        const std::uint32_t declared = le32(b, at + 4);
        const std::size_t body = at + 8;
        // Counted from the file's size, because b may hold no more than its head.
        const std::size_t left = fileSize - body;
        if (id == "fmt ") {
            if (declared > b.size() - body)
                throw SoundFileError(say(Text::wavEndsInFormat), at);
            format = readFormat(b, body, declared);
        } else if (id == "data") {
            if (!format)
                throw SoundFileError(say(Text::wavSoundBeforeFormat), at);
            WavLayout layout;
            SoundTrack& track = layout.format;
            track.sampleRate = format->sampleRate;
            track.channels = format->channels;
            track.encoding = std::string(format->kind == SampleFormat::ieeeFloat ? "float " : "PCM ") +
                             std::to_string(format->bits) + " bit";
            std::size_t size = declared;
            // An unfinished last frame is dropped: 1003 bytes left with frames of 4 give 1000.
            if (declared == 0 || declared == 0xFFFFFFFFu) {
                // A recorder that streams writes the size at the end, or never.
                size = left - left % format->blockAlign;
                track.notes.push_back(say(Text::soundLengthUnnamed));
            } else if (declared > left) {
                throw SoundFileError(say(Text::wavCutOff, {{"declared", std::to_string(declared)},
                                                           {"left", std::to_string(left)}}),
                                     at + 4);
            } else if (size % format->blockAlign != 0) {
                throw SoundFileError(say(Text::wavNoWholeFrames, {{"bytes", std::to_string(size)},
                                                                  {"frame", std::to_string(format->blockAlign)}}),
                                     at + 4);
            }
            if (format->channels > 1)
                track.notes.push_back(say(Text::soundChannelsMixed, static_cast<unsigned long long>(format->channels)));
            layout.dataOffset = body;
            layout.frames = size / format->blockAlign;
            layout.frameBytes = format->blockAlign;
            layout.bits = format->bits;
            layout.floats = format->kind == SampleFormat::ieeeFloat;
            return layout;
        }
        // Chunks are padded to an even length.
        const std::size_t next = body + static_cast<std::size_t>(declared) + (declared & 1u);
        // `at` must grow at each step or the loop might not end. Where size_t has 32 bits, a
        // declared size of 0xFFFFFFF0 wraps round to at - 8.
        if (next <= at)
            break;
        at = next;
    }
    throw SoundFileError(say(format ? Text::wavNoData : Text::wavNoFormat), b.size() < fileSize ? b.size() : fileSize);
}

// Samples of a frame lie channel after channel. b must hold count * frameBytes bytes, and out must
// have room for count floats.
void wavFrames(std::string_view b, const WavLayout& layout, std::size_t count, float* out)
{
    Format f;
    f.kind = layout.floats ? SampleFormat::ieeeFloat : SampleFormat::pcm;
    f.channels = layout.format.channels;
    f.bits = layout.bits;
    const std::size_t bytesPerSample = static_cast<std::size_t>(f.bits / 8);
    const double channels = static_cast<double>(f.channels);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t frame = i * layout.frameBytes;
        double sum = 0.0;
        for (int c = 0; c < f.channels; ++c)
            sum += sampleAt(b, frame + static_cast<std::size_t>(c) * bytesPerSample, f);
        // The mean, not the sum, keeps the mix within full scale: 0.5 and -0.25 give 0.125.
        out[i] = static_cast<float>(f.channels == 1 ? sum : sum / channels);
    }
}

SoundKind soundKindOf(std::string_view b)
{
    if (isWavFile(b))
        return SoundKind::wav;
    // The length is compared first, so short input gives false and substr is not asked for a place
    // past the end.
    auto begins = [&](std::string_view magic, std::size_t at = 0) {
        return b.size() >= at + magic.size() && b.substr(at, magic.size()) == magic;
    };
    // An MPEG frame's sync word; FF FE and FF FF begin UTF-16 texts and layer I, which no recorder writes.
    const bool mpegFrame = b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF &&
                           (static_cast<unsigned char>(b[1]) & 0xE0) == 0xE0 && static_cast<unsigned char>(b[1]) < 0xFE;
    // "ftyp" follows a four-byte size, hence offset 4. "FORM" opens other kinds of file too, so
    // the type at byte 8 decides.
    if (begins("ID3") || mpegFrame || begins("ftyp", 4) || begins("OggS") || begins("\x1A\x45\xDF\xA3") ||
        begins("fLaC") || (begins("FORM") && (begins("AIFF", 8) || begins("AIFC", 8))) || begins("caff"))
        return SoundKind::compressed;
    return SoundKind::none;
}

// With b.size() as the file's size, the layout cannot promise more frames than b holds, which
// bounds the allocation too.
SoundTrack readWav(std::string_view b)
{
    const WavLayout layout = readWavLayout(b, b.size());
    SoundTrack track = layout.format;
    track.samples.resize(layout.frames);
    wavFrames(b.substr(layout.dataOffset), layout, layout.frames, track.samples.data());
    return track;
}

std::string wavBytes(const std::vector<float>& samples, int sampleRate)
{
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    std::string out;
    out.reserve(44 + dataBytes);
    auto put32 = [&out](std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
    };
    auto put16 = [&out](std::uint16_t v) {
        out.push_back(static_cast<char>(v & 0xFF));
        out.push_back(static_cast<char>(v >> 8));
    };
    out += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 44 of header less 8 is 36.
    put32(36 + dataBytes);
    out += "WAVEfmt ";
    put32(16);
    put16(1);
    put16(1);
    put32(static_cast<std::uint32_t>(sampleRate));
    put32(static_cast<std::uint32_t>(sampleRate) * 2);
    put16(2);
    put16(16);
    out += "data";
    put32(dataBytes);
    for (float s : samples) {
        // The same scale as sampleAt uses, so 16-bit mono samples come back unchanged.
        double v = static_cast<double>(s) * 32768.0;
        v = v >= 0.0 ? v + 0.5 : v - 0.5; // to the nearest, halves away from 0
        // Clipped before the cast, as converting a double outside the range of int16_t is
        // undefined. A sample of 1.0 becomes 32768.5 and is held at 32767.
        if (v > 32767.0)
            v = 32767.0;
        if (v < -32768.0)
            v = -32768.0;
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return out;
}

} // namespace velkora::audio
