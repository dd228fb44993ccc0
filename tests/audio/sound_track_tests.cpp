#include "audio/click_counts.h"
#include "audio/click_sound.h"
#include "audio/sound_track.h"

#include "texts/texts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace velkora::audio {
namespace {

// A WAV file of the given format and frames, written here byte by byte.
std::string wav(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                const std::string& frames, std::uint32_t dataSize, bool extensible = false)
{
    // Writes the low n bytes of v, lowest first, as WAV stores its numbers: le(400, 4) gives 90 01
    // 00 00.
    auto le = [](std::uint32_t v, int n) {
        std::string s;
        for (int k = 0; k < n; ++k)
            s.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
        return s;
    };
    const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
    std::string fmt = le(extensible ? 0xFFFE : tag, 2) + le(channels, 2) + le(rate, 4) + le(rate * align, 4) +
                      le(align, 2) + le(bits, 2);
    // The extension adds 24 bytes, a size field of 2 and the 22 it counts, so the chunk grows from
    // 16 to 40. The real tag follows the channel mask; the 14 bytes after it are filler, so the
    // format has to be told by the tag alone.
    if (extensible)
        fmt += le(22, 2) + le(bits, 2) + le(4, 4) + le(tag, 2) + std::string(14, '\x01');
    // dataSize is written as given, not measured from frames, so a case can declare a size that is
    // wrong. The LIST size of 3 leaves out its padding byte; a reader that forgets the padding
    // looks for "data" one byte too early.
    const std::string body = "WAVE" + std::string("fmt ") + le(static_cast<std::uint32_t>(fmt.size()), 4) + fmt +
                             "LIST" + le(3, 4) + "abc" + std::string(1, '\0') + // an odd chunk, padded
                             "data" + le(dataSize, 4) + frames;
    return "RIFF" + le(static_cast<std::uint32_t>(body.size()), 4) + body;
}

// Low byte first, in two's complement: 16384 becomes 00 40 and -32768 becomes 00 80.
std::string int16Frames(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    return s;
}

// Two channels of float samples, the right one from the left by `right`.
std::string stereoFloats(const std::vector<float>& left, float (*right)(float, std::size_t))
{
    std::string frames;
    for (std::size_t i = 0; i < left.size(); ++i) {
        const float pair[2] = {left[i], right(left[i], i)};
        frames.append(reinterpret_cast<const char*>(pair), sizeof pair);
    }
    return frames;
}

TEST(SoundTrack, AStereoRecordingInOppositePhaseIsHeardAsItsChannels)
{
    // A counter's output into both channels, one of them wired the other way round:
    // a plain mean is silence, and the clicks were all lost.
    ClickSoundSettings settings;
    const std::vector<float> mono = clickSound(poissonClickTimes(120.0, 60.0, 4), 60.0, settings);
    const auto heard = [](const SoundTrack& t) { return countClicks(t, 60.0).clicksHeard; };
    SoundTrack alone;
    alone.sampleRate = settings.sampleRate;
    alone.samples = mono;
    const std::int64_t clicks = heard(alone);
    ASSERT_GT(clicks, 90);
    const auto bytes = [&](float (*right)(float, std::size_t)) {
        const std::string frames = stereoFloats(mono, right);
        return wav(3, 2, static_cast<std::uint32_t>(settings.sampleRate), 32, frames,
                   static_cast<std::uint32_t>(frames.size()));
    };
    const SoundTrack inverted = readWav(bytes([](float x, std::size_t) { return -x; }));
    EXPECT_EQ(heard(inverted), clicks);
    // Channels that agree are their plain mean, to the bit.
    const SoundTrack same = readWav(bytes([](float x, std::size_t) { return x; }));
    EXPECT_EQ(same.samples, mono);

    // The mix goes on across the pieces a file is handed in: the same samples as at once.
    const std::string file = bytes([](float x, std::size_t i) { return i % 7 == 0 ? x : -x; });
    const WavLayout layout = readWavLayout(file);
    const std::string_view frames = std::string_view(file).substr(layout.dataOffset);
    std::vector<float> whole(layout.frames), pieces(layout.frames);
    ChannelMix once(2), inParts(2);
    wavFrames(frames, layout, layout.frames, once, whole.data());
    const std::size_t half = layout.frames / 3;
    wavFrames(frames, layout, half, inParts, pieces.data());
    wavFrames(frames.substr(half * layout.frameBytes), layout, layout.frames - half, inParts, pieces.data() + half);
    EXPECT_EQ(pieces, whole);
}

TEST(SoundTrack, ReadsWhatRecordersWrite)
{
    // 16-bit mono, after an odd chunk that is padded.
    SoundTrack t = readWav(wav(1, 1, 16000, 16, int16Frames({0, 16384, -32768, 32767}), 8));
    ASSERT_EQ(t.samples.size(), 4u);
    EXPECT_EQ(t.sampleRate, 16000.0);
    EXPECT_EQ(t.samples[1], 0.5f);
    EXPECT_EQ(t.samples[2], -1.0f);
    EXPECT_EQ(t.encoding, "PCM 16 bit");

    // Stereo is mixed; 24 bits; 8 bits unsigned.
    t = readWav(wav(1, 2, 48000, 16, int16Frames({16384, 0, -16384, -16384}), 8));
    ASSERT_EQ(t.samples.size(), 2u);
    // The channels are averaged, not added: (16384 + 0) / 2 = 8192, and 8192 / 32768 = 0.25.
    EXPECT_EQ(t.samples[0], 0.25f);
    EXPECT_EQ(t.samples[1], -0.5f);
    EXPECT_FALSE(t.notes.empty());
    t = readWav(wav(1, 1, 44100, 24, std::string("\x00\x00\xC0\xFF\xFF\x7F", 6), 6));
    // The bytes 00 00 C0 are 0xC00000, with its sign -4194304, and over 8388608 that is -0.5. The
    // next sample is the highest step, just below 1, hence the tolerance.
    EXPECT_EQ(t.samples[0], -0.5f);
    EXPECT_NEAR(t.samples[1], 1.0f, 1e-6f);
    t = readWav(wav(1, 1, 8000, 8, std::string("\x80\x00\xC0", 3), 3));
    // Unsigned bytes rest at 128, so 0x80 is silence and 0xC0 gives (192 - 128) / 128 = 0.5.
    EXPECT_EQ(t.samples[0], 0.0f);
    EXPECT_EQ(t.samples[1], -1.0f);
    EXPECT_EQ(t.samples[2], 0.5f);

    // Floats, in an extensible format chunk as phones write them.
    float f[2] = {0.25f, -0.75f};
    std::string floats(reinterpret_cast<const char*>(f), 8);
    t = readWav(wav(3, 1, 48000, 32, floats, 8, true));
    EXPECT_EQ(t.samples[0], 0.25f);
    EXPECT_EQ(t.samples[1], -0.75f);
    EXPECT_EQ(t.encoding, "float 32 bit");

    // A recorder that streamed writes no size: read to the end, whole frames only, with a note.
    t = readWav(wav(1, 1, 16000, 16, int16Frames({1, 2, 3}) + "\x01", 0));
    EXPECT_EQ(t.samples.size(), 3u);
    EXPECT_FALSE(t.notes.empty());
}

TEST(SoundTrack, RefusesWhatItCannotReadWhole)
{
    const TextLanguageScope english(Language::en); // the messages as the cases write them
    struct Case {
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {std::string("RIFF\0\0\0\0WAVE", 12), "no format chunk"},
        {"ID3\x03 an mp3", "not a WAV file"},
        {wav(1, 1, 16000, 16, int16Frames({1, 2}), 400), "cut off"},
        {wav(0x55, 1, 16000, 16, "", 0), "compressed"},
        {wav(1, 1, 4000, 16, int16Frames({1}), 2), "sample rate"},
        {wav(1, 1, 16000, 12, int16Frames({1}), 2), "12 bits"},
        {wav(1, 1, 16000, 16, int16Frames({1}) + "\x01", 3), "no whole number of frames"},
    };
    for (const Case& c : cases) {
        // A file that is read after all is recorded as a failure and the loop goes on; an
        // exception of another type leaves the loop and fails the test.
        try {
            readWav(c.bytes);
            ADD_FAILURE() << "read: " << c.says;
        } catch (const SoundFileError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// The layout as the page and velkora-sim find it: the file handed over in
// pieces from the offsets the walk names, never as a whole.
WavLayout walkInPieces(const std::string& file, std::size_t piece)
{
    WavWalk walk(file.size());
    int steps = 0;
    while (!walk.take(std::string_view(file).substr(walk.next(), piece), walk.next()))
        EXPECT_LT(++steps, 1000);
    return walk.layout();
}

std::string le32Text(std::uint32_t v)
{
    std::string s;
    for (int k = 0; k < 4; ++k)
        s.push_back(static_cast<char>(v >> (8 * k) & 0xFF));
    return s;
}

TEST(SoundTrack, WalksChunksInPiecesAsTheFrontEndsReadThem)
{
    const std::string frames = int16Frames({1, 2, 3, 4});
    // 2 MB of metadata before the sound, in pieces of 1 MB: the data chunk lies beyond the first.
    std::string metadata = "junk" + le32Text(2u << 20) + std::string(2u << 20, 'x');
    std::string file = wav(1, 1, 16000, 16, frames, 8);
    file.insert(file.find("data"), metadata);
    file.replace(4, 4, le32Text(static_cast<std::uint32_t>(file.size() - 8)));
    WavLayout layout = walkInPieces(file, WavWalk::pieceBytes);
    EXPECT_EQ(layout.frames, 4u);
    EXPECT_EQ(layout.dataOffset, file.size() - 8);
    EXPECT_EQ(layout.container, "WAV");

    // RF64: the sizes in a ds64 chunk, the 32-bit ones all ones.
    std::string wide = wav(1, 1, 16000, 16, frames, 0xFFFFFFFFu);
    const std::string ds64 = "ds64" + le32Text(28) + le32Text(0) + le32Text(0) + le32Text(8) + le32Text(0) +
                             le32Text(4) + le32Text(0) + le32Text(0);
    wide.replace(0, 4, "RF64");
    wide.insert(12, ds64);
    layout = walkInPieces(wide, 64);
    EXPECT_EQ(layout.frames, 4u);
    EXPECT_EQ(layout.container, "RF64");

    // A recorder's stream (size 0) runs to the end; metadata after the sound is walked past.
    layout = walkInPieces(wav(1, 1, 16000, 16, frames, 0), 1 << 20);
    EXPECT_EQ(layout.frames, 4u);
    EXPECT_EQ(layout.format.notes.size(), 1u);
    layout = walkInPieces(wav(1, 1, 16000, 16, frames, 8) + "LIST" + le32Text(4) + "INFO", 64);
    EXPECT_EQ(layout.frames, 4u);
}

TEST(SoundTrack, RefusesHalfASplitOrCutSound)
{
    const TextLanguageScope english(Language::en);
    const std::string frames = int16Frames({1, 2, 3, 4});
    const std::string twice = wav(1, 1, 16000, 16, frames, 8) + "data" + le32Text(8) + frames;
    const std::string cut = wav(1, 1, 16000, 16, frames, 8000);
    const std::string silent = wav(1, 1, 0, 16, frames, 8);
    for (const auto& [bytes, says] : {std::pair{twice, "second data chunk"}, std::pair{cut, "cut off"},
                                      std::pair{silent, "sample rate"}})
        for (std::size_t piece : {std::size_t{64}, WavWalk::pieceBytes}) {
            try {
                walkInPieces(bytes, piece);
                ADD_FAILURE() << "read: " << says;
            } catch (const SoundFileError& e) {
                EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
            }
        }
}

TEST(SoundTrack, FirstBytesTellASoundRecordingFromATable)
{
    EXPECT_EQ(soundKindOf(wavBytes({0.0f}, 8000)), SoundKind::wav);
    // Heads with zero bytes need an explicit length, or the string would end at the first zero.
    // The literal before "ftyp" is split because the f would otherwise count as a digit of \x20.
    for (const std::string& head : {std::string("ID3\x04"), std::string("\xFF\xFB\x90\x64"),
                                   std::string("\0\0\0\x20" "ftypM4A ", 12), std::string("OggS\0\x02", 6),
                                   std::string("\x1A\x45\xDF\xA3"), std::string("fLaC")})
        EXPECT_EQ(soundKindOf(head), SoundKind::compressed) << head;
    // The second head starts with 0xFF just as an MP3 frame does, so that byte alone must not
    // decide.
    for (const std::string& head : {std::string("Zeit;Impulse\n"), std::string("\xFF\xFEZ\0e\0", 6),
                                   std::string("\xEF\xBB\xBFt,N"), std::string("")})
        EXPECT_EQ(soundKindOf(head), SoundKind::none) << head;
}

TEST(SoundTrack, WrittenSamplesComeBackToTheNearestStep)
{
    const std::vector<float> samples{0.0f, 0.5f, -0.25f, 1.5f, -2.0f, 1.0f / 65536.0f * 3.0f};
    const SoundTrack t = readWav(wavBytes(samples, 22050));
    ASSERT_EQ(t.samples.size(), samples.size());
    EXPECT_EQ(t.sampleRate, 22050.0);
    EXPECT_EQ(t.samples[1], 0.5f);
    EXPECT_EQ(t.samples[2], -0.25f);
    EXPECT_EQ(t.samples[3], 32767.0f / 32768.0f); // clipped
    EXPECT_EQ(t.samples[4], -1.0f);
    EXPECT_EQ(t.samples[5], 2.0f / 32768.0f); // 1.5 steps, halves away from 0
}

} // namespace
} // namespace velkora::audio
