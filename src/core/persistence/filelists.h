#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What a file list keeps of one row: its folder and file name.
struct TFileListItem
{
    QString Directory;
    QString FileName;
};

// Reads a .lst file (lines end in CR LF, LF or CR) and returns, in order, the path of each line
// ready for AddToList: the folder part without a trailing "/" or "/.", a "/", the file name.
// Blanks are kept; a blank line gives an empty path (AddToList refuses it).
// On failure returns false and sets error to "Cannot open file "<path>". <reason>".
bool LoadFileList(const QString &path, QStringList &paths, QString *error = nullptr);

// The paths of a .lst file's content, as LoadFileList returns them.
QStringList ParseFileList(const QByteArray &bytes);

// Writes one line per row (checked or not): Directory, "/", FileName, each line ending in CR LF,
// replacing the file. On failure returns false and sets error to
// "Cannot create file "<path>". <reason>"; an existing file is then left as it was.
bool SaveFileList(const QString &path, const QList<TFileListItem> &rows, QString *error = nullptr);
