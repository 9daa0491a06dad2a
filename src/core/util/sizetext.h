#pragma once

#include <QString>
#include <QtGlobal>

// The size text shown for files: " 5 bytes", "999 bytes", "1.50 KB", "1.00 MB", "4.00 GB".
// Always "." as the decimal mark, whatever the locale says.
QString GetFileSizeStr(quint64 bytes);

// Size of the file in bytes (whether or not it can be read); 0 when it is missing or not a regular file.
quint64 FileSizeOf(const QString &path);
