#include "util/strings.h"

int LastCharPos(const QString &text, QChar c)
{
    return int(text.lastIndexOf(c)) + 1;
}

QString Trim(const QString &text)
{
    const auto blank = [](QChar c) { return c == u' ' || c.category() == QChar::Other_Control; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    while (end > begin && blank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

QString PadLeft(const QString &text, int length, QChar fill)
{
    if (text.size() >= length)
        return text;
    return QString(length - text.size(), fill) + text;
}
