/*
 * Decides whether typed text is a whole number or a decimal number by walking it one character at
 * a time. The integer check builds the value itself and tests the range at each digit. The decimal
 * check copies the accepted characters into a plain byte string, with the caller's separator
 * turned into a point, and leaves the conversion to Qt. The overloads without a value argument
 * call the others and discard the result.
 */
#include "ffmpeg/numbercheck.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace {

// QChar::isDigit() would also accept digits of other scripts, for which subtracting '0' gives a
// wrong value.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

qsizetype skipBlanks(const QString &text, qsizetype i)
{
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return i;
}

} // namespace

QChar systemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.isEmpty() ? QLatin1Char('.') : point.at(0);
}

bool IsIntStr(const QString &text)
{
    int ignored = 0;
    return IsIntStr(text, ignored);
}

bool IsIntStr(const QString &text, int &value)
{
    qsizetype i = skipBlanks(text, 0);
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return false;
    // Accumulate as a negative number so that -2147483648 fits.
    const qint64 limit = negative ? qint64(std::numeric_limits<int>::max()) + 1
                                  : qint64(std::numeric_limits<int>::max());
    // The sum stays positive and the sign is applied at the end: "-2147483648" reaches 2147483648,
    // exactly the negative limit, while the same digits unsigned exceed 2147483647 and are
    // refused.
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isAsciiDigit(c))
            return false;
        magnitude = magnitude * 10 + (c.unicode() - '0');
        // Tested after each digit, so the 64-bit sum cannot overflow however long the text is.
        if (magnitude > limit)
            return false;
    }
    value = int(negative ? -magnitude : magnitude);
    return true;
}

bool IsFloatStr(const QString &text, QChar decimalSeparator)
{
    double ignored = 0;
    return IsFloatStr(text, decimalSeparator, ignored);
}

bool IsFloatStr(const QString &text, QChar decimalSeparator, double &value)
{
    // Rebuilt in C-locale form so that the conversion itself cannot depend on the locale.
    QByteArray normalized;
    qsizetype i = skipBlanks(text, 0);
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        normalized.append(char(text.at(i++).unicode()));

    int mantissaDigits = 0;
    bool separatorSeen = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (isAsciiDigit(c)) {
            ++mantissaDigits;
            normalized.append(char(c.unicode()));
        } else if (c == decimalSeparator && !separatorSeen) {
            // A second separator ends the loop instead, and the check for leftover text then
            // refuses it.
            separatorSeen = true;
            normalized.append('.');
        } else {
            break;
        }
    }
    // Digits on either side of the separator count, so "5." and ".5" get past this test but "."
    // alone does not.
    if (mantissaDigits == 0)
        return false;

    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        normalized.append('e');
        ++i;
        if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
            normalized.append(char(text.at(i++).unicode()));
        int exponentDigits = 0;
        for (; i < text.size() && isAsciiDigit(text.at(i)); ++i) {
            ++exponentDigits;
            normalized.append(char(text.at(i).unicode()));
        }
        if (exponentDigits == 0)
            return false;
    }

    if (skipBlanks(text, i) != text.size())
        return false;

    bool ok = false;
    // With a comma as separator, "-1,5E3 " arrives here as "-1.5e3" and gives -1500.
    const double result = QByteArray(normalized).toDouble(&ok);
    if (!ok || !std::isfinite(result))
        return false;
    // Written only after every check has passed, so refused text leaves the caller's variable as
    // it was.
    value = result;
    return true;
}
