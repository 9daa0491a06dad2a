#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <array>
#include <functional>

// One stream line as the encoder's report about an input words it.
struct TStreamInfo
{
    bool Used = false;
    QString Text; // at most MediaStreamTextMax characters
};

inline constexpr int MediaStreamsMax = 20;
inline constexpr int MediaStreamTextMax = 200;
inline constexpr int MediaShortTextMax = 20;

// How the lines of a picture were taken, as its stream declares it.
enum class FieldOrder {
    Unknown,     // the stream does not say (many codecs never do)
    Progressive, // whole frames
    Interlaced,  // two fields a frame, either one first
};

enum class StreamKind { Video, Audio, Subtitle, Other };

// One stream in numbers, for the descriptions a person reads; 0 or empty where the file does not say.
struct TStreamDescription
{
    StreamKind Kind = StreamKind::Other;
    QString CodecName;     // the library's short name: "h264", "aac", "subrip"
    QString CodecLongName; // "H.264 / AVC / MPEG-4 AVC / MPEG-4 part 10"
    bool AttachedPicture = false; // cover art rather than a film
    // Pictures:
    int Width = 0;
    int Height = 0;
    int AspectNum = 0; // the shape shown, square pixels applied: 16 and 9
    int AspectDen = 0;
    double Fps = 0;
    int Rotation = 0;   // degrees a player turns the picture counter-clockwise: 0, 90, 180 or 270
    int BitDepth = 0;   // bits a component
    QString Chroma;     // "4:2:0", "4:2:2", "4:4:4", "4:0:0" (grey), "RGB"
    // Sound:
    int Channels = 0;
    QString ChannelLayout; // the library's name of a usual layout: "mono", "stereo", "5.1"; else empty
    int SampleRate = 0;    // Hz
    // Any stream:
    qint64 BitRate = 0;    // bits a second
    QString Language;      // the tag as written, mostly ISO 639-2: "eng"; "und" and absent are empty

    bool operator==(const TStreamDescription &) const = default;
};

// What a media file holds, in the terms of the encoder's report. Plain value, copied freely.
struct TMediaInfo
{
    QString FileName;         // the path as passed
    quint64 FileSize = 0;     // bytes; 0 when the file cannot be read
    int Duration = 0;         // whole seconds of material: duration minus start, never below 0
    double DurationExact = 0; // the container's duration in seconds, start not subtracted; 0 when unknown
    QString DurationText;     // the duration as reported (hh:mm:ss.xx, "N/A" when unknown), at most 20 characters
    int StartSec = 0;         // the first timestamp, rounded
    double Fps = 0;           // frame rate of the last video stream
    QString VideoCodec;       // codec part of the last video stream, at most 20 characters
    int EstFrames = 0;        // Duration × Fps, rounded
    std::array<TStreamInfo, MediaStreamsMax> Streams; // the stream lines of the input, in order
    // The same streams in numbers, in order (at most MediaStreamsMax).
    QList<TStreamDescription> StreamDescriptions;

    // Counted over all stream lines of the input, also beyond the stored ones.
    int StreamCount = 0;      // all streams, subtitles and data included
    int VideoStreams = 0;     // moving pictures; attached pictures (cover art) not counted
    int AttachedPictures = 0;
    int AudioStreams = 0;
    // The stream line of each audio track, in order (at most MediaStreamsMax).
    QStringList AudioTracks;

    // Of the first moving picture (the one "-map 0:V:0" takes):
    FieldOrder PictureFields = FieldOrder::Unknown;
    double PictureDuration = 0; // seconds; 0 when unknown
    // The only picture is one still image: a photo under a film's name, or a film of one frame.
    bool StillPicture = false;
    // The length of each audio track in seconds, in the order of AudioTracks; 0 when unknown.
    QList<double> AudioDurations;
    // The container's title tag; empty when it has none.
    QString Title;

    // The input's streams could be read; without that nothing is known about them.
    bool streamsKnown() const { return StreamCount > 0; }
};

// How long one probe may take. Reading what a player needs of a local file takes well under a
// second; a probe that has not ended by then (a named pipe without writer, a stalled mount) gives up.
inline constexpr int MediaProbeTimeLimitMs = 20000;

// Says, once in a run of the program, that probes read nothing but a file's name and size because
// the system's libavformat (or a library it needs) could not be loaded. The signal comes from the
// thread of the first probe; listeners in other threads receive it through their event loop.
class MediaProbeNotice : public QObject
{
    Q_OBJECT

public:
    static MediaProbeNotice &instance();
    // The message for the user: what to install to read media files.
    static QString missingText(const QString &package);

Q_SIGNALS:
    void libraryMissing(const QString &text);

private:
    MediaProbeNotice() = default;
};

// Probes `file` in-process with the system's libavformat, loaded by the first probe: its
// container and streams are read as the encoder would read them, without starting it. When the
// file does not exist, is no media file the library can open or the library is missing (see
// MediaProbeNotice), only FileName and FileSize are filled. Only local files are
// read: a playlist may bring in other local regular files, never a network address. The
// encoder's path is not consulted (the encoder that converts may be a different build); it is
// kept so every caller passes what it has. `idle` is called about every 10 ms while the probe
// waits for data (a named pipe without writer, a slow disk); the probe gives up once
// `stopRequested` says so or after MediaProbeTimeLimitMs. Safe to call from any thread.
TMediaInfo GetMediaInfo(const QString &file, const QString &ffmpegPath, const std::function<void()> &idle = {},
                        const std::function<bool()> &stopRequested = {});
