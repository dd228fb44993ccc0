/*
 * Turns what a ClickDetector has found in a recording into a series of counts to fit, with totals
 * and notes for the reader. countClicks feeds it a whole track and passes it to finishClickCounts,
 * which can also take a detector fed elsewhere, once all sound has gone in. Intervals that are
 * gaps stay out of the series and the totals, while the others keep their place in time. Counts
 * are never scaled for lost time here: the live share travels beside them, into the CSV too.
 * Recordings that cannot be used end in std::invalid_argument with a message for the user.
 */
#include "audio/click_counts.h"

#include "measurement/text_dialect.h"
#include "runtime/decimal_text.h"
#include "runtime/visible_text.h"
#include "texts/texts.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace velkora::audio {

// Splits at ':' and reads each part as a decimal. Only the first part may reach 60, so "90:00" is
// 5400 s but "1:75" is refused.
std::optional<double> parseRecordingOffset(const std::string& text)
{
    std::string t = text;
    const bool secondsMark = !t.empty() && t.back() == 's';
    if (secondsMark)
        t.pop_back();
    double parts[3] = {0, 0, 0};
    int count = 0;
    std::size_t from = 0;
    for (;;) {
        const std::size_t colon = t.find(':', from);
        const std::string part = t.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        const auto v = parseDecimal(part, false);
        // The test for a fourth part comes before the store below and keeps it inside parts[3].
        // Writing !(*v >= 0.0) refuses NaN as well as negative numbers.
        if (count == 3 || !v || !(*v >= 0.0) || (count > 0 && *v >= 60.0))
            return std::nullopt;
        parts[count++] = *v;
        if (colon == std::string::npos)
            break;
        from = colon + 1;
    }
    // The mark belongs to plain seconds only: "90s" is read, "1:30s" is not.
    if (secondsMark && count > 1)
        return std::nullopt;
    // "1:02:03" gives 3600 + 120 + 3 = 3723 s.
    return count == 1 ? parts[0] : count == 2 ? parts[0] * 60.0 + parts[1] : parts[0] * 3600.0 + parts[1] * 60.0 + parts[2];
}

CountSeries countSeriesOf(const ClickDetector& detector)
{
    CountSeries series;
    const double rate = detector.sampleRate();
    for (const ClickInterval& interval : detector.intervals()) {
        if (interval.gap())
            continue; // no sound arrived, or it was too loud to tell clicks in
        CountInterval c;
        // Times run from the detector's first interval even if that one is a gap. With 60 s
        // intervals and a silent first one, the series starts at minute 1, not 0.
        const auto first = static_cast<double>(interval.firstSample - detector.intervals().front().firstSample);
        c.startMinutes = first / rate / 60.0;
        c.endMinutes = (first + static_cast<double>(interval.samples)) / rate / 60.0;
        c.counts = static_cast<double>(interval.clicks);
        c.liveShare = interval.liveShare();
        series.push_back(c);
    }
    return series;
}

std::int64_t firstIntervalSample(double loadingEndedSeconds, double recordingSeconds, double sampleRate)
{
    // The negated comparison also catches NaN. An offset equal to the length is refused too, since
    // no sound follows it.
    if (!(loadingEndedSeconds >= 0.0) || loadingEndedSeconds >= recordingSeconds)
        throw std::invalid_argument(say(Text::clickLoadingEndOutside, {{"at", numberText(loadingEndedSeconds)},
                                                                       {"seconds", numberText(recordingSeconds, 1)}}));
    // Adding 0.5 before the cast rounds to the nearest sample, as the offset is not negative here:
    // 0.1 s at 11025 Hz is 1102.5 and becomes sample 1103.
    return static_cast<std::int64_t>(loadingEndedSeconds * sampleRate + 0.5);
}

