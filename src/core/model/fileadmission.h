#pragma once

#include <QString>

// Why a file named in a file list, on a command line, in a drop or in the Add files dialog does not
// become a row. The window and the command-line program skip such a file with a message and go on
// with the others.
enum class FileRefusal { None, UndecodableName, Missing, Folder, Unsupported };

// Checks, in this order: a name that is not valid UTF-8 (see decodeFileName), a path where nothing
// exists, a folder, a type FileListModel::IsSupportedFile refuses.
FileRefusal checkFileForList(const QString &path);

// "no such file: <path>" and the like, in the current language, the path shown with readableFileName.
QString fileRefusalText(FileRefusal why, const QString &path);
