#pragma once

#include <QString>

struct TMediaInfo;

// What the list shows of a file's content, read in the background after the row was added.
struct RowDetails
{
    enum class State {
        Unknown,  // not read yet
        Known,    // read; the picture may still be coming
        Unreadable, // the file could not be read or decoded; Failure says why
    };

    State Kind = State::Unknown;
    double Duration = 0; // seconds; 0 when the file does not say
    int Width = 0;       // the picture as shown: square pixels, rotation applied; 0 for sound only
    int Height = 0;
    double Fps = 0;
    int AudioTracks = 0;
    QString Failure;     // why the file is unreadable, or why it has no picture
    QString PicturePath; // the kept picture (a PNG file); empty while there is none
    // When the kept picture was written (ns since the epoch): a picture made again under the
    // same name is another picture to show.
    qint64 PictureWritten = 0;

    bool known() const { return Kind == State::Known; }
    bool soundOnly() const { return known() && Width <= 0; }

    // Duration as "4:12" or "1:04:12"; empty while unknown.
    QString durationText() const;
    // "1920x1080, 29.97 fps", "sound only", "cannot be read"; empty while unknown.
    QString pictureText() const;
    // The number of sound tracks; empty while unknown.
    QString audioText() const;

    // The details of a probed file (no picture yet): unreadable when no stream could be read.
    static RowDetails fromMediaInfo(const TMediaInfo &info);

    bool operator==(const RowDetails &) const = default;
};