ClickCounts countClicks(const SoundTrack& track, double intervalSeconds, double loadingEndedSeconds)
{
    ClickDetector detector(track.sampleRate, intervalSeconds,
                           firstIntervalSample(loadingEndedSeconds, track.seconds(), track.sampleRate));
    // What follows reads only the clicks per interval and the total heard, not the single clicks.
    detector.keepClicks(false);
    detector.quantizedTo(track.bits);
    detector.feed(track.samples.data(), track.samples.size());
    return finishClickCounts(detector, track.seconds(), loadingEndedSeconds, track.notes);
}

namespace {

// The recording's refusal where it holds no whole interval: with the longest
// of the usual shorter intervals of which it holds five (or one), where there is one.
std::string noWholeInterval(double intervalSeconds, double heldSeconds)
{
    // Candidates run from long to short, and a shorter one replaces the last only while fewer than
    // five of that fit. With 45 s held and 60 s asked for, 30, 20 and 10 give way to 5, of which
    // nine fit. With 3 s held it runs down to 1.
    std::optional<double> shorter;
    for (double candidate : {30.0, 20.0, 10.0, 5.0, 2.0, 1.0})
        if (candidate < intervalSeconds && heldSeconds >= candidate && (!shorter || heldSeconds < 5.0 * *shorter))
            shorter = candidate;
    if (!shorter)
        return say(Text::clickNoWholeInterval, {{"interval", numberText(intervalSeconds)}});
    return say(Text::clickNoWholeIntervalShorter, static_cast<unsigned long long>(heldSeconds / *shorter),
               {{"interval", numberText(intervalSeconds)},
                {"seconds", numberText(heldSeconds, 1)},
                {"shorter", numberText(*shorter)}});
}

} // namespace

ClickCounts finishClickCounts(const ClickDetector& detector, double recordingSeconds, double loadingEndedSeconds,
                              std::vector<std::string> notes, DeadTimeSetting deadTime)
{
    const double intervalSeconds = static_cast<double>(detector.intervalSamples()) / detector.sampleRate();
    ClickCounts counts;
    counts.intervalSeconds = intervalSeconds;
    counts.loadingEndedSeconds = loadingEndedSeconds;
    counts.recordingSeconds = recordingSeconds;
    counts.intervals = countSeriesOf(detector);
    // No interval at all means the recording is too short; intervals that are all gaps are a
    // different refusal, made below.
    if (detector.intervals().empty())
        throw std::invalid_argument(noWholeInterval(intervalSeconds, recordingSeconds - loadingEndedSeconds));
    std::size_t silent = 0, noisy = 0;
    for (const ClickInterval& interval : detector.intervals()) {
        // Silence is tested first, so an interval counts as silent or noisy, not both.
        silent += interval.silent() ? 1 : 0;
        noisy += !interval.silent() && interval.tooNoisy() ? 1 : 0;
    }
    if (counts.intervals.empty())
        throw std::invalid_argument(say(noisy > 0 ? Text::clickTooNoisy : Text::clickNoSound));
    double live = 0.0, total = 0.0;
    for (const ClickInterval& interval : detector.intervals()) {
        if (interval.gap())
            continue;
        counts.clicksCounted += interval.clicks;
        live += static_cast<double>(interval.liveSamples);
        total += static_cast<double>(interval.samples);
    }
    counts.clicksHeard = detector.clicksHeard();
    // The refusal above guarantees that at least one interval went into total; without it this
    // could be 0 / 0.
    counts.deadShare = 1.0 - live / total;
    // The rate is over live time: 500 clicks in a 60 s interval with 50 s live give 600 per
    // minute. With no live time it is 0 instead of a division by zero.
    counts.countsPerMinute =
        live > 0.0 ? static_cast<double>(counts.clicksCounted) / (live / detector.sampleRate() / 60.0) : 0.0;
    counts.notes = std::move(notes);
    if (silent > 0)
        counts.notes.push_back(say(Text::clickSilentIntervals, silent));
    if (noisy > 0)
        counts.notes.push_back(say(Text::clickNoisyIntervals, noisy));
    counts.notes.push_back(say(Text::clickCounted, counts.intervals.size(),
                               {{"clicks", std::to_string(counts.clicksCounted)},
                                {"interval", numberText(intervalSeconds)},
                                {"share", numberText(counts.deadShare * 100.0, 2)}}));
    const double rest = recordingSeconds - loadingEndedSeconds -
                        static_cast<double>(counts.intervals.size()) * intervalSeconds;
    if (rest >= 0.05)
        counts.notes.push_back(say(Text::clickRestNotCounted, {{"seconds", numberText(rest, 1)}}));
    if (const std::string low = lowLiveShareNote(counts.intervals); !low.empty())
        counts.notes.push_back(low);
    if (const std::string warning = clickLossWarning(counts.deadShare, counts.countsPerMinute, deadTime);
        !warning.empty())
        counts.notes.push_back(warning);
    return counts;
}

