/*
 * Reads WAV recordings into mono float samples, writes mono 16-bit ones, and tells from a file's
 * first bytes whether it is a recording at all. WavWalk::take() goes through the chunks and fills
 * a WavLayout, with readFormat() checking the format chunk. wavFrames() then needs that layout to
 * find and scale the samples, and hands them to a ChannelMix channel by channel. readWav() does
 * both steps for a file held whole, while a caller with pieces calls take() again from next()
 * until it returns true. Faults in the file are thrown as SoundFileError with a byte position.
 */
#include "audio/sound_track.h"
#include "texts/texts.h"

#include <algorithm>
#include <optional>

#include <cstring>

namespace velkora::audio {

namespace {

// The caller must have checked that four bytes lie at `at`. The bytes go through unsigned char
// because a negative char would be sign-extended and set the bits of the higher bytes too.
std::uint32_t le32(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Lowest byte first: 0x44 0xAC gives 0xAC44, or 44100.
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
    std::size_t blockAlign = 0;
};

// Lets through only formats that sampleAt() can read, so the later steps do not check again. The
// caller sees to it that `size` bytes from `at` are at hand.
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
        if (size < 40)
            throw SoundFileError(say(Text::wavExtensibleShort), at);
        // Replacing the tag here sends the extensible form through the same test for PCM or float
        // as the plain one.
        tag = le16(b, at + 24);
    }
    if (tag == 1)
        f.kind = SampleFormat::pcm;
    else if (tag == 3)
        f.kind = SampleFormat::ieeeFloat;
    else
        throw SoundFileError(say(Text::wavCompressed, {{"tag", std::to_string(tag)}}), at);
    // The widths let through are whole bytes, which the division by 8 below and in wavFrames()
    // relies on.
    const bool bitsKnown = f.kind == SampleFormat::pcm ? (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32)
                                                       : (f.bits == 32 || f.bits == 64);
    if (!bitsKnown)
        throw SoundFileError(say(Text::wavSampleBits, {{"bits", std::to_string(f.bits)}}), at + 14);
    if (f.channels < 1 || f.channels > 32)
        throw SoundFileError(say(Text::wavChannels, {{"count", std::to_string(f.channels)}}), at + 2);
    // Samples must be packed without gaps, since wavFrames() finds a channel by its number times
    // the sample's bytes: two channels of 24 bits need 2 * 3 = 6. It also keeps frameBytes above 0
    // for the divisions in take().
    if (f.blockAlign != static_cast<std::size_t>(f.channels) * static_cast<std::size_t>(f.bits / 8))
        throw SoundFileError(say(Text::wavFrameBytes, {{"bytes", std::to_string(f.blockAlign)},
                                                       {"channels", std::to_string(f.channels)},
                                                       {"bits", std::to_string(f.bits)}}),
                             at + 12);
    if (f.sampleRate < 8000.0 || f.sampleRate > 192000.0)
        throw SoundFileError(say(Text::wavSampleRate, {{"rate", std::to_string(le32(b, at + 4))}}), at + 4);
    return f;
}

