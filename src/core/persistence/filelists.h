#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What a file list keeps of one row: its folder and file name.
struct FileListItem
{
    QString Directory;
    QString FileName;
};

// A file list above this size is refused unread.
inline constexpr qint64 MaxFileListSize = 16 * 1024 * 1024;

// Reads a .lst file (lines end in CR LF, LF or CR) and returns, in order, the path of each line
// ready for AddToList: the folder part without a trailing "/" or "/.", a "/", the file name.
// A line that does not start with "/" is taken relative to the folder of the list file. Lines that
// are empty or hold only white space are skipped; other blanks are part of the path. Each line is
// decoded with decodeFileName, so a name that is not valid UTF-8 stays recognisable.
// On failure returns false and sets error: "Cannot open file "<path>". <reason>" when it cannot be
// opened, and a message naming the file when it is not a regular file or larger than MaxFileListSize;
// the path is shown with readableFileName.
bool LoadFileList(const QString &path, QStringList &paths, QString *error = nullptr);

// The paths of a .lst file's content, as LoadFileList returns them; relative lines are taken
// from `folder` (the list file's own) when one is given.
QStringList ParseFileList(const QByteArray &bytes, const QString &folder = QString());

// Writes one line per row (checked or not): Directory, "/", FileName, each line ending in CR LF,
// replacing the file. On failure returns false and sets error to
// "Cannot create file "<path>". <reason>"; an existing file is then left as it was.
bool SaveFileList(const QString &path, const QList<FileListItem> &rows, QString *error = nullptr);
