/*
 * Runs the encoder on an input and turns the text it prints into a TMediaInfo. GetMediaInfo
 * collects the printed lines and hands them to ParseMediaReport, which sorts them by the labels
 * they contain and passes duration and video lines to their own parsers. Those write straight into
 * the shared TMediaInfo, so a later line can override what an earlier one set. The frame estimate
 * comes last because it needs both the duration and the rate.
 */
#include "engine/mediaprobe.h"

#include "engine/consolerunner.h"
#include "engine/numbercheck.h"
#include "util/sizetext.h"

#include <QFileInfo>

#include <climits>
#include <cmath>

namespace {

// Nearest whole number, halves to the even neighbour.
int roundHalfEven(double value)
{
    // nearbyint follows the current rounding mode, by default to nearest even: 2.5 gives 2 and 3.5
    // gives 4. The comparisons below are negated so that NaN, which fails every ordered
    // comparison, leaves at the first one with INT_MIN and does not reach the cast, which is
    // undefined for values outside int.
    const double rounded = std::nearbyint(value);
    if (!(rounded > double(INT_MIN)))
        return INT_MIN;
    if (!(rounded < double(INT_MAX)))
        return INT_MAX;
    return int(rounded);
}

// Takes the text by value, so swapping the decimal comma changes a copy and not the caller's
// string.
bool toReal(QString text, double &value)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    return IsFloatStr(text, QLatin1Char('.'), value);
}

// Splits at the commas that are not inside parentheses or brackets:
// "yuv420p(tv, bt709, progressive)" is one part.
QStringList splitTopLevel(const QString &text)
{
    QStringList parts;
    // A closing bracket without an opening one is ignored, so the depth never goes negative and
    // later commas still split. After an unclosed opening bracket the rest stays one part.
    int depth = 0;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0)
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    // The text after the last comma is added even when empty, so the list has at least one part
    // and first() is valid on it.
    parts << text.mid(start);
    return parts;
}

// The number in a part such as "25 fps" or "29.97 tbr".
bool rateBefore(const QStringList &parts, const QString &unit, double &value)
{
    const QString suffix = QLatin1Char(' ') + unit;
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        if (!trimmed.endsWith(suffix))
            continue;
        // Keeps the last word before the unit. If that word is not a number, the search goes on
        // with the next part.
        const QString number = trimmed.left(trimmed.size() - suffix.size()).trimmed().section(QLatin1Char(' '), -1);
        if (toReal(number, value))
            return true;
    }
    return false;
}

// "Duration: 00:01:30.50, start: 1.400000, bitrate: ..." gives DurationExact 90.5, StartSec 1 and
// Duration 89, from 90.5 - 1.4 = 89.1. Duration is first set without the start, so it is usable
// when the start is absent or unreadable.
void parseDurationLine(const QString &line, TMediaInfo &info)
{
    const QString afterLabel = line.mid(line.indexOf(QLatin1String("Duration:")) + 9);
    const int comma = afterLabel.indexOf(QLatin1Char(','));
    if (comma < 0)
        return;
    info.DurationText = afterLabel.left(comma).trimmed().left(MediaShortTextMax);
    // A text without colons, such as "N/A", gives 0 here and so a Duration of 0.
    info.DurationExact = DurationToSec(info.DurationText);
    info.Duration = roundHalfEven(qMax(0.0, info.DurationExact));

    const QString rest = afterLabel.mid(comma + 1);
    const int startLabel = rest.indexOf(QLatin1String("start:"));
    if (startLabel < 0)
        return;
    const QString startText = rest.mid(startLabel + 6).trimmed();
    const int startComma = startText.indexOf(QLatin1Char(','));
    if (startComma < 0)
        return;
    double start = 0;
    if (!toReal(startText.left(startComma), start))
        return;
    info.StartSec = roundHalfEven(start);
    info.Duration = roundHalfEven(qMax(0.0, info.DurationExact - start));
}

// The fps figure is preferred and tbr stands in when there is none. With neither, Fps keeps its
// former value although VideoCodec has already been replaced.
void parseVideoLine(const QString &line, TMediaInfo &info)
{
    const QString text = line.mid(line.indexOf(QLatin1String("Video:")) + 6).trimmed();
    const QStringList parts = splitTopLevel(text);
    if (parts.size() < 2)
        return;
    info.VideoCodec = parts.first().trimmed().left(MediaShortTextMax);
    double fps = 0;
    if (rateBefore(parts, QStringLiteral("fps"), fps) || rateBefore(parts, QStringLiteral("tbr"), fps))
        info.Fps = fps;
}

} // namespace

