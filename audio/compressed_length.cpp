#include "audio/compressed_length.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace velkora::audio {

namespace {

std::uint64_t bigEndian(std::string_view b, std::size_t at, int bytes)
{
    std::uint64_t v = 0;
    for (int k = 0; k < bytes; ++k)
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<std::size_t>(k)]);
    return v;
}

bool begins(std::string_view b, std::string_view magic, std::size_t at = 0)
{
    return b.size() >= at + magic.size() && b.substr(at, magic.size()) == magic;
}

// An MP4 box's size and the length of its header: a 32-bit size, 1 for a
// 64-bit one after the type, 0 for one that runs to the end (`toEnd` bytes
// from its start).
struct BoxHeader {
    std::uint64_t size = 0;
    std::size_t header = 8;
};

// The box that begins at `at` of `b`; none where its header is not whole or its size is less than it.
std::optional<BoxHeader> boxAt(std::string_view b, std::size_t at, std::uint64_t toEnd)
{
    if (at + 8 > b.size())
        return std::nullopt;
    BoxHeader box{bigEndian(b, at, 4), 8};
    if (box.size == 1 && at + 16 <= b.size())
        box = {bigEndian(b, at + 8, 8), 16};
    else if (box.size == 0)
        box.size = toEnd;
    if (box.size < box.header)
        return std::nullopt;
    return box;
}

// The box of this type among the boxes of `b` (a box's contents): its contents, or empty.
std::string_view childBox(std::string_view b, std::string_view type)
{
    std::size_t at = 0;
    while (const std::optional<BoxHeader> box = boxAt(b, at, b.size() - std::min(at, b.size()))) {
        const std::size_t end = static_cast<std::size_t>(std::min<std::uint64_t>(box->size, b.size() - at));
        if (b.substr(at + 4, 4) == type)
            return b.substr(at + box->header, end - box->header);
        at += static_cast<std::size_t>(std::min<std::uint64_t>(box->size, b.size()));
    }
    return {};
}

// The channels that an MP4's esds box gives in its AudioSpecificConfig
// (the sample entry's own count is 2 by the standard's template), or 0.
int esdsChannels(std::string_view esds)
{
    std::size_t at = 4; // version and flags
    // A descriptor: its tag, then its length in 7 bits a byte.
    const auto descriptor = [&](int tag) {
        if (at >= esds.size() || static_cast<unsigned char>(esds[at]) != tag)
            return false;
        ++at;
        for (int k = 0; k < 4 && at < esds.size(); ++k)
            if ((static_cast<unsigned char>(esds[at++]) & 0x80) == 0)
                break;
        return true;
    };
    if (!descriptor(0x03) || at + 3 > esds.size())
        return 0;
    const unsigned flags = static_cast<unsigned char>(esds[at + 2]);
    at += 3 + ((flags & 0x80) != 0 ? 2 : 0) + ((flags & 0x20) != 0 ? 2 : 0);
    if ((flags & 0x40) != 0 && at < esds.size())
        at += 1 + static_cast<unsigned char>(esds[at]);
    if (!descriptor(0x04))
        return 0;
    at += 13;
    if (!descriptor(0x05) || at + 2 > esds.size())
        return 0;
    // Five bits of object type, four of the rate's index (fifteen: 24 bits of rate follow), four of channels.
    const std::uint64_t config = bigEndian(esds, at, static_cast<int>(std::min<std::size_t>(6, esds.size() - at)))
                                 << (8 * (6 - std::min<std::size_t>(6, esds.size() - at)));
    const int rateIndex = static_cast<int>(config >> 39 & 0x0F);
    const int shift = rateIndex == 15 ? 48 - 5 - 4 - 24 - 4 : 48 - 5 - 4 - 4;
    return static_cast<int>(config >> shift & 0x0F);
}

} // namespace

CompressedLengthWalk::CompressedLengthWalk(std::size_t fileSize) : fileSize_(fileSize) {}

bool CompressedLengthWalk::fromSize(double bitsPerSecond)
{
    length_.seconds = static_cast<double>(fileSize_ - std::min(at_, fileSize_)) * 8.0 / bitsPerSecond;
    length_.guessed = true;
    return true;
}

bool CompressedLengthWalk::take(std::string_view b, std::size_t offset)
{
    if (offset != at_)
        return false;
    if (kind_ == Kind::unknown) {
        if (begins(b, "ftyp", 4)) {
            kind_ = Kind::mp4;
        } else if (begins(b, "ID3") && b.size() >= 10) {
            // The tag's size in seven bits a byte, a footer of ten more where its flag says.
            const std::size_t size = (static_cast<std::size_t>(b[6] & 0x7F) << 21) |
                                     (static_cast<std::size_t>(b[7] & 0x7F) << 14) |
                                     (static_cast<std::size_t>(b[8] & 0x7F) << 7) | static_cast<std::size_t>(b[9] & 0x7F);
            kind_ = Kind::mp3;
            at_ = 10 + size + ((b[5] & 0x10) != 0 ? 10 : 0);
            return at_ >= fileSize_ ? fromSize(32000.0) : false;
        } else if (begins(b, "fLaC") && b.size() >= 26) {
            length_.sampleRate = static_cast<double>(bigEndian(b, 18, 3) >> 4);
            length_.channels = static_cast<int>((static_cast<unsigned char>(b[20]) >> 1 & 7) + 1);
            const std::uint64_t samples = (bigEndian(b, 21, 1) & 0x0F) << 32 | bigEndian(b, 22, 4);
            if (length_.sampleRate > 0.0 && samples > 0) {
                length_.seconds = static_cast<double>(samples) / length_.sampleRate;
                length_.guessed = false;
                return true;
            }
            return fromSize(32000.0);
        } else if (b.size() >= 7 && static_cast<unsigned char>(b[0]) == 0xFF &&
                   (static_cast<unsigned char>(b[1]) & 0xF6) == 0xF0) {
            // ADTS: 13 bits of frame length, a frame of 1024 samples.
            static constexpr double rates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                               22050, 16000, 12000, 11025, 8000,  7350};
            const int rateIndex = static_cast<unsigned char>(b[2]) >> 2 & 0x0F;
            const std::size_t frame = static_cast<std::size_t>((b[3] & 0x03) << 11 | (static_cast<unsigned char>(b[4]) << 3) |
                                                               (static_cast<unsigned char>(b[5]) >> 5));
            if (rateIndex > 12 || frame < 7)
                return fromSize(32000.0);
            length_.sampleRate = rates[rateIndex];
            length_.channels = std::max(1, (b[2] & 0x01) << 2 | static_cast<unsigned char>(b[3]) >> 6);
            return fromSize(static_cast<double>(frame) * 8.0 * length_.sampleRate / 1024.0);
        } else if (b.size() >= 4 && static_cast<unsigned char>(b[0]) == 0xFF &&
                   (static_cast<unsigned char>(b[1]) & 0xE0) == 0xE0) {
            kind_ = Kind::mp3;
        } else {
            return fromSize(32000.0);
        }
    }
    return kind_ == Kind::mp4 ? mp4Box(b, offset) : mp3Frame(b);
}

