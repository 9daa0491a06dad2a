/*
 * Turns what a probe found in a media file into the few facts a list row shows, and those facts
 * into text. fromMediaInfo decides whether the file counts as readable, then takes sound from the
 * file as a whole and the picture from one video stream. The text methods depend on the state it
 * set, so an unread row gives empty strings.
 */
#include "model/rowdetails.h"

#include "ffmpeg/libavloader.h"
#include "ffmpeg/mediaprobe.h"
#include "ffmpeg/streamtext.h"
#include "util/strings.h"

#include <QCoreApplication>

#include <cmath>

QString RowDetails::durationText() const
{
    return known() && Duration > 0 ? clockText(Duration) : QString();
}

QString RowDetails::pictureText() const
{
    switch (Kind) {
    case State::Unknown: return {};
    case State::Unreadable: return QCoreApplication::translate("RowDetails", "cannot be read");
    case State::Known: break;
    }
    if (soundOnly())
        return QCoreApplication::translate("RowDetails", "sound only");
    const QString size = QStringLiteral("%1x%2").arg(Width).arg(Height);
    return Fps > 0 ? QCoreApplication::translate("RowDetails", "%1, %2").arg(size, frameRateText(Fps)) : size;
}

QString RowDetails::audioText() const
{
    return known() ? QString::number(AudioTracks) : QString();
}

RowDetails RowDetails::fromMediaInfo(const TMediaInfo &info)
{
    RowDetails d;
    if (!info.streamsKnown() || (info.VideoStreams == 0 && info.AudioStreams == 0)) {
        d.Kind = State::Unreadable;
        // Without the libraries no file can be read: the reason is what to install, not the file.
        d.Failure = LoadLibAv() ? QCoreApplication::translate("RowDetails", "FFmpeg finds no picture or sound in this file.")
                                : MediaProbeNotice::missingText(LibAvPackage());
        return d;
    }
    d.Kind = State::Known;
    d.Duration = info.DurationExact > 0 ? info.DurationExact : info.Duration;
    d.AudioTracks = info.AudioStreams;
    // The first video stream that is no attached picture decides. Without one, as in a song with
    // cover art, Width stays 0 and the row counts as sound only.
    for (const TStreamDescription &stream : info.StreamDescriptions) {
        if (stream.Kind != StreamKind::Video || stream.AttachedPicture)
            continue;
        // The shape a player shows: pixels made square by widening (or heightening), then turned.
        int width = stream.Width;
        int height = stream.Height;
        // Only one side ever grows: 720x576 at 16:9 gives 1.778 * 576 = 1024, so 1024x576; 720x480
        // at 4:3 gives 640, less than 720, so the height becomes 720 / 1.333 = 540.
        if (stream.AspectNum > 0 && stream.AspectDen > 0 && height > 0) {
            const double shown = double(stream.AspectNum) / stream.AspectDen;
            if (shown * height >= width)
                width = int(std::lround(shown * height));
            else
                height = int(std::lround(width / shown));
        }
        // A quarter turn makes 1024x576 into 576x1024; a half turn keeps the sides.
        if (stream.Rotation == 90 || stream.Rotation == 270)
            std::swap(width, height);
        d.Width = width;
        d.Height = height;
        d.Fps = stream.Fps;
        break;
    }
    return d;
}
