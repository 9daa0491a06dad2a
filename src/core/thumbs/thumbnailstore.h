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
// "file:///home/u/a%20b.mp4" for "/home/u/a b.mp4".
QByteArray uriOf(const QString &absolutePath);
// Where the picture of the file is kept, fresh or not.
QString picturePath(const QString &absolutePath);
// The file's modification time in whole seconds since the epoch; -1 when it cannot be read.
qint64 modifiedSeconds(const QString &absolutePath);

// The kept picture's path when it is there and its tags match the file as it is now; else empty.
QString freshPicture(const QString &absolutePath);

// Keeps `png` (a PNG file of at most 128x128 without tags) as the picture of the file, tagged
// for it: written under a temporary name in the folder (mode 0600) and renamed over the old
// picture. Missing folders are made with mode 0700. Returns the picture's path; empty, with
// `error` set, when it cannot be written.
QString store(const QByteArray &png, const QString &absolutePath, QString *error = nullptr);

} // namespace ThumbnailStore
