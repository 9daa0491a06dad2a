#pragma once

// FileSizeOf and GetFileSizeStr live with the size texts of the file list.
#include "util/sizetext.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// A folder text without one trailing "/" and then without a trailing "/.".
// The root "/" becomes "", so that appending "/" and a name gives a valid path.
QString RemovePathDelimiter(const QString &path);

// True when path names an existing folder (symbolic links followed).
bool DirExists(const QString &path);
// True when path names an existing entry that is not a folder (symbolic links followed).
bool FileExists(const QString &path);

// True when path names a regular file (symbolic links followed): not a folder, a FIFO or a device.
bool IsRegularFile(const QString &path);
// True when anything is at path itself: a file, a folder, or a link, even one that leads nowhere.
bool PathTaken(const QString &path);
// True when both paths lead to the same file (device and inode, links followed), however they
// are spelled; false when either does not exist.
bool SameFile(const QString &a, const QString &b);

// The one rule for what an extension is: it starts at the last "." of the file name, unless that
// is the name's first character (".profile" has none). Returns the index of that "." in path,
// or -1 when the file name has no extension.
qsizetype ExtensionDot(const QString &path);
// path with the extension of its file name replaced by extWithDot (added when it has none).
QString ChangeFileExt(const QString &path, const QString &extWithDot);
// path with text inserted between the file name's stem and its extension.
QString InsertBeforeExt(const QString &path, const QString &text);

// path itself when nothing exists there; otherwise the first free name of the form
// base + separator + number (padded with "0" to digits) + extension, numbers 1 to 100000;
// empty when all of them are taken.
QString GetUniqueFileName(const QString &path, const QString &separator, int digits);

// Called before each folder is searched; false stops the search at once.
using TSearchCallback = std::function<bool()>;

// Appends folder + "/" + name for every non-folder entry of folder matching mask (case-insensitive,
// hidden entries included), in name order.
void FindFiles(const QString &mask, const QString &folder, QStringList &list);
// pattern is a folder followed by "/*"; appends the path of every subfolder of it.
void FindDirs(const QString &pattern, QStringList &list);
// Files matching mask in startFolder and, for depth n > 0, in the folders up to n levels below it.
// Folders are searched in case-insensitive, locale-aware order of their paths.
void SearchFiles(const QString &mask, const QString &startFolder, QStringList &list,
                 const TSearchCallback &callback, int depth);
