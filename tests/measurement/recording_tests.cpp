// A recording made in class, as the page keeps it: written and read back to
// the same entries, read by the measurement reader to the same intervals,
// and a damaged stored text refused, never trusted.

#include "measurement/measurement_reader.h"
#include "measurement/recording.h"

#include "texts/texts.h"

#include <gtest/gtest.h>

#include <string>

namespace velkora {
namespace {

Recording classRecording(bool readings)
{
    Recording r;
    r.loadingEnded = "2026-03-12T10:30:00";
    r.loadingEndedSeconds = *parseTimestamp(r.loadingEnded);
    r.intervalSeconds = 30;
    r.readings = readings;
    r.startReading = readings ? 1200 : 0;
    double reading = r.startReading;
    for (int k : {0, 1, 2, 4, 5, 6, 9}) { // 3, 7 and 8 not entered: gaps
        reading += 300 - 10 * k;
        r.entries[k] = readings ? reading : 300 - 10 * k;
    }
    return r;
}

TEST(Recording, ReadsBackToTheSameEntriesAndIntervals)
{
    for (const auto& [readings, language] : {std::pair{false, Language::de}, std::pair{true, Language::de},
                                             std::pair{false, Language::en}, std::pair{true, Language::en}}) {
        Recording r = classRecording(readings);
        r.language = language;
        const std::string text = recordingText(r);
        // Written in the language of the page that began it, and read back in it.
        EXPECT_EQ(text.rfind(language == Language::en ? "# Velkora recording 1\n" : "# Velkora-Aufnahme 1\n", 0), 0u);
        EXPECT_NE(text.find(language == Language::en ? (readings ? "Time (min);Reading\n" : "Start (min);End (min);Counts\n")
                                                     : (readings ? "Zeit (min);Zählerstand\n" : "Beginn (min);Ende (min);Impulse\n")),
                  std::string::npos)
            << text;
        const Recording back = parseRecording(text);
        EXPECT_EQ(back.language, language);
        EXPECT_EQ(back.entries, r.entries) << text;
        EXPECT_EQ(back.loadingEnded, r.loadingEnded);
        EXPECT_EQ(back.intervalSeconds, 30);
        EXPECT_EQ(back.readings, readings);
        // What velkora-sim --fit reads of the export: each entry its half minute.
        const Measurement m = readMeasurement(text);
        if (!readings) {
            ASSERT_EQ(m.intervals.size(), r.entries.size());
            std::size_t i = 0;
            for (const auto& [k, counts] : r.entries) {
                EXPECT_EQ(m.intervals[i].startMinutes, k * 0.5);
                EXPECT_EQ(m.intervals[i].endMinutes, (k + 1) * 0.5);
                EXPECT_EQ(m.intervals[i].counts, counts);
                ++i;
            }
        } else {
            // Readings across a gap give one longer interval with both minutes' counts.
            double total = 0.0;
            for (const CountInterval& interval : m.intervals)
                total += interval.counts;
            EXPECT_EQ(total, r.entries.rbegin()->second - r.startReading);
            EXPECT_EQ(m.intervals.back().endMinutes, 5.0);
        }
    }
}

// Intervals the microphone counted keep their live time; one typed between
// them is a whole interval. The reader takes the live shares from the text.
TEST(Recording, ClicksCountedByTheMicrophoneKeepTheirLiveTime)
{
    Recording r = classRecording(false);
    r.liveSeconds[0] = 28.5;
    r.liveSeconds[1] = 29.25;
    const std::string text = recordingText(r);
    EXPECT_NE(text.find("Beginn (min);Ende (min);Impulse;Lebenszeit (s)\n0;0.5;300;28.5\n0.5;1;290;29.25\n1;1.5;280;30\n"),
              std::string::npos)
        << text;
    const Recording back = parseRecording(text);
    EXPECT_EQ(back.entries, r.entries);
    EXPECT_EQ(back.liveSeconds, r.liveSeconds);
    const Measurement m = readMeasurement(text);
    ASSERT_EQ(m.intervals.size(), r.entries.size());
    EXPECT_EQ(m.intervals[0].liveShare, 28.5 / 30.0);
    EXPECT_EQ(m.intervals[2].liveShare, 1.0);
    // In English the same: the reader knows both languages' column names.
    Recording english = r;
    english.language = Language::en;
    const Measurement e = readMeasurement(recordingText(english));
    ASSERT_EQ(e.intervals.size(), r.entries.size());
    EXPECT_EQ(e.intervals[0].liveShare, 28.5 / 30.0);
    EXPECT_EQ(e.intervals[0].counts, 300);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{";28.5\n", ";31\n"}, {";28.5\n", ";0\n"}}) {
        std::string damaged = text;
        damaged.replace(damaged.find(from), from.size(), to);
        EXPECT_THROW(parseRecording(damaged), MeasurementError) << damaged;
    }
}

