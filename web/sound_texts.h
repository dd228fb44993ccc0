#pragma once
// The texts of counting clicks by sound, in the page: the microphone in the
// recording, the background measured before the sample is put on, and a
// sound recording opened as a file. The labels go to the page with the
// measurement's texts; the messages with numbers in them come from the sound
// module, which says what it heard.

#include "runtime/decimal_text.h"
#include "runtime/json_text.h"
#include "texts/texts.h"
#include "web/page_text_table.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace velkora::web::sound_texts {


// The meter shows this many slots of this length: six seconds.
inline constexpr int meterSlots = 120;
inline constexpr double meterSlotSeconds = 0.05;
// Where the microphone's sound falls this far behind the wall clock, it stood still: the
// intervals it touches are gaps.
inline constexpr int micStallMilliseconds = 3000;
// The counting interval of a sound file, where none is asked for.
inline constexpr double defaultFileIntervalSeconds = 60.0;
// The most memory a browser is asked to decode a compressed recording whole in (a WAV is
// read in pieces, however long): about half an hour of stereo at 48 kHz, an hour of a
// phone's mono memo.
inline constexpr double maxDecodedBytes = 1024.0 * 1024.0 * 1024.0;
// The rate at which the page has the browser decode a compressed recording.
inline constexpr double decodedRate = 24000.0;

inline constexpr PageText texts[] = {
    {"micGoOn", Text::soundMicGoOn},
    {"micDenied", Text::soundMicDenied},
    {"micMissing", Text::soundMicMissing},
    {"micFailed", Text::soundMicFailed},
    {"micUnsupported", Text::soundMicUnsupported},
    {"micEnded", Text::soundMicEnded},
    {"micHidden", Text::soundMicHidden},
    {"micInterrupted", Text::soundMicInterrupted},
    {"micLearning", Text::soundMicLearning},
    {"soundCounting", Text::soundCounting},
    {"soundCancelled", Text::soundCancelled},
    {"soundUndecodable", Text::soundUndecodable},
    {"soundFailed", Text::soundFailed},
};

// How a recording that the browser decoded is described: "Tonaufnahme, vom Browser gelesen, 24000 Hz, ...".
inline std::string decodedContainer() { return say(Text::soundDecodedContainer); }
inline std::string decodedEncoding() { return say(Text::soundDecodedEncoding); }

inline std::string badSetting() { return say(Text::soundBadSetting); }

// Said while no sound has arrived for this long: a cable unplugged, a microphone muted.
inline constexpr double noSoundSeconds = 1.0;
inline std::string noSound() { return say(Text::soundNoSound); }
// An interval in which the microphone's sound stood still for a while.
inline std::string soundStood() { return say(Text::soundMicStood); }

// "Hört zu: 123 Klicks, zuletzt 34 pro Minute; Pegel −32 dB, Schwelle −54 dB"
inline std::string listening(long long clicks, double perMinute, double peakDecibels, double thresholdDecibels)
{
    return say(Text::soundListening, static_cast<unsigned long long>(std::max(clicks, 0LL)),
               {{"rate", numberText(perMinute, 0)},
                {"peak", numberText(peakDecibels, 0)},
                {"threshold", numberText(thresholdDecibels, 0)}});
}

// "Nullrate: 152 Impulse in 9,87 min (15,4 pro Minute)"
inline std::string background(long long counts, double minutes)
{
    return say(Text::soundBackground,
               {{"counts", std::to_string(counts)},
                {"minutes", numberText(minutes, 2)},
                {"rate", numberText(minutes > 0.0 ? static_cast<double>(counts) / minutes : 0.0, 1)}});
}

// "Diese Tonaufnahme dauert 1 h 30 min: zum Entpacken bräuchte der Browser etwa 3164 MB ..."
inline std::string tooLong(double seconds, bool guessed, double bytes, char separator)
{
    const long minutes = std::lround(seconds / 60.0);
    const std::string duration = minutes >= 60 ? std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min"
                                               : std::to_string(minutes) + " min";
    return say(guessed ? Text::soundTooLongGuessed : Text::soundTooLong,
               {{"duration", duration},
                {"size", fixedText(bytes / (1024.0 * 1024.0), 0, separator)},
                {"most", fixedText(maxDecodedBytes / (1024.0 * 1024.0), 0, separator)}});
}

// "Gezählt: 40 % der Tonaufnahme"
inline std::string counted(double share)
{
    return say(Text::soundCounted, {{"percent", numberText(share * 100.0, 0)}});
}

inline void add(JsonObject& json)
{
    addPageTexts(json, texts);
    json.field("meterSlots", std::to_string(meterSlots));
    json.field("meterSlotSeconds", jsonNumber(meterSlotSeconds));
    json.field("decodedRate", jsonNumber(decodedRate));
    json.field("defaultFileIntervalSeconds", jsonNumber(defaultFileIntervalSeconds));
}

} // namespace velkora::web::sound_texts
