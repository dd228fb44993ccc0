#include "audio/compressed_length.h"

#include <gtest/gtest.h>

#include <string>

namespace velkora::audio {
namespace {

std::string be(std::uint64_t v, int bytes)
{
    std::string s;
    for (int k = bytes - 1; k >= 0; --k)
        s.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
    return s;
}

std::string box(const std::string& type, const std::string& contents)
{
    return be(8 + contents.size(), 4) + type + contents;
}

// A phone's voice memo: the sound first, its index (moov) after it.
std::string mp4(std::uint32_t timescale, std::uint32_t duration, int channels, int rate)
{
    const std::string mvhd = box("mvhd", be(0, 4) + be(0, 8) + be(timescale, 4) + be(duration, 4) + std::string(80, '\0'));
    const std::string mp4a = box("mp4a", std::string(6, '\0') + be(1, 2) + std::string(8, '\0') + be(channels, 2) +
                                             be(16, 2) + be(0, 4) + be(static_cast<std::uint64_t>(rate) << 16, 4));
    const std::string stsd = box("stsd", be(0, 4) + be(1, 4) + mp4a);
    const std::string trak = box("trak", box("tkhd", std::string(84, '\0')) +
                                             box("mdia", box("mdhd", std::string(24, '\0')) +
                                                             box("minf", box("smhd", std::string(8, '\0')) +
                                                                             box("stbl", stsd))));
    return box("ftyp", "M4A " + be(0, 4) + "isom") + box("mdat", std::string(5000, '\x55')) + box("moov", mvhd + trak);
}

// An MPEG-1 layer III frame at 128 kbit/s and 44.1 kHz, its Xing header counting `frames` (0: none).
std::string mp3(std::uint32_t frames, bool id3, std::size_t size)
{
    std::string frame = std::string("\xFF\xFB\x90\x64", 4) + std::string(32, '\0');
    if (frames > 0)
        frame += "Xing" + be(1, 4) + be(frames, 4) + be(0, 4);
    frame.resize(417, '\0');
    std::string file = id3 ? std::string("ID3\x03\x00\x00\x00\x00\x07\x68", 10) + std::string(1000, '\0') : "";
    file += frame;
    file.resize(size, '\0');
    return file;
}

std::string flac(std::uint64_t samples, int rate, int channels)
{
    std::string info = be(4096, 2) + be(4096, 2) + be(0, 3) + be(0, 3);
    const std::uint64_t packed = static_cast<std::uint64_t>(rate) << 44 | static_cast<std::uint64_t>(channels - 1) << 41 |
                                 static_cast<std::uint64_t>(15) << 36 | samples;
    info += be(packed, 8) + std::string(16, '\0');
    return "fLaC" + std::string("\x80\x00\x00\x22", 4) + info;
}

CompressedLength lengthOf(const std::string& file)
{
    CompressedLengthWalk walk(file.size());
    int pieces = 0;
    while (!walk.take(std::string_view(file).substr(std::min(walk.next(), file.size()), CompressedLengthWalk::pieceBytes),
                      walk.next()))
        EXPECT_LT(++pieces, 10);
    return walk.length();
}

// Each container's length as its header states it, or a guess from the
// file's size that says so: the MP4's index found behind its sound, the MP3's
// frames behind its ID3 tag.
TEST(CompressedLength, ReadsTheLengthEachContainerStatesAndGuessesWhereNoneDoes)
{
    struct Case {
        const char* name;
        std::string file;
        double seconds;
        double rate;
        int channels;
        bool guessed;
    };
    const std::string ogg = "OggS" + std::string(400000 - 4, '\0');
    const Case cases[] = {
        {"a voice memo of 90 min", mp4(44100, 44100u * 5400u, 1, 44100), 5400.0, 44100.0, 1, false},
        {"an MP3 with an ID3 tag and a Xing header", mp3(10000, true, 4'000'000), 10000.0 * 1152.0 / 44100.0, 44100.0, 2,
         false},
        {"an MP3 at a constant bit rate", mp3(0, false, 1'000'000), 62.5, 44100.0, 2, true},
        {"a FLAC of an hour", flac(172'800'000, 48000, 2), 3600.0, 48000.0, 2, false},
        {"an Ogg file", ogg, 100.0, 48000.0, 2, true},
    };
    for (const Case& c : cases) {
        const CompressedLength l = lengthOf(c.file);
        EXPECT_NEAR(l.seconds, c.seconds, 1e-6) << c.name;
        EXPECT_EQ(l.sampleRate, c.rate) << c.name;
        EXPECT_EQ(l.channels, c.channels) << c.name;
        EXPECT_EQ(l.guessed, c.guessed) << c.name;
    }
    // What a browser needs to decode the memo whole, at its rate and the page's 24 kHz.
    EXPECT_NEAR(decodedBytes(lengthOf(mp4(44100, 44100u * 5400u, 1, 44100)), 24000.0), 5400.0 * 4.0 * 68100.0, 1.0);
}

} // namespace
} // namespace velkora::audio
