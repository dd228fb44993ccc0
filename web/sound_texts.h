#pragma once
// The texts of counting clicks by sound, in the page: the microphone in the
// recording, the background measured before the sample is put on, and a
// sound recording opened as a file. The labels go to the page with the
// measurement's texts; the messages with numbers in them come from the sound
// module, which says what it heard.

#include "runtime/decimal_text.h"
#include "runtime/json_text.h"

#include <string>
#include <string_view>

namespace velkora::web::sound_texts {

struct Text {
    std::string_view key;
    std::string_view text;
};

// The meter shows this many slots of this length: six seconds.
inline constexpr int meterSlots = 120;
inline constexpr double meterSlotSeconds = 0.05;
// Where the microphone's sound falls this far behind the page's clock, it stood still: counting begins again.
inline constexpr int micStallMilliseconds = 3000;
// The counting interval of a sound file, where none is asked for.
inline constexpr double defaultFileIntervalSeconds = 60.0;
// The largest sound file the page counts: two hours of 48 kHz stereo WAV.
inline constexpr double maxSoundBytes = 1400.0 * 1024.0 * 1024.0;

inline constexpr Text texts[] = {
    {"micHeading", "Mit dem Mikrofon zählen"},
    {"micIntro", "Das Gerät hört die Klicks des Zählers und trägt jedes Intervall selbst ein. Legen Sie es nah an "
                 "den Lautsprecher des Zählers: jeder Klick soll deutlich über die rote Linie reichen, die Stille "
                 "darunter bleiben."},
    {"micStart", "Mit dem Mikrofon zählen"},
    {"micGoOn", "Weiter mit dem Mikrofon zählen"},
    {"micStop", "Zählen beenden"},
    {"micMeterLabel", "Pegel der letzten sechs Sekunden: Balken für den Ton, oben ein Strich für jeden gehörten "
                      "Klick, rot die Schwelle"},
    {"micBackground", "Nullrate mit dem Mikrofon messen"},
    {"micBackgroundTake", "Gemessene Nullrate übernehmen"},
    {"micBackgroundIntro", "Vor dem Auflegen der Probe: einige Minuten die Klicks des Zählers ohne Probe zählen."},
    {"micDenied", "Das Mikrofon ist nicht erlaubt. Erlauben Sie es in den Einstellungen des Browsers für diese "
                  "Seite und versuchen Sie es noch einmal."},
    {"micMissing", "Dieses Gerät hat kein Mikrofon, oder der Browser findet keines."},
    {"micFailed", "Das Mikrofon lässt sich nicht öffnen: "},
    {"micUnsupported", "Dieser Browser kann hier nicht mit dem Mikrofon zählen (es fehlt AudioWorklet, oder die "
                       "Seite ist nicht sicher geöffnet)."},
    {"micEnded", "Das Mikrofon ist verstummt (das Gerät schläft, oder das Mikrofon wurde getrennt). Intervalle "
                 "ohne Ton bleiben Lücken, nie Nullen; zählen Sie weiter, wenn es wieder geht."},
    {"micHidden", "Die Seite liegt im Hintergrund: manche Browser halten dann das Mikrofon an. Intervalle ohne "
                  "Ton bleiben Lücken."},
    {"micInterrupted", "Das Zählen mit dem Mikrofon wurde unterbrochen, als die Seite sich schloss. Die gezählten "
                       "Intervalle sind gespeichert; die Zeit dazwischen bleibt eine Lücke."},
    {"micLearning", "Das Mikrofon lernt die Stille des Raums …"},
    {"soundFileHint", "Auch eine Tonaufnahme des Zählers lässt sich öffnen (WAV, MP3, M4A, Ogg, WebM): ihre "
                      "Klicks werden gezählt."},
    {"soundIntervalLabel", "Intervall der Tonaufnahme in s"},
    {"soundLoadingEndedLabel", "Ende der Beladung in der Tonaufnahme (m:ss; leer: ihr Beginn)"},
    {"soundCounting", "Die Klicks der Tonaufnahme werden gezählt"},
    {"soundCancel", "Abbrechen"},
    {"soundCancelled", "Das Zählen der Tonaufnahme wurde abgebrochen."},
    {"soundUndecodable", "Der Browser kann diese Tonaufnahme nicht lesen. Speichern Sie sie als WAV."},
    {"soundFailed", "Die Tonaufnahme lässt sich nicht zählen: "},
};

// How a recording that the browser decoded is described: "Tonaufnahme, vom Browser gelesen, 24000 Hz, ...".
inline constexpr std::string_view decodedContainer = "Tonaufnahme";
inline constexpr std::string_view decodedEncoding = "vom Browser gelesen";

inline constexpr std::string_view badSetting =
    "Das Intervall ist eine Zahl von Sekunden von 1 bis 3600, das Ende der Beladung eine Zeit in der Aufnahme wie "
    "1:30.";

// "Hört zu: 123 Klicks, zuletzt 34 pro Minute; Pegel −32 dB, Schwelle −54 dB"
inline std::string listening(long long clicks, double perMinute, double peakDecibels, double thresholdDecibels)
{
    return "Hört zu: " + std::to_string(clicks) + (clicks == 1 ? " Klick" : " Klicks") + ", zuletzt " +
           fixedText(perMinute, 0, ',') + " pro Minute; Pegel " + fixedText(peakDecibels, 0, ',') +
           " dB, Schwelle " + fixedText(thresholdDecibels, 0, ',') + " dB";
}

// "Nullrate: 152 Impulse in 9,87 min (15,4 pro Minute)"
inline std::string background(long long counts, double minutes)
{
    return "Nullrate: " + std::to_string(counts) + " Impulse in " + fixedText(minutes, 2, ',') + " min (" +
           fixedText(minutes > 0.0 ? static_cast<double>(counts) / minutes : 0.0, 1, ',') + " pro Minute)";
}

// "Die Tonaufnahme ist 1.612,3 MB groß; die Seite zählt Tonaufnahmen bis 1400 MB."
inline std::string tooLarge(double bytes, char separator)
{
    return "Die Tonaufnahme ist " + fixedText(bytes / (1024.0 * 1024.0), 1, separator) +
           " MB groß; die Seite zählt Tonaufnahmen bis " + fixedText(maxSoundBytes / (1024.0 * 1024.0), 0, separator) +
           " MB. Zählen Sie ihre Klicks mit velkora-sim --clicks.";
}

// "Gezählt: 40 % der Tonaufnahme"
inline std::string counted(double share)
{
    return "Gezählt: " + fixedText(share * 100.0, 0, ',') + " % der Tonaufnahme";
}

inline void add(JsonObject& json)
{
    for (const Text& t : texts)
        json.field(t.key, jsonString(t.text));
    json.field("meterSlots", std::to_string(meterSlots));
    json.field("micStallMilliseconds", std::to_string(micStallMilliseconds));
    json.field("meterSlotSeconds", jsonNumber(meterSlotSeconds));
    json.field("maxSoundBytes", jsonNumber(maxSoundBytes));
    json.field("defaultFileIntervalSeconds", jsonNumber(defaultFileIntervalSeconds));
}

} // namespace velkora::web::sound_texts