bool CompressedLengthWalk::mp4Box(std::string_view b, std::size_t offset)
{
    const std::optional<BoxHeader> box = boxAt(b, 0, fileSize_ - offset);
    if (!box)
        return fromSize(32000.0);
    if (b.substr(4, 4) != "moov") {
        at_ = offset + static_cast<std::size_t>(box->size);
        return at_ + 8 > fileSize_ ? fromSize(32000.0) : false;
    }
    const std::string_view moov =
        b.substr(box->header, static_cast<std::size_t>(std::min<std::uint64_t>(box->size, b.size())) - box->header);
    const std::string_view mvhd = childBox(moov, "mvhd");
    if (mvhd.size() >= 20) {
        const bool wide = mvhd[0] == 1;
        const double scale = static_cast<double>(bigEndian(mvhd, wide ? 20 : 12, 4));
        const double duration = static_cast<double>(wide ? bigEndian(mvhd, 24, 8) : bigEndian(mvhd, 16, 4));
        if (scale > 0.0 && (!wide || mvhd.size() >= 32)) {
            length_.seconds = duration / scale;
            length_.guessed = false;
        }
    }
    // The first track's sample entry: mp4a's rate (16.16) at 24 of its contents, its channels in its esds.
    const std::string_view stsd =
        childBox(childBox(childBox(childBox(childBox(moov, "trak"), "mdia"), "minf"), "stbl"), "stsd");
    if (stsd.size() > 8) {
        const std::string_view mp4a = childBox(stsd.substr(8), "mp4a");
        if (mp4a.size() >= 28) {
            const int configured = esdsChannels(childBox(mp4a.substr(28), "esds"));
            length_.channels = configured > 0 ? configured : std::max(1, static_cast<int>(bigEndian(mp4a, 16, 2)));
            length_.sampleRate = std::max(8000.0, static_cast<double>(bigEndian(mp4a, 24, 2)));
        }
    }
    return length_.guessed ? fromSize(32000.0) : true;
}

bool CompressedLengthWalk::mp3Frame(std::string_view b)
{
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || (static_cast<unsigned char>(b[1]) & 0xE0) != 0xE0)
        return fromSize(32000.0);
    const int version = static_cast<unsigned char>(b[1]) >> 3 & 3; // 3: MPEG 1, 2: MPEG 2, 0: MPEG 2.5
    const int bitrateIndex = static_cast<unsigned char>(b[2]) >> 4;
    const int rateIndex = static_cast<unsigned char>(b[2]) >> 2 & 3;
    const bool mono = (static_cast<unsigned char>(b[3]) >> 6) == 3;
    static constexpr int rates[] = {44100, 48000, 32000};
    static constexpr int bitrates1[] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
    static constexpr int bitrates2[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
    if (version == 1 || rateIndex == 3 || bitrateIndex == 0 || bitrateIndex == 15)
        return fromSize(32000.0);
    length_.sampleRate = rates[rateIndex] / (version == 3 ? 1 : version == 2 ? 2 : 4);
    length_.channels = mono ? 1 : 2;
    const double samplesPerFrame = version == 3 ? 1152.0 : 576.0;
    // The frames counted by a Xing or Info header (after the side information) or a VBRI one (at 36).
    const std::size_t xing = version == 3 ? (mono ? 21 : 36) : (mono ? 13 : 21);
    std::uint64_t frames = 0;
    if ((begins(b, "Xing", xing) || begins(b, "Info", xing)) && b.size() >= xing + 12 && (bigEndian(b, xing + 4, 4) & 1) != 0)
        frames = bigEndian(b, xing + 8, 4);
    else if (begins(b, "VBRI", 36) && b.size() >= 36 + 18)
        frames = bigEndian(b, 36 + 14, 4);
    if (frames > 0) {
        length_.seconds = static_cast<double>(frames) * samplesPerFrame / length_.sampleRate;
        length_.guessed = false;
        return true;
    }
    return fromSize(1000.0 * (version == 3 ? bitrates1 : bitrates2)[bitrateIndex]);
}

double decodedBytes(const CompressedLength& length, double pageRate)
{
    return length.seconds * static_cast<double>(length.channels) * 4.0 * (length.sampleRate + pageRate);
}

} // namespace velkora::audio