// Intervals marked as missed are rows without a count: read back as missed,
// skipped by the measurement reader (a gap, never a zero), and the next
// interval after the last of them is the one asked for; in a readings
// recording the next reading spans the missed interval.
TEST(Recording, MissedIntervalsAreGapsNeverCounts)
{
    for (bool readings : {false, true}) {
        Recording r = classRecording(readings);
        r.missed = {3, 10};
        const std::string text = recordingText(r);
        EXPECT_NE(text.find(readings ? "\n2;\n" : "\n1.5;2;\n"), std::string::npos) << text;
        const Recording back = parseRecording(text);
        EXPECT_EQ(back.entries, r.entries);
        EXPECT_EQ(back.missed, r.missed);
        EXPECT_EQ(nextInterval(back), 11);
        const Measurement m = readMeasurement(text);
        double total = 0.0;
        for (const CountInterval& interval : m.intervals) {
            total += interval.counts;
            EXPECT_GT(interval.counts, 0.0);
        }
        EXPECT_EQ(total, readings ? r.entries.rbegin()->second - r.startReading : 300 + 290 + 280 + 260 + 250 + 240 + 210);
    }
    // With the microphone's live times, a missed row has neither count nor live time.
    Recording live = classRecording(false);
    live.liveSeconds[0] = 28.5;
    live.missed = {3};
    const std::string text = recordingText(live);
    EXPECT_NE(text.find("\n1.5;2;;\n"), std::string::npos) << text;
    EXPECT_EQ(parseRecording(text).missed, live.missed);
    std::string half = text;
    half.replace(half.find("\n1.5;2;;\n"), 10, "\n1.5;2;;30\n");
    EXPECT_THROW(parseRecording(half), MeasurementError);
}

struct Damage {
    const char* name;
    std::string from, to; // the first `from` in the text becomes `to`
    const char* says;
};

class RefusesDamagedRecordings : public ::testing::TestWithParam<Damage> {};

TEST_P(RefusesDamagedRecordings, WithAMessage)
{
    const TextLanguageScope english(Language::en); // the messages as the table writes them
    const Damage& d = GetParam();
    std::string text = recordingText(classRecording(false));
    const auto at = text.find(d.from);
    ASSERT_NE(at, std::string::npos) << d.from;
    text.replace(at, d.from.size(), d.to);
    try {
        parseRecording(text);
        FAIL() << "read without complaint:\n" << text;
    } catch (const MeasurementError& e) {
        EXPECT_NE(e.message().find(d.says), std::string::npos) << e.message();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stored, RefusesDamagedRecordings,
    ::testing::Values(Damage{"AnotherFile", "# Velkora-Aufnahme 1", "# something else", "first line"},
                      Damage{"NoEnd", "# loading_ended: 2026-03-12T10:30:00\n", "", "lacks"},
                      Damage{"BadEnd", "2026-03-12T10:30:00", "gestern", "no timestamp"},
                      Damage{"IntervalTooShort", "interval_seconds: 30", "interval_seconds: 1", "10 to 600"},
                      Damage{"UnknownEntry", "entry: counts", "entry: dose", "neither counts"},
                      Damage{"OtherHeader", "Beginn (min);Ende (min);Impulse", "t;N", "header"},
                      Damage{"EndTooFar", "0;0.5;300", "0;1;300", "one interval after"},
                      Damage{"OffTheGrid", "0.5;1;290", "0.6;1.1;290", "next interval"},
                      Damage{"OutOfOrder", "1;1.5;280", "0;0.5;280", "next interval"},
                      Damage{"NotWhole", "0;0.5;300", "0;0.5;300.5", "no time and count"},
                      Damage{"Negative", "0;0.5;300", "0;0.5;-3", "no time and count"},
                      Damage{"ExtraField", "0;0.5;300", "0;0.5;300;x", "fields"},
                      Damage{"WrittenOtherwise", "0;0.5;300\n", "0;0.5;300\n\n", "as the page writes"},
                      Damage{"Truncated", "4.5;5;210\n", "4.5;5;2", "as the page writes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Recording, EntriesAreWholeCountsOnly)
{
    double v = 0.0;
    EXPECT_TRUE(parseEntry("312", v));
    EXPECT_EQ(v, 312.0);
    for (const char* bad : {"", "-1", "3,5", "12a", "1e20", "<b>", "1.000", "-0"})
        EXPECT_FALSE(parseEntry(bad, v)) << bad;
}

} // namespace
} // namespace velkora
