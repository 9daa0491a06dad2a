#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Turns a child's console bytes into lines as a console shows them. CR completes a line; a line
// that follows an LF is appended to the capture list as a new entry, one that does not (a
// progress report ended by a lone CR) replaces the last entry. An LF not preceded by CR ends the
// line as CR LF would. A line reaching ConsoleLineMax bytes is delivered as a new entry. Each
// completed line is decoded as UTF-8, stored in the list (when there is one) and then passed to
// the callback.
class ConsoleLines
{
public:
    using LineEvent = std::function<void(const QString &line)>;

    explicit ConsoleLines(QStringList *output, LineEvent onLine = {});

    void feed(const char *data, qsizetype size);
    // Delivers the pending text (possibly empty) once more, as when the child's output ends.
    void finish() { flush(); }

private:
    void flush();

    QStringList *m_output;
    LineEvent m_onLine;
    QByteArray m_line;
    bool m_newLine = true;
    bool m_afterCr = false;
};