// The length comes as its own argument and no samples are read from `format`, so it need not hold
// the sound.
std::string soundDescription(const std::string& container, const SoundTrack& format, double seconds)
{
    return say(Text::soundDescription, static_cast<unsigned long long>(format.channels),
               {{"container", container},
                {"encoding", format.encoding},
                {"rate", numberText(format.sampleRate)},
                {"minutes", numberText(seconds / 60.0, 1)}});
}

std::string lowLiveShareNote(std::size_t low, double least)
{
    if (low == 0)
        return {};
    return say(Text::clickLowLiveShare, low,
               {{"share", numberText(lowLiveShare * 100.0, 0)}, {"least", numberText(least * 100.0, 1)}});
}

std::string lowLiveShareNote(const CountSeries& intervals)
{
    std::size_t low = 0;
    // Starts at the full share, so any low interval lowers it. Shares of 0.25 and 0.1 give two
    // intervals and a least of 0.1; exactly 0.3 is not low.
    double least = 1.0;
    for (const CountInterval& interval : intervals)
        if (interval.liveShare < lowLiveShare) {
            ++low;
            least = std::min(least, interval.liveShare);
        }
    return lowLiveShareNote(low, least);
}

std::string clickLossWarning(double deadShare, double countsPerMinute, DeadTimeSetting deadTime)
{
    const double perSecond = countsPerMinute / 60.0;
    // The share lost is taken as rate times dead time: 6000 per minute is 100 per second, so 1 %
    // to 3 %.
    const double tubeLow = perSecond * 100e-6, tubeHigh = perSecond * 300e-6;
    // Both losses must be below 5 % for silence; the tube's upper figure reaches that at 10000
    // counts per minute.
    if (deadShare < 0.05 && tubeHigh < 0.05)
        return {};
    return say(deadTime == DeadTimeSetting::option ? Text::clickLossOption : Text::clickLoss, {{"deaf", numberText(deadShare * 100.0, 1)},
                                 {"rate", numberText(countsPerMinute, 0)},
                                 {"low", numberText(tubeLow * 100.0, 1)},
                                 {"high", numberText(tubeHigh * 100.0, 1)}});
}

std::string clickCountsCsv(const ClickCounts& counts, const std::string& soundName)
{
    std::string out = "# " + std::string(clickCountsMark) + "\n";
    out += "# sound: " + visibleText(soundName) + "\n";
    out += "# interval_seconds: " + shortestText(counts.intervalSeconds) + "\n";
    out += "# loading_ended_seconds_into_recording: " + shortestText(counts.loadingEndedSeconds) + "\n";
    out += "# clicks_counted: " + std::to_string(counts.clicksCounted) + "\n";
    out += "start_minutes,end_minutes,counts,live_seconds\n";
    for (const CountInterval& interval : counts.intervals) {
        // The live share is written as seconds: 0.9 of a one-minute interval is 54. Gaps have no
        // row, so a start can lie after the end before it.
        out += shortestText(interval.startMinutes) + ',' + shortestText(interval.endMinutes) + ',' +
               shortestText(interval.counts) + ',' + shortestText(interval.liveShare * interval.minutes() * 60.0) + '\n';
    }
    return out;
}

} // namespace velkora::audio
