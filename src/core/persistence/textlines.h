#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files written by the program are UTF-8. Older files may be 8-bit text in another code
// page; such bytes are taken as Latin-1 so that they survive a read and write unchanged in meaning.
QString decodeText(const QByteArray &bytes);

// Splits at CR LF, LF or CR. A line break at the very end does not start another line,
// so "" gives no lines and "a\r\n" gives one.
QStringList splitLines(const QString &text);

// The line end the text uses first (CR LF, LF or CR), or CR LF when it has none.
QString detectLineEnd(const QString &text);