// "01:02:03,5" gives 3600 + 120 + 3.5 = 3723.5. A part that is not a number counts as 0 without
// spoiling the others.
double DurationToSec(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.remove(QLatin1Char(' '));
    const int first = t.indexOf(QLatin1Char(':'));
    if (first < 0)
        return 0;
    int hours = 0;
    if (!IsIntStr(t.left(first), hours))
        hours = 0;
    const QString rest = t.mid(first + 1);
    const int second = rest.indexOf(QLatin1Char(':'));
    if (second < 0)
        return hours * 3600.0;
    int minutes = 0;
    if (!IsIntStr(rest.left(second), minutes))
        minutes = 0;
    double seconds = 0;
    if (!IsFloatStr(rest.mid(second + 1), QLatin1Char('.'), seconds))
        seconds = 0;
    return hours * 3600.0 + minutes * 60.0 + seconds;
}

// The counts by kind are added to what `info` already holds and AudioTracks is appended to, so
// each report needs a fresh `info`.
void ParseMediaReport(const QStringList &lines, TMediaInfo &info)
{
    int streamCount = 0;
    // A run that also writes has "Stream mapping:" and "Output #n" sections after the input's;
    // their stream lines describe the output, not the probed file.
    bool inOutputSection = false;
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Input #")))
            inOutputSection = false;
        else if (line.startsWith(QLatin1String("Output #")) || line.startsWith(QLatin1String("Stream mapping:")))
            inOutputSection = true;

        if (line.contains(QLatin1String("Duration:")))
            parseDurationLine(line, info);
        if (inOutputSection || !line.contains(QLatin1String("Stream #")))
            continue;
        if (streamCount < MediaStreamsMax) {
            TStreamInfo &stream = info.Streams[size_t(streamCount)];
            stream.Used = true;
            stream.Text = line.trimmed().left(MediaStreamTextMax);
        }
        ++streamCount;
        if (line.contains(QLatin1String("Video:"))) {
            // Cover art is one still picture: its codec and rate say nothing about the film.
            if (line.contains(QLatin1String("(attached pic)"))) {
                ++info.AttachedPictures;
            } else {
                ++info.VideoStreams;
                parseVideoLine(line, info);
            }
        } else if (line.contains(QLatin1String("Audio:"))) {
            ++info.AudioStreams;
            // This list has its own limit: an audio track whose line came after the stored streams
            // were full is still listed.
            if (info.AudioTracks.size() < MediaStreamsMax)
                info.AudioTracks << line.trimmed().left(MediaStreamTextMax);
        }
    }
    info.StreamCount = streamCount;
    // Uses the whole seconds of Duration, not DurationExact: 89 seconds at 25 fps give 2225
    // frames.
    info.EstFrames = roundHalfEven(info.Duration * info.Fps);
}

TMediaInfo GetMediaInfo(const QString &file, const QString &ffmpegPath, const std::function<void()> &idle,
                        const std::function<bool()> &stopRequested)
{
    TMediaInfo info;
    info.FileName = file;
    info.FileSize = FileSizeOf(file);
    const QFileInfo input(file);
    if (file.isEmpty() || !input.exists() || ffmpegPath.isEmpty() || !QFileInfo::exists(ffmpegPath))
        return info;

    // An absolute path always starts with "/", so a name like "pipe:0" or "concat:a|b" stays a file.
    // The encoder writes no progress reports here, so every line is a line of the report.
    QStringList report;
    // Lines past the limit are dropped one by one; the run itself goes on.
    const auto keep = [&report](qint64, const QString &line) {
        if (report.size() < MediaReportLinesMax)
            report.append(line);
    };
    // Given an input and no output, FFmpeg prints its report and ends with an error, so the
    // outcome of the run says nothing about the probe.
    RunConsoleApp(ffmpegPath, {QStringLiteral("-i"), input.absoluteFilePath()}, nullptr, keep, idle, stopRequested);
    ParseMediaReport(report, info);
    return info;
}
