#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The shared thumbnail cache of the desktop, as file managers keep it: "normal" pictures (at
// most 128x128) in $XDG_CACHE_HOME/thumbnails/normal (~/.cache when unset), each named by the
// MD5 of its file's URI and tagged with that URI and the file's modification time. A picture
// whose tags do not match the file is stale and is made again. Only the one file a picture
// belongs to is ever written there; nothing else in the folder is touched.
namespace ThumbnailStore {

inline constexpr int PictureSize = 128;

QString folder();
// The file's URI as the desktop's own libraries spell it, on which the picture's name and tag
// depend: "file:///home/u/a%20b%5B1%5D.mp4" for "/home/u/a b[1].mp4". Every byte of the name
// outside A-Z a-z 0-9 - . _ ~ ! $ & ' ( ) * + , = : / @ is written as %XX (upper-case hex).
QByteArray uriOf(const QString &absolutePath);
// Where the picture of the file is kept, fresh or not.
QString picturePath(const QString &absolutePath);
// The file's modification time in whole seconds since the epoch; -1 when it cannot be read.
qint64 modifiedSeconds(const QString &absolutePath);

// The kept picture's path when it is there and its tags match the file as it is now; else empty.
QString freshPicture(const QString &absolutePath);
// When the picture at `picturePath` was written, in nanoseconds since the epoch (the name itself,
// not what a link there points to); -1 when there is nothing.
qint64 writtenAt(const QString &picturePath);
// The bytes of the picture at `picturePath` when it is a regular file of a picture's size; else
// empty. Every read of the cache goes through here: the name is never followed as a link, and a
// pipe or a device put there is neither waited on nor read.
QByteArray readPicture(const QString &picturePath);

// Keeps `png` (a PNG file of at most 128x128 without tags) as the picture of the file, tagged
// for it: written under a temporary name in the folder (mode 0600) and renamed over the old
// picture. Missing folders are made with mode 0700. Returns the picture's path; empty, with
// `error` set, when it cannot be written.
QString store(const QByteArray &png, const QString &absolutePath, QString *error = nullptr);

} // namespace ThumbnailStore
