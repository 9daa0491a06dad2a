#pragma once

#include <QChar>
#include <QString>

// 1-based position of the last occurrence of c in text; 0 when it does not occur.
int LastCharPos(const QString &text, QChar c);

// text without the blanks (U+0020) and control characters (U+0000..U+001F, U+007F..U+009F) at
// its ends; other Unicode spaces are kept.
QString Trim(const QString &text);

// text preceded by as many copies of fill as it takes to reach length; longer texts unchanged.
QString PadLeft(const QString &text, int length, QChar fill);
