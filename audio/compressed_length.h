#pragma once
// How long a compressed sound recording plays, at what rate and in how many
// channels, read from its container before any of it is decoded. A browser
// decodes such a file whole (at its own rate, then at the page's), so a long
// one takes gigabytes of memory: the page says at once where it would take
// too much, rather than hang.
//
// Read as a WAV's chunks are: take() is handed the piece it asked for
// (next(), up to pieceBytes) until it knows the length.
//  - MP4 (a phone's .m4a): the top-level boxes walked to 'moov' (which a
//    phone writes after the sound), its movie header's duration and the
//    first 'mp4a' entry's channels and rate;
//  - MP3: behind an ID3v2 tag, the first frame's header and the frames that
//    its Xing, Info or VBRI header counts; without one, its bit rate and the
//    file's size (a guess);
//  - AAC in ADTS: the first frame's length, rate and channels and the file's size (a guess);
//  - FLAC: the stream info's samples, rate and channels;
//  - anything else (Ogg, WebM): the file's size at 32 kbit/s, in two channels
//    at 48 kHz (a guess, on the long side for speech codecs).

#include <cstddef>
#include <string_view>

namespace velkora::audio {

struct CompressedLength {
    double seconds = 0.0;
    double sampleRate = 48000.0;
    int channels = 2;
    bool guessed = true;
};

class CompressedLengthWalk {
public:
    explicit CompressedLengthWalk(std::size_t fileSize);
    // The piece of the file at `offset` (where next() asked); true once the length is known.
    bool take(std::string_view bytes, std::size_t offset);
    std::size_t next() const { return at_; }
    const CompressedLength& length() const { return length_; }

    static constexpr std::size_t pieceBytes = 1 << 16;

private:
    bool fromSize(double bitsPerSecond);
    bool mp4Box(std::string_view bytes, std::size_t offset);
    bool mp3Frame(std::string_view bytes);

    std::size_t fileSize_;
    std::size_t at_ = 0;
    enum class Kind { unknown, mp4, mp3 } kind_ = Kind::unknown;
    CompressedLength length_;
};

// The memory a browser takes to decode the recording whole: its floats at
// its own rate and again at pageRate.
double decodedBytes(const CompressedLength& length, double pageRate);

} // namespace velkora::audio
