// Writes a WAV recording again as FLAC or Ogg Vorbis, as a phone's recorder
// app or Audacity saves it, for the page's test of what the browser decodes.
//   sound_convert IN.wav OUT.flac|OUT.ogg

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: sound_convert IN.wav OUT.flac|OUT.ogg\n", stderr);
        return 2;
    }
    SF_INFO in{};
    SNDFILE* source = sf_open(argv[1], SFM_READ, &in);
    if (!source) {
        std::fprintf(stderr, "sound_convert: %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    const std::string out = argv[2];
    SF_INFO info{};
    info.samplerate = in.samplerate;
    info.channels = in.channels;
    info.format = out.ends_with(".flac") ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16 : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* target = sf_open(argv[2], SFM_WRITE, &info);
    if (!target) {
        std::fprintf(stderr, "sound_convert: %s: %s\n", argv[2], sf_strerror(nullptr));
        return 1;
    }
    std::vector<float> block(4096 * static_cast<std::size_t>(in.channels));
    sf_count_t n;
    // In blocks: libsndfile's Vorbis encoder stalls on one write of minutes.
    while ((n = sf_readf_float(source, block.data(), 4096)) > 0)
        if (sf_writef_float(target, block.data(), n) != n) {
            std::fprintf(stderr, "sound_convert: %s: %s\n", argv[2], sf_strerror(target));
            return 1;
        }
    sf_close(source);
    if (sf_close(target) != 0) {
        std::fprintf(stderr, "sound_convert: %s: cannot be written whole\n", argv[2]);
        return 1;
    }
    return 0;
}
