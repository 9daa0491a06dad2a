#pragma once

#include "ffmpeg/outputmonitor.h"

#include <QByteArray>
#include <functional>

// Turns captured console bytes into lines the way the console runner does: CR completes a line,
// a line after an LF is a new entry and one after a lone CR replaces the last entry; an LF not
// preceded by CR ends the line as CR LF would. The monitor is updated after every line and,
// when it reports a change, afterUpdate runs.
class ConsoleFeed
{
public:
    explicit ConsoleFeed(OutputMonitor &monitor, std::function<void()> afterUpdate = {})
        : m_monitor(monitor)
        , m_after(std::move(afterUpdate))
    {
    }

    void feed(const QByteArray &bytes)
    {
        for (const char c : bytes) {
            if (c == '\n') {
                if (!m_afterCr)
                    flush();
                m_newLine = true;
            } else if (c == '\r') {
                flush();
            } else {
                m_line += c;
            }
            m_afterCr = c == '\r';
        }
    }
    // The last line, which has no line end of its own.
    void finish() { flush(); }

private:
    void flush()
    {
        QStringList &output = m_monitor.EncoderOutput();
        const QString text = QString::fromUtf8(m_line);
        if (m_newLine || output.isEmpty())
            output.append(text);
        else
            output.last() = text;
        m_newLine = false;
        m_line.clear();
        if (m_monitor.update() && m_after)
            m_after();
    }

    OutputMonitor &m_monitor;
    std::function<void()> m_after;
    QByteArray m_line;
    bool m_newLine = true;
    bool m_afterCr = false;
};
