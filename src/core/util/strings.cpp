#include "util/strings.h"

int LastCharPos(const QString &text, QChar c)
{
    return int(text.lastIndexOf(c)) + 1;
}

QString PadLeft(const QString &text, int length, QChar fill)
{
    if (text.size() >= length)
        return text;
    return QString(length - text.size(), fill) + text;
}
