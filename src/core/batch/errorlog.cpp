/*
 * Collects the error log of a batch as separate lines and joins them only when it is shown or
 * saved. addFailure() numbers an entry and passes it to AddToErrorLog(), which adds the time and a
 * closing rule; calling the latter directly with 0 adds a note without a heading and leaves the
 * count alone.
 */
#include "batch/errorlog.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSaveFile>

#include <utility>

ErrorLog::ErrorLog(const QLocale &locale, Clock now)
    : m_locale(locale)
    , m_now(std::move(now))
{
}

void ErrorLog::ResetErrorLog()
{
    // Numbering restarts too, so the next failure is number 1 again.
    m_errorCount = 0;
    m_lines.clear();
}

void ErrorLog::AddToErrorLog(const QString &text, qint32 number)
{
    // The two-character break comes first, so that "a\r\nb" gives two lines and not an empty one
    // between them.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    if (number > 0) {
        m_lines.append(QCoreApplication::translate("ErrorLog", "Error # %1").arg(number));
        m_lines.append(QStringLiteral("----------"));
    }
    // The time is formatted from the whole moment so that a zone in the long format is the clock's.
    const QDateTime now = m_now();
    m_lines.append(QCoreApplication::translate("ErrorLog", "Date & Time: ") + m_locale.toString(now.date(), QLocale::ShortFormat)
                   + QStringLiteral(" / ") + m_locale.toString(now, m_locale.timeFormat(QLocale::LongFormat)));
    m_lines.append(text.split(lineBreak));
    m_lines.append(QString(69, QLatin1Char('-')));
}

void ErrorLog::addFailure(const QString &text)
{
    // Raised before the entry is written, so the heading's number equals the count shown in the
    // caption.
    ++m_errorCount;
    AddToErrorLog(text, m_errorCount);
}

QString ErrorLog::text() const
{
    QString result;
    for (const QString &line : m_lines) {
        result += line;
        // The last line gets its break as well, and an empty log gives an empty text.
        result += QLatin1String("\r\n");
    }
    return result;
}

bool ErrorLog::save(const QString &fileName, QString *error) const
{
    QSaveFile file(fileName);
    // A file the user may write in a folder they may not (no temporary file there) is written in place.
    file.setDirectWriteFallback(true);
    if (file.open(QIODevice::WriteOnly)) {
        // The result of write() needs no check here, as commit() fails after a write error.
        file.write(text().toUtf8());
        if (file.commit())
            return true;
    }
    // The caller may pass null when only success or failure matters.
    if (error) {
        *error = QCoreApplication::translate("ErrorLog", "Cannot create file \"%1\". %2")
                     .arg(fileName, file.errorString());
    }
    return false;
}

QString ErrorLog::failureText(quint32 exitCode, const QString &memoText)
{
    return QCoreApplication::translate("ErrorLog", "ExitCode: %1").arg(exitCode) + QStringLiteral("\r\n") + memoText;
}

QString ErrorLog::caption(qint32 count)
{
    if (count > 0)
        return QCoreApplication::translate("ErrorLog", "Errors (%1)").arg(count);
    return QCoreApplication::translate("ErrorLog", "Errors");
}
