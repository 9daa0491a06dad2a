/*
 * Small text helpers for positions, trimming, padding, durations and output meant for a terminal.
 * terminalSafeLines splits its text and hands each piece to terminalSafeLine, which does the
 * escaping; clockText rounds and leaves the formatting to elapsedText. None keeps state between
 * calls.
 */
#include "util/strings.h"

#include "util/filenamebytes.h"

#include <QStringList>

int LastCharPos(const QString &text, QChar c)
{
    // lastIndexOf gives -1 for no match, which becomes 0.
    return int(text.lastIndexOf(c)) + 1;
}

QString Trim(const QString &text)
{
    const auto blank = [](QChar c) { return c == u' ' || c.category() == QChar::Other_Control; };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text.at(begin)))
        ++begin;
    // Text of blanks alone has begin at the end already, so the result is empty.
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

QString terminalSafeLine(QStringView text)
{
    const QString readable = readableFileName(text);
    QString line;
    line.reserve(readable.size());
    const auto code = [](char32_t c, int digits) {
        return QString::number(uint(c), 16).toUpper().rightJustified(digits, QLatin1Char('0'));
    };
    for (qsizetype i = 0; i < readable.size(); ++i) {
        const QChar c = readable.at(i);
        const char16_t u = c.unicode();
        // Whole pairs are taken first, so the surrogate test below sees only lone halves.
        if (c.isHighSurrogate() && i + 1 < readable.size() && readable.at(i + 1).isLowSurrogate()) {
            line += c;
            line += readable.at(++i);
        } else if (u < 0x20 || (u >= 0x7F && u <= 0x9F)) {
            line += QStringLiteral("\\x") + code(u, 2);
        } else if (c.isSurrogate() || u == 0x2028 || u == 0x2029) {
            line += QStringLiteral("\\u") + code(u, 4);
        } else {
            line += c;
        }
    }
    return line;
}

QString terminalSafeLines(QStringView text)
{
    QStringList lines;
    qsizetype begin = 0;
    // Runs one past the last character so that the final line is added too; "a\n" gives "a" and an
    // empty line.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text.at(i) != u'\r' && text.at(i) != u'\n')
            continue;
        lines << terminalSafeLine(text.mid(begin, i - begin));
        if (i + 1 < text.size() && text.at(i) == u'\r' && text.at(i + 1) == u'\n')
            ++i;
        begin = i + 1;
    }
    return lines.join(QLatin1Char('\n'));
}

QString elapsedText(qint64 ms)
{
    const qint64 total = qMax<qint64>(0, ms) / 1000;
    // 3852000 ms is 3852 s: 4:12 here, then 1: before it and padding to 1:04:12.
    const QString minSec = QStringLiteral("%1:%2").arg(total / 60 % 60).arg(total % 60, 2, 10, QLatin1Char('0'));
    return total >= 3600 ? QStringLiteral("%1:").arg(total / 3600) + minSec.rightJustified(5, QLatin1Char('0'))
                         : minSec;
}

QString clockText(double seconds)
{
    // 59.6 becomes 60 and shows as 1:00.
    return elapsedText(qRound64(seconds) * 1000);
}