// Whole numbers are divided by half their range, so the lowest gives exactly -1 and the highest
// stays just below 1. Floats are passed on as they stand, even beyond full scale.
double sampleAt(std::string_view b, std::size_t at, const Format& f)
{
    switch (f.bits) {
    // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255 gives
    // 127/128.
    case 8: return (static_cast<double>(static_cast<unsigned char>(b[at])) - 128.0) / 128.0;
    case 16: return static_cast<double>(static_cast<std::int16_t>(le16(b, at))) / 32768.0;
    case 24: {
        std::int32_t v = static_cast<std::int32_t>(static_cast<unsigned char>(b[at])) |
                         static_cast<std::int32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
                         static_cast<std::int32_t>(static_cast<unsigned char>(b[at + 2])) << 16;
        // Bit 23 is the sign, which the 32-bit integer does not know of: FF FF FF reads as
        // 16777215, and less 16777216 it is -1.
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
    // Only 64-bit floats get here, as readFormat() refuses other widths.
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
    if (bytes.size() < 12 || bytes.substr(8, 4) != "WAVE")
        return false;
    const std::string_view riff = bytes.substr(0, 4);
    return riff == "RIFF" || riff == "RF64" || riff == "BW64";
}

namespace {

std::uint64_t le64(std::string_view b, std::size_t at)
{
    return static_cast<std::uint64_t>(le32(b, at)) | static_cast<std::uint64_t>(le32(b, at + 4)) << 32;
}

// A chunk's name as writers use them: four printable characters. Anything
// else after the sound is no chunk (a recorder's trailing bytes), and ends the walk.
bool chunkName(std::string_view id)
{
    for (char c : id)
        if (c < 0x20 || c > 0x7E)
            return false;
    return true;
}

} // namespace

// Whenever bytes are missing, at_ stays on the header of the chunk in hand, so next() asks for a
// piece that begins there and the chunk is read afresh.
bool WavWalk::take(std::string_view b, std::size_t offset)
{
    // The bytes from at_ on, where they are at hand.
    const auto have = [&](std::size_t from, std::size_t n) {
        // The order of the tests matters: the subtractions are unsigned and would wrap round if
        // `from` lay before the piece or behind its end.
        return from >= offset && from - offset <= b.size() && b.size() - (from - offset) >= n;
    };
    if (!begun_) {
        if (offset != 0 || !isWavFile(b))
            throw SoundFileError(say(Text::wavNotWav), 0);
        // Whatever passed isWavFile() and is not RIFF is one of the two 64-bit forms.
        wide_ = b.substr(0, 4) != "RIFF";
        if (wide_)
            layout_.container = std::string(b.substr(0, 4));
        begun_ = true;
        at_ = 12;
    }
    // Fewer than 8 bytes left cannot hold a chunk's header and end the walk. at_ may stand one
    // past the end after a missing pad byte, so it is compared before the subtraction.
    while (at_ < fileSize_ && fileSize_ - at_ >= 8) {
        if (!have(at_, 8))
            return false; // the next chunk's header, from another piece
        const std::string_view id = b.substr(at_ - offset, 4);
        const std::uint32_t declared = le32(b, at_ - offset + 4);
        const std::size_t body = at_ + 8;
        const std::size_t left = fileSize_ - body;
        if (found_ && !chunkName(id))
            break;
        if (id == "data" && found_)
            throw SoundFileError(say(Text::wavSecondData), at_);
        if (id == "fmt " || id == "ds64") {
            if (declared > left)
                throw SoundFileError(say(Text::wavEndsInFormat), at_);
            if (!have(body, declared)) {
                // A chunk cut by the piece's end is asked for again from its own header. If the
                // piece began there already, asking again would go on for ever.
                if (offset == at_)
                    throw SoundFileError(say(Text::wavEndsInFormat), at_); // larger than a piece: no format
                return false;
            }
            if (id == "ds64") {
                if (declared < 28)
                    throw SoundFileError(say(Text::wavFormatShort), at_);
                wideDataSize_ = le64(b, body - offset + 8);
            } else {
                const Format format = readFormat(b, body - offset, declared);
                layout_.format.sampleRate = format.sampleRate;
                layout_.format.channels = format.channels;
                layout_.format.encoding = std::string(format.kind == SampleFormat::ieeeFloat ? "float " : "PCM ") +
                                          std::to_string(format.bits) + " bit";
                layout_.frameBytes = format.blockAlign;
                layout_.bits = format.bits;
                layout_.floats = format.kind == SampleFormat::ieeeFloat;
                // The track's bits are 0 for floats, while layout_.bits keeps the true width for
                // wavFrames().
                layout_.format.bits = layout_.floats ? 0 : format.bits;
                formatKnown_ = true;
            }
        } else if (id == "data") {
            // The frame's size is needed to count the frames, so the format has to come first.
            if (!formatKnown_)
                throw SoundFileError(say(Text::wavSoundBeforeFormat), at_);
            std::uint64_t size = declared;
            // All ones in the 32-bit field means that the size stands in ds64. If no such chunk
            // came before, wideDataSize_ is still 0 and the rest of the file is taken.
            if (wide_ && declared == 0xFFFFFFFFu)
                size = wideDataSize_;
            SoundTrack& track = layout_.format;
            if (size == 0 || (!wide_ && declared == 0xFFFFFFFFu)) {
                // A recorder that streams writes the size at the end, or never.
                size = left - left % layout_.frameBytes;
                track.notes.push_back(say(Text::soundLengthUnnamed));
            } else if (size > left) {
                throw SoundFileError(say(Text::wavCutOff, {{"declared", std::to_string(size)},
                                                           {"left", std::to_string(left)}}),
                                     at_ + 4);
            } else if (size % layout_.frameBytes != 0) {
                throw SoundFileError(say(Text::wavNoWholeFrames, {{"bytes", std::to_string(size)},
                                                                  {"frame", std::to_string(layout_.frameBytes)}}),
                                     at_ + 4);
            }
            if (track.channels > 1)
                track.notes.push_back(say(Text::soundChannelsMixed, static_cast<unsigned long long>(track.channels)));
            layout_.dataOffset = body;
            layout_.frames = static_cast<std::size_t>(size / layout_.frameBytes);
            found_ = true;
            // An odd-sized chunk is followed by a pad byte that its size leaves out: 3 bytes of
            // sound put the next header at body + 4. The walk goes on only to look for a second
            // data chunk.
            at_ = body + static_cast<std::size_t>(size) + static_cast<std::size_t>(size & 1u);
            continue;
        }
        // Chunks are padded to an even length.
        const std::uint64_t next = static_cast<std::uint64_t>(body) + declared + (declared & 1u);
        if (next >= fileSize_ && found_)
            break;
        at_ = static_cast<std::size_t>(std::min<std::uint64_t>(next, fileSize_));
    }
    if (!found_)
        throw SoundFileError(say(formatKnown_ ? Text::wavNoData : Text::wavNoFormat), fileSize_);
    at_ = fileSize_;
    return true;
}

WavLayout readWavLayout(std::string_view b)
{
    // With the whole file at hand take() never has to ask for more: it returns true or throws, so
    // its result is not looked at.
    WavWalk walk(b.size());
    walk.take(b, 0);
    return walk.layout();
}

// `b` must hold count * frameBytes bytes and `out` have room for count floats. In 16-bit stereo,
// the second channel of frame 3 is read at 3 * 4 + 2 = 14.
void wavFrames(std::string_view b, const WavLayout& layout, std::size_t count, ChannelMix& mix, float* out)
{
    Format f;
    f.kind = layout.floats ? SampleFormat::ieeeFloat : SampleFormat::pcm;
    f.channels = layout.format.channels;
    f.bits = layout.bits;
    const std::size_t bytesPerSample = static_cast<std::size_t>(f.bits / 8);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t frame = i * layout.frameBytes;
        out[i] = mix.frame([&](int c) { return sampleAt(b, frame + static_cast<std::size_t>(c) * bytesPerSample, f); });
    }
}

SoundKind soundKindOf(std::string_view b)
{
    if (isWavFile(b))
        return SoundKind::wav;
    auto begins = [&](std::string_view magic, std::size_t at = 0) {
        return b.size() >= at + magic.size() && b.substr(at, magic.size()) == magic;
    };
    // An MPEG frame's sync word; FF FE and FF FF begin UTF-16 texts and layer I, which no recorder writes.
    const bool mpegFrame = b.size() >= 2 && static_cast<unsigned char>(b[0]) == 0xFF &&
                           (static_cast<unsigned char>(b[1]) & 0xE0) == 0xE0 && static_cast<unsigned char>(b[1]) < 0xFE;
    // An MP4 box begins with its size, so its name stands at byte 4. FORM alone is a general
    // container and needs the AIFF or AIFC at byte 8.
    if (begins("ID3") || mpegFrame || begins("ftyp", 4) || begins("OggS") || begins("\x1A\x45\xDF\xA3") ||
        begins("fLaC") || (begins("FORM") && (begins("AIFF", 8) || begins("AIFC", 8))) || begins("caff"))
        return SoundKind::compressed;
    return SoundKind::none;
}

SoundTrack readWav(std::string_view b)
{
    const WavLayout layout = readWavLayout(b);
    SoundTrack track = layout.format;
    track.samples.resize(layout.frames);
    ChannelMix mix(layout.format.channels);
    // The range lies within the file, because take() refuses a data chunk larger than what is
    // left.
    wavFrames(b.substr(layout.dataOffset), layout, layout.frames, mix, track.samples.data());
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
    // The RIFF size leaves out its own 8 bytes of name and size, hence 44 - 8 = 36: 1000 samples
    // give 2036.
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
        double v = static_cast<double>(s) * 32768.0;
        // The cast below cuts towards 0, so half a step is added first: -2.6 becomes -3.1 and then
        // -3.
        v = v >= 0.0 ? v + 0.5 : v - 0.5; // to the nearest, halves away from 0
        // Clipped before the cast, since a value outside the 16-bit range has no defined result
        // there: 1.0 scales to 32768 and is written as 32767.
        if (v > 32767.0)
            v = 32767.0;
        if (v < -32768.0)
            v = -32768.0;
        put16(static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return out;
}

} // namespace velkora::audio
