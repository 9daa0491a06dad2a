#pragma once

#include <QChar>
#include <QString>

// 1-based position of the last occurrence of c in text; 0 when it does not occur.
int LastCharPos(const QString &text, QChar c);

// text preceded by as many copies of fill as it takes to reach length; longer texts unchanged.
QString PadLeft(const QString &text, int length, QChar fill);
