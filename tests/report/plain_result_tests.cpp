// The result a pupil reads first: the loading time and both half-lives with
// their ranges in words, which model explains the counts (and where none
// does, that first), and a long log's merging said.

#include "measurement/measurement_reader.h"
#include "practice/synthetic_counts.h"
#include "report/fit_report.h"
#include "runtime/decimal_text.h"

#include <gtest/gtest.h>

#include <utility>

#include <cmath>

#include <string>

namespace velkora {
namespace {

FitReport fitted(const CountSeries& counts)
{
    Measurement m;
    m.intervals = counts;
    m.columnsUsed = "start_minutes, end_minutes, counts";
    ChainFitSettings settings;
    settings.bootstrapReplicas = 20;
    return fitMeasurement("klasse.csv", m, settings, false);
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines)
        all += l + "\n";
    return all;
}

TEST(PlainResult, SaysTheLoadingTimeAndWhichHalfLifeIsWhich)
{
    SyntheticCountsSettings s;
    s.loadMinutes = 15;
    s.totalMinutes = 45;
    const FitReport r = fitted(syntheticCounts(s));
    const std::vector<std::string> lines = fitResultLines(r, ',');
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0].rfind("Beladungszeit: " + fixedText(r.fit.loadMinutes.value, 1, ',') +
                             " min (mit 68 % Sicherheit zwischen ", 0), 0u) << lines[0];
    EXPECT_NE(lines[1].find("aus der angepassten Kette: " + fixedText(r.fit.chainHalfLife.minutes.value, 1, ',')),
              std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("Laborbuch"), std::string::npos);
    EXPECT_NE(lines[2].find("allein abgelesen"), std::string::npos) << lines[2];
    EXPECT_NE(lines[2].find("abweichen"), std::string::npos) << lines[2]; // and why it may differ
    EXPECT_EQ(lines.back(), "Die Zählraten passen zu einer Probe aus Po-218 allein.");
    EXPECT_GE(fitDetailMeanings(r, ',').size(), 3u);
}

// A run in the dark (the background alone, 20 a minute for two hours, as a
// pupil's check of the counter): the background with its range and the offer
// to take it, no loading time, no half-life and no verdict on a sample.
TEST(PlainResult, ARunWithNoSampleReadsAsABackgroundMeasurement)
{
    SyntheticCountsSettings s;
    s.peakCpm = 0.001;
    s.backgroundCpm = 20;
    s.totalMinutes = 120;
    const FitReport r = fitted(syntheticCounts(s));
    const std::string all = joined(fitResultLines(r, ','));
    EXPECT_EQ(all.rfind("Eine Messung der Nullrate: " + fixedText(r.fit.backgroundCpm.value, 1, ',') + " Impulse/min (mit 68 % "
                        "Sicherheit zwischen ", 0), 0u) << all;
    for (const char* absent : {"Beladungszeit", "passen zu einer Probe", "Laborbuch"})
        EXPECT_EQ(all.find(absent), std::string::npos) << absent << "\n" << all;
    double counts = 0.0;
    for (const CountInterval& interval : r.fit.data)
        counts += interval.counts;
    EXPECT_EQ(backgroundOffer(r), shortestText(counts) + "/120");
    EXPECT_NE(all.find(fixedText(counts, 0, ',') + " Impulse in 120,0 min"), std::string::npos) << all;
    // A run with a sample offers nothing.
    SyntheticCountsSettings sample;
    EXPECT_FALSE(backgroundOffer(fitted(syntheticCounts(sample))));
}

