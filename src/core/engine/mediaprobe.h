#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>

// One stream line of the encoder's report about an input.
struct TStreamInfo
{
    bool Used = false;
    QString Text; // at most MediaStreamTextMax characters
};

inline constexpr int MediaStreamsMax = 20;
inline constexpr int MediaStreamTextMax = 200;
inline constexpr int MediaShortTextMax = 20;

// What the encoder reports about a media file. Plain value, copied freely.
struct TMediaInfo
{
    QString FileName;         // the path as passed
    quint64 FileSize = 0;     // bytes; 0 when the file cannot be read
    int Duration = 0;         // whole seconds of material: duration minus start, never below 0
    double DurationExact = 0; // reported duration in seconds, start not subtracted
    QString DurationText;     // the duration as reported (h:mm:ss.xx), at most 20 characters
    int StartSec = 0;         // reported start, rounded
    double Fps = 0;           // frame rate of the last video stream
    QString VideoCodec;       // codec part of the last video stream, at most 20 characters
    int EstFrames = 0;        // Duration × Fps, rounded
    std::array<TStreamInfo, MediaStreamsMax> Streams; // the stream lines of the input, in order

    // Counted over all stream lines of the input, also beyond the stored ones.
    int StreamCount = 0;
    int VideoStreams = 0;     // moving pictures; attached pictures (cover art) not counted
    int AttachedPictures = 0;
    int AudioStreams = 0;
    // The stream line of each audio track, in order (at most MediaStreamsMax).
    QStringList AudioTracks;

    // The report named the input's streams; without that nothing is known about them.
    bool streamsKnown() const { return StreamCount > 0; }
};

// Seconds of a "hours:minutes:seconds" text ("." or "," as decimal mark, blanks ignored).
// Without ":" the result is 0; with one ":" only the hours count.
double DurationToSec(const QString &text);

// Fills the report-derived fields of `info` from the encoder's output lines (a later line
// overrides an earlier one). Kept apart from running the encoder so captured reports can be
// checked as they are.
void ParseMediaReport(const QStringList &lines, TMediaInfo &info);

// Lines of the encoder's report that are looked at; a report is a few dozen.
inline constexpr int MediaReportLinesMax = 1000;

// Probes `file` by running the encoder at `ffmpegPath` with only an input. When the file or the
// encoder does not exist, only FileName and FileSize are filled. A failure to start the encoder
// raises ProcessStartError. `idle` and `stopRequested` are passed to RunConsoleApp: a probe
// stopped that way reports what the encoder wrote until then.
TMediaInfo GetMediaInfo(const QString &file, const QString &ffmpegPath, const std::function<void()> &idle = {},
                        const std::function<bool()> &stopRequested = {});
