#pragma once

#include "ffmpeg/mediaprobe.h"

#include <QList>
#include <QString>

// One stream as a person reads it: "Audio 2" and "AAC, stereo, 48 kHz, 128 kbit/s, English".
struct ReadableStream
{
    QString heading;
    QString text;

    bool operator==(const ReadableStream &) const = default;
};

// The line of one stream in the installed language: a picture as "H.264, 1920x1080 (16:9), 29.97 fps,
// 8-bit 4:2:0", a sound as "AAC, stereo, 48 kHz, 128 kbit/s, English", subtitles as "SubRip, English".
// What the file does not say is left out.
QString readableStreamText(const TStreamDescription &stream);

// Every described stream of the file in order, headed by its kind, numbered within the kind where
// the file has more than one of it ("Audio 1", "Audio 2").
QList<ReadableStream> readableStreams(const TMediaInfo &info);

// A frame rate in the installed language: "29.97 fps", "25 fps".
QString frameRateText(double fps);

// The name of a language tag ("eng", "pl") in the installed language; the tag itself when unknown.
QString languageName(const QString &tag);
