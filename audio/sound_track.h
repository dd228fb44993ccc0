#pragma once
// A sound recording as the click counter takes it: mono samples at full
// scale +-1 and their rate, read from a WAV file's bytes (PCM of 8, 16, 24
// or 32 bits, or floats), several channels mixed to one.

#include "audio/channel_mix.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velkora::audio {

struct SoundTrack {
    double sampleRate = 0.0;
    std::vector<float> samples;
    int channels = 1;     // in the file
    std::string encoding; // "PCM 16 bit", "float 32 bit"
    int bits = 0;         // of whole-number samples (PCM), whose steps the counter hears as such; 0 for floats
    std::vector<std::string> notes; // what the reader had to decide, in the chosen language

    double seconds() const { return sampleRate > 0.0 ? static_cast<double>(samples.size()) / sampleRate : 0.0; }
};

// What is wrong with a sound file, and at which byte (from 0).
class SoundFileError : public std::runtime_error {
public:
    SoundFileError(const std::string& what, std::size_t byte) : std::runtime_error(what), byte_(byte) {}
    std::size_t byte() const { return byte_; }

private:
    std::size_t byte_;
};

// The bytes begin as a WAV file does ("RIFF", "RF64" or "BW64" ... "WAVE").
bool isWavFile(std::string_view bytes);

// What a file's first bytes say it is: a WAV file, another sound recording
// that a browser decodes (MP3, M4A/AAC, Ogg, WebM, FLAC, AIFF), or neither.
enum class SoundKind { none, wav, compressed };
SoundKind soundKindOf(std::string_view head);

// Where a WAV file's samples lie and how they are written: read in pieces
// (two hours at 96 kHz are far more than a page should hold as floats).
struct WavLayout {
    SoundTrack format;       // the rate, channels, encoding and notes; no samples
    std::string container = "WAV"; // or its 64-bit forms, "RF64" and "BW64"
    std::size_t dataOffset = 0;
    std::size_t frames = 0;
    std::size_t frameBytes = 0;
    int bits = 0;
    bool floats = false;
};

// A WAV file's layout, read chunk by chunk from wherever its bytes come (a
// browser's file in slices, a file on disk): each take() is handed the
// bytes from an offset on, as many as are at hand, and either knows the
// layout or names the offset it wants next. It reads RIFF and its 64-bit
// forms (RF64, BW64, whose sizes stand in a ds64 chunk), a data chunk
// behind any amount of metadata, and the chunks after it, where a second
// data chunk is refused: half of a split sound is never counted as all of
// it. Throws SoundFileError naming the byte.
class WavWalk {
public:
    explicit WavWalk(std::size_t fileSize) : fileSize_(fileSize) {}
    bool take(std::string_view bytes, std::size_t offset);
    std::size_t next() const { return at_; }
    const WavLayout& layout() const { return layout_; }

    // The bytes take() is handed at a time, where the source allows.
    static constexpr std::size_t pieceBytes = 1 << 20;

private:
    std::size_t fileSize_;
    std::size_t at_ = 0;
    bool begun_ = false, wide_ = false, found_ = false;
    std::uint64_t wideDataSize_ = 0;
    bool formatKnown_ = false;
    WavLayout layout_;
};

// The whole file's bytes: its layout; throws SoundFileError as readWav does.
WavLayout readWavLayout(std::string_view bytes);

// `count` whole frames from `frames` (which begins at a frame) mixed to mono
// into out, by `mix`, which goes on from the frames it mixed before.
void wavFrames(std::string_view frames, const WavLayout& layout, std::size_t count, ChannelMix& mix, float* out);

// The samples of a WAV file; throws SoundFileError for anything else, or for
// a file that was cut off (a recorder's file written as a stream, with a size
// of 0, is read to its end, and a note says so).
SoundTrack readWav(std::string_view bytes);

// A mono WAV file of 16-bit PCM: the samples rounded, those beyond full scale clipped.
std::string wavBytes(const std::vector<float>& samples, int sampleRate);

} // namespace velkora::audio
