#pragma once

#include "engine/consolerunner.h"

#include <QString>
#include <QStringList>

#include <functional>

// Turns console bytes into the entries of a capture list exactly as RunConsoleApp does: CR
// completes a line, a line after an LF is appended and one after a lone CR replaces the last
// entry, an LF not after a CR ends the line as CR LF would, and a line reaching ConsoleLineMax
// bytes is delivered as a new entry. onLine runs after each delivered line.
class ConsoleLines
{
public:
    ConsoleLines(QStringList &output, std::function<void()> onLine = {})
        : m_output(output)
        , m_onLine(std::move(onLine))
    {
    }

    void feed(const char *data, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == '\n') {
                if (!m_afterCr)
                    flush();
                m_newLine = true;
                m_afterCr = false;
            } else if (c == '\r') {
                flush();
                m_afterCr = true;
            } else {
                m_afterCr = false;
                m_line += c;
                if (m_line.size() == ConsoleLineMax) {
                    m_newLine = true;
                    flush();
                }
            }
        }
    }

    // The pending text, delivered once more when the child's output ends.
    void finish() { flush(); }

private:
    void flush()
    {
        const QString text = QString::fromUtf8(m_line);
        if (m_newLine || m_output.isEmpty())
            m_output.append(text);
        else
            m_output.last() = text;
        m_newLine = false;
        m_line.clear();
        if (m_onLine)
            m_onLine();
    }

    QStringList &m_output;
    std::function<void()> m_onLine;
    QByteArray m_line;
    bool m_newLine = true;
    bool m_afterCr = false;
};