TEST(PlainResult, SaysFirstWhereNoModelExplainsTheCounts)
{
    CountSeries rising; // counts that rise by 3 a minute for an hour: no sample of the chain does that
    for (int k = 0; k < 60; ++k)
        rising.push_back({static_cast<double>(k), k + 1.0, 100.0 + 3.0 * k, 1.0});
    const FitReport risingFit = fitted(rising);
    const std::vector<std::string> lines = fitResultLines(risingFit, ',');
    EXPECT_EQ(lines.front().rfind("Keines der Modelle erklärt die Zählraten (p < 0,001)", 0), 0u) << lines.front();
    EXPECT_NE(lines.front().find("steigt während der ganzen Messung"), std::string::npos) << lines.front();
    const std::string all = joined(lines);
    EXPECT_EQ(all.find("passen zu einer Probe"), std::string::npos) << all;
    EXPECT_EQ(all.find("verlangen mehr"), std::string::npos) << all;
    // The values stand under the warning, but none is offered for the lab book.
    EXPECT_EQ(lines.at(1).rfind("Beladungszeit: ", 0), 0u) << all;
    EXPECT_EQ(all.find("Laborbuch"), std::string::npos) << all;
    const std::string summary = fitSummaryText(risingFit, ',');
    EXPECT_NE(summary.find("\nAchtung: Keines der Modelle"), std::string::npos) << summary;
    EXPECT_NE(summary.find("kein Urteil über die Probe"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("Po-218 allein erklärt die Zählraten."), std::string::npos) << summary;

    // A tenfold typo among smooth counts: pointed at by its interval.
    SyntheticCountsSettings s;
    s.loadMinutes = 15;
    s.totalMinutes = 45;
    CountSeries typo = syntheticCounts(s);
    typo[19].counts *= 10;
    FitReport typed = fitted(typo);
    const std::string pointed = fitResultLines(typed, ',').front();
    EXPECT_NE(pointed.find("Am weitesten ab liegt das Intervall von 19 min bis 20 min: " +
                           fixedText(typo[19].counts, 0, ',') + " Impulse"), std::string::npos) << pointed;
    EXPECT_NE(pointed.find("Ist es ein Tippfehler?"), std::string::npos) << pointed;
    // The same counts from a logger or from a sound recording's clicks: pointed at, not asked about as a typo.
    for (const auto& [program, sound] : {std::pair<std::string, std::string>{"GeigerLog", ""},
                                         std::pair<std::string, std::string>{"", "WAV, PCM 16 bit, 48000 Hz"}}) {
        FitReport logged = typed;
        logged.reading.program = program;
        logged.reading.sound = sound;
        const std::string named = fitResultLines(logged, ',').front();
        EXPECT_NE(named.find("Am weitesten ab liegt das Intervall von 19 min bis 20 min"), std::string::npos) << named;
        EXPECT_EQ(named.find("Tippfehler"), std::string::npos) << named;
    }
}

// One count far above the others in a bootstrapped fit (few counts
// elsewhere): the bootstrap's p cannot fall below its floor, and the
// deviance still says that no model explains the counts.
TEST(PlainResult, AHugeCountAmongFewIsNoResultEvenWhereTheBootstrapDecides)
{
    CountSeries few;
    for (int k = 0; k < 30; ++k)
        few.push_back({static_cast<double>(k), k + 1.0, k == 7 ? 1e9 : 5.0, 1.0});
    const FitReport r = fitted(few);
    ASSERT_GT(r.fit.bootstrapReplicas, 0);
    const std::vector<std::string> lines = fitResultLines(r, ',');
    EXPECT_EQ(lines.front().rfind("Keines der Modelle erklärt die Zählraten", 0), 0u) << joined(lines);
    EXPECT_NE(lines.front().find("von 7 min bis 8 min"), std::string::npos) << lines.front();
}

// One wrong entry among three hours of counts: the deviance as a whole
// passes (the rest lie on the chain), but the interval lies 8 standard
// deviations off, which counting noise never gives. It is named with its
// line of the file, and no verdict on the sample is given.
TEST(PlainResult, OneIntervalFarOutsideIsNoResultWhereTheDevianceAsAWholePasses)
{
    SyntheticCountsSettings s;
    s.loadMinutes = 20;
    s.totalMinutes = 180;
    std::string csv = "start,end,counts\n";
    const CountSeries smooth = expectedSyntheticCounts(s);
    for (std::size_t i = 0; i < smooth.size(); ++i) {
        const double n = std::round(smooth[i].counts);
        csv += fixedText(smooth[i].startMinutes, 0, '.') + "," + fixedText(smooth[i].endMinutes, 0, '.') + "," +
               fixedText(i == 100 ? n + 8.0 * std::sqrt(n) : n, 0, '.') + "\n";
    }
    const Measurement m = readMeasurement(csv);
    ASSERT_EQ(m.intervals.at(100).firstLine, 102u); // the header is line 1
    ChainFitSettings settings;
    settings.bootstrapReplicas = 20;
    const FitReport r = fitMeasurement("klasse.csv", m, settings, false);
    ASSERT_GT(r.fit.pValue, 0.5); // the sum alone would have passed
    const std::vector<std::string> lines = fitResultLines(r, ',');
    EXPECT_EQ(lines.front().rfind("Keines der Modelle beschreibt die Zählraten: ein Intervall liegt weiter", 0), 0u)
        << lines.front();
    EXPECT_NE(lines.front().find("(mehr als 6 Standardabweichungen)"), std::string::npos) << lines.front();
    EXPECT_NE(lines.front().find("von 100 min bis 101 min (Zeile 102)"), std::string::npos) << lines.front();
    const std::string summary = fitSummaryText(r, ',');
    EXPECT_NE(summary.find("kein Urteil über die Probe"), std::string::npos) << summary;
    EXPECT_EQ(joined(lines).find("Laborbuch"), std::string::npos);

    // Five standard deviations, inside the bound, are left to the sum's test.
    csv = "start,end,counts\n";
    for (std::size_t i = 0; i < smooth.size(); ++i) {
        const double n = std::round(smooth[i].counts);
        csv += fixedText(smooth[i].startMinutes, 0, '.') + "," + fixedText(smooth[i].endMinutes, 0, '.') + "," +
               fixedText(i == 100 ? n + 5.0 * std::sqrt(n) : n, 0, '.') + "\n";
    }
    EXPECT_EQ(fitResultLines(fitMeasurement("klasse.csv", readMeasurement(csv), settings, false), ',')
                  .front()
                  .find("Keines der Modelle"),
              std::string::npos);
}

// Counts that are all equal: the sample is compatible with none, and no ratio
// of its members is given (one from activities of 1e-4 per minute said 0.41).
TEST(PlainResult, EqualCountsGiveNoRatioOfMembers)
{
    CountSeries equal;
    for (int k = 0; k < 60; ++k)
        equal.push_back({static_cast<double>(k), k + 1.0, 100.0, 1.0});
    const FitReport r = fitted(equal);
    ASSERT_TRUE(r.members);
    EXPECT_TRUE(r.members->sampleCompatibleWithZero);
    EXPECT_FALSE(r.members->pbToPo);
    EXPECT_FALSE(r.members->biToPo);
    EXPECT_NE(fitSummaryText(r, ',').find("Verhältnis Pb-214/Po-218: nicht bestimmbar (Probe mit 0 verträglich)"),
              std::string::npos);
}

// Counts no model explains, one count far above the others, counts near
// 1e10: the texts show no "inf", "nan" or "unbegrenzt", an open range reads
// "mindestens …", and a bootstrap's p at its floor is an upper bound.
TEST(PlainResult, NoTextShowsInfNanOrAnOpenEndAsANumber)
{
    SyntheticCountsSettings s;
    s.loadMinutes = 15;
    s.totalMinutes = 45;
    CountSeries spike = syntheticCounts(s);
    spike[20].counts = 1e9;
    CountSeries huge = syntheticCounts(s);
    for (CountInterval& c : huge)
        c.counts = std::round(c.counts * 2e7);
    CountSeries saturated;
    for (int k = 0; k < 60; ++k)
        saturated.push_back({static_cast<double>(k), k + 1.0, std::round(400 * std::exp(-k / 40.0) + 15), 1.0});
    for (const CountSeries* data : {&spike, &huge, &saturated}) {
        const FitReport r = fitted(*data);
        const std::string all = fitSummaryText(r, ',') + joined(fitResultLines(r, ','));
        for (const char* bad : {"inf", "nan", "unbegrenzt", "-nan"})
            EXPECT_EQ(all.find(bad), std::string::npos) << bad << "\n" << all;
    }
    FitReport r = fitted(saturated);
    ASSERT_TRUE(r.comparison);
    r.comparison->bootstrapReplicas = 200;
    r.comparison->method = ComparisonMethod::bootstrap;
    r.comparison->pValue = 1.0 / 201.0;
    EXPECT_NE(fitSummaryText(r, ',').find("p < 1/201 (Bootstrap)"), std::string::npos);
}

TEST(PlainResult, SaysWhereALongLogWasMerged)
{
    SyntheticCountsSettings s;
    s.loadMinutes = 20;
    s.totalMinutes = 30;
    s.intervalSeconds = 1;
    const FitReport r = fitted(syntheticCounts(s));
    EXPECT_EQ(r.intervalsRead, 1800u);
    const std::string all = joined(fitResultLines(r, ','));
    EXPECT_NE(all.find("Die 1800 Zeilen der Datei sind für die Anpassung zu " + std::to_string(r.fit.data.size()) +
                       " Intervallen zusammengefasst."), std::string::npos) << all;
    EXPECT_NE(fitSummaryText(r, ',').find("Messung: klasse.csv, 1800 Intervalle"), std::string::npos);
}

} // namespace
} // namespace velkora
