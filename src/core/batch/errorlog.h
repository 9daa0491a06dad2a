#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// The log of failed encoder runs of the current batch, as the lines the errors window shows.
// It lives in memory only; save() writes it when the user asks.
class ErrorLog
{
public:
    using Clock = std::function<QDateTime()>;

    // `locale` gives the date and time formats of the entries, `now` the moment of an entry.
    explicit ErrorLog(const QLocale &locale = QLocale(), Clock now = &QDateTime::currentDateTime);

    // Starts a new batch: no entries, ErrorCount() 0.
    void ResetErrorLog();

    // Appends one entry numbered `number` (no number line when it is 0 or less). Every line
    // break of `text` (CR LF, or a lone CR or LF) starts a new line.
    void AddToErrorLog(const QString &text, qint32 number);

    // Counts one more failed run and logs it under the new count.
    void addFailure(const QString &text);

    // The "Clear log" command: the entries go, the numbering of the batch continues.
    void clear() { m_lines.clear(); }

    qint32 ErrorCount() const { return m_errorCount; }
    const QStringList &lines() const { return m_lines; }
    // All lines, each followed by CR LF.
    QString text() const;

    // Writes the lines to `fileName`, each ended by CR LF, replacing the file. On failure returns
    // false with "Cannot create file "NAME". REASON" in `error`; the log is unchanged.
    bool save(const QString &fileName, QString *error = nullptr) const;

    // The entry text for a failed run, in the interface language: "ExitCode: ", the code, CR LF, then the encoder output
    // (the output memo's text, whose lines each end with CR LF).
    static QString failureText(quint32 exitCode, const QString &memoText);

    // Caption of the errors window: "Errors", or "Errors (N)" when N is above 0.
    static QString caption(qint32 count = 0);

private:
    QLocale m_locale;
    Clock m_now;
    QStringList m_lines;
    qint32 m_errorCount = 0;
};
