// What the recorder asks before it stores: entries that are no counts, each
// with its fault; counts far from their neighbours and falling readings,
// asked about; an end of loading far from now; and a recording's name, kept
// as one line and read back.

#include "measurement/recording.h"
#include "measurement/recording_checks.h"
#include "measurement/timestamps.h"

#include <gtest/gtest.h>

#include <string>

namespace velkora {
namespace {

// One row of the table below: a typed text and the three results expected of readEntry for it.
// Each row with a fault expects the value 0, so a refused entry must not pass on a half-read
// number.
struct Typed {
    const char* text;
    EntryFault fault;
    double value;
    // The digits found in the text, expected for extraText and digitGroups only: "400 Impulse"
    // gives "400", "12.345.678" gives "12345678".
    const char* number;
};

TEST(RecordingChecks, EachEntryThatIsNoCountSaysWhy)
{
    // The digits after a point or comma decide the case: three, as in "1.000" or "1,000", are a
    // digit group; "12.5" is not whole; "1.0000" has four and reads as the whole number 1. "-0" is
    // negative although its value equals 0, and "1e9" is no number here.
    for (const Typed& t : {Typed{"312", EntryFault::none, 312, ""}, Typed{" 0 ", EntryFault::none, 0, ""},
                           Typed{"+7", EntryFault::none, 7, ""}, Typed{"", EntryFault::empty, 0, ""},
                           Typed{"abc", EntryFault::notANumber, 0, ""}, Typed{"1e9", EntryFault::notANumber, 0, ""},
                           Typed{"<b>5</b>", EntryFault::notANumber, 0, ""},
                           Typed{"400 Impulse", EntryFault::extraText, 0, "400"},
                           Typed{"-5", EntryFault::negative, 0, ""}, Typed{"-0", EntryFault::negative, 0, ""},
                           Typed{"12,5", EntryFault::notWhole, 0, ""}, Typed{"12.5", EntryFault::notWhole, 0, ""},
                           Typed{"1.000", EntryFault::digitGroups, 0, "1000"},
                           Typed{"1,000", EntryFault::digitGroups, 0, "1000"},
                           Typed{"12.345.678", EntryFault::digitGroups, 0, "12345678"},
                           Typed{"1.0000", EntryFault::none, 1, ""},
                           Typed{"9999999999999", EntryFault::tooLarge, 0, ""}}) {
        const EntryReading e = readEntry(t.text);
        EXPECT_EQ(e.fault, t.fault) << t.text;
        EXPECT_EQ(e.value, t.value) << t.text;
        EXPECT_EQ(e.number, t.number) << t.text;
    }
}

// Keys are interval numbers from 0, and a key left out is a gap. With readings set, the values are
// the counter's running total, which begins at start.
Recording counts(std::initializer_list<std::pair<int, double>> entries, bool readings = false, double start = 0)
{
    Recording r;
    r.readings = readings;
    r.startReading = start;
    for (const auto& [k, v] : entries)
        r.entries[k] = v;
    return r;
}

TEST(RecordingChecks, AskAboutACountFarFromItsNeighboursOnly)
{
    const Recording r = counts({{0, 380}, {1, 395}, {2, 388}, {3, 402}, {4, 391}});
    const EntryDoubt typo = doubtAbout(r, 5, 3950);
    EXPECT_EQ(typo.kind, EntryDoubt::Kind::farFromNeighbours);
    EXPECT_EQ(typo.typical, 391);
    EXPECT_EQ(doubtAbout(r, 5, 39).kind, EntryDoubt::Kind::farFromNeighbours); // a digit lost
    for (double fine : {300.0, 391.0, 520.0, 900.0})
        EXPECT_EQ(doubtAbout(r, 5, fine).kind, EntryDoubt::Kind::none) << fine;
    // A correction in the middle is measured against the rows on both sides, not against itself.
    EXPECT_EQ(doubtAbout(r, 2, 3880).kind, EntryDoubt::Kind::farFromNeighbours);
    EXPECT_EQ(doubtAbout(r, 2, 390).kind, EntryDoubt::Kind::none);
    // From the second entry on: a tenfold typo after the first is asked about, its neighbour kept.
    const EntryDoubt second = doubtAbout(counts({{0, 298}}), 1, 4000);
    EXPECT_EQ(second.kind, EntryDoubt::Kind::farFromNeighbours);
    EXPECT_EQ(second.typical, 298);
    for (double fine : {150.0, 298.0, 700.0})
        EXPECT_EQ(doubtAbout(counts({{0, 298}}), 1, fine).kind, EntryDoubt::Kind::none) << fine;
    // The first entry against what a counter can count in the interval (10,000 a second).
    EXPECT_EQ(doubtAbout(counts({}), 0, 4000).kind, EntryDoubt::Kind::none);
    const EntryDoubt beyond = doubtAbout(counts({}), 0, 600001);
    EXPECT_EQ(beyond.kind, EntryDoubt::Kind::beyondCounter);
    EXPECT_EQ(beyond.most, 600000);
    EXPECT_EQ(doubtAbout(counts({}), 0, 600000).kind, EntryDoubt::Kind::none);
    // Small counts leave room for their noise.
    const Recording low = counts({{0, 4}, {1, 7}, {2, 3}, {3, 5}});
    for (double fine : {0.0, 12.0, 30.0})
        EXPECT_EQ(doubtAbout(low, 4, fine).kind, EntryDoubt::Kind::none) << fine;
    EXPECT_EQ(doubtAbout(low, 4, 60).kind, EntryDoubt::Kind::farFromNeighbours);
}

TEST(RecordingChecks, WhatAPupilTypesForAMissedIntervalIsAMark)
{
    for (const char* mark : {"-", " x ", "?", "Verpasst", "fehlt", "missed", "MISSING", "\xE2\x80\x93"})
        EXPECT_TRUE(isMissedMark(mark)) << mark;
    for (const char* entry : {"", "0", "-5", "xx", "verpass", "312"})
        EXPECT_FALSE(isMissedMark(entry)) << entry;
}

TEST(RecordingChecks, AskAboutACounterReadingThatFallsOrJumps)
{
    // Each interval holds 100 counts, the first from 1300 - 1200, so a new reading is judged by
    // its difference from the one before.
    const Recording r = counts({{0, 1300}, {1, 1400}, {2, 1500}, {3, 1600}}, true, 1200);
    // 1550 still lies above row 2's 1500; it falls only against row 3's 1600, the reading handed
    // back as previous.
    const EntryDoubt falls = doubtAbout(r, 4, 1550);
    EXPECT_EQ(falls.kind, EntryDoubt::Kind::readingFalls);
    EXPECT_EQ(falls.previous, 1600);
    EXPECT_EQ(doubtAbout(r, 4, 1700).kind, EntryDoubt::Kind::none);
    EXPECT_EQ(doubtAbout(r, 5, 1800).kind, EntryDoubt::Kind::none); // two intervals' counts after a gap
    EXPECT_EQ(doubtAbout(r, 4, 2600).kind, EntryDoubt::Kind::farFromNeighbours); // 1000 in a minute of 100s
}

TEST(RecordingChecks, AskAboutAnEndOfLoadingLongAgoOrAhead)
{
    // A fixed time in seconds keeps the test independent of the clock. These whole seconds are
    // exact in a double, so 5.5 h compares equal to 19800.
    const double now = 1e9;
    EXPECT_EQ(doubtAboutStart(now - 600, now).kind, StartDoubt::Kind::none);
    EXPECT_EQ(doubtAboutStart(now + 30, now).kind, StartDoubt::Kind::none);
    const StartDoubt ago = doubtAboutStart(now - 5.5 * 3600, now);
    EXPECT_EQ(ago.kind, StartDoubt::Kind::longAgo);
    EXPECT_EQ(ago.seconds, 5.5 * 3600);
    EXPECT_EQ(doubtAboutStart(now + 1500, now).kind, StartDoubt::Kind::ahead);
}

TEST(RecordingChecks, ANameIsOneLineAndReadsBack)
{
    // Line breaks and tabs inside become one space because the name is stored on a single "#
    // name:" line.
    EXPECT_EQ(recordingName("  7b,\nGruppe 2\t "), "7b, Gruppe 2");
    EXPECT_EQ(recordingName(std::string(100, 'x')).size(), 80u);
    EXPECT_EQ(recordingName(std::string(100, 'x') + "ä"), std::string(80, 'x'));
    // In UTF-8 the result has 81 bytes: the limit counts 80 characters, and "ö" is the 81st.
    const std::string umlauts = recordingName(std::string(79, 'x') + "äö");
    EXPECT_EQ(umlauts, std::string(79, 'x') + "ä"); // cut between characters, never inside one
    Recording r = counts({{0, 312}, {1, 300}});
    r.name = recordingName("Gruppe 3: Ballon <b>Süd</b>");
    r.loadingEnded = "2026-03-12T10:30:00";
    // The result is dereferenced at once, so the text above must stay one that parseTimestamp
    // accepts.
    r.loadingEndedSeconds = *parseTimestamp(r.loadingEnded);
    const std::string text = recordingText(r);
    // The line breaks on both sides show that the name fills its own line, with its colon and tags
    // unchanged.
    EXPECT_NE(text.find("\n# name: Gruppe 3: Ballon <b>Süd</b>\n"), std::string::npos) << text;
    const Recording back = parseRecording(text);
    EXPECT_EQ(back.name, r.name);
    EXPECT_EQ(back.entries, r.entries);
}

} // namespace
} // namespace velkora
