/*
 * Splits a child's output into lines. feed() takes chunks cut anywhere, even between CR and LF,
 * because the unfinished text and both flags are members; flush() decodes a finished line and
 * passes it to the list, then to the callback.
 */
#include "process/consolelines.h"

#include "process/consolerunner.h"

ConsoleLines::ConsoleLines(QStringList *output, LineEvent onLine)
    : m_output(output)
    , m_onLine(std::move(onLine))
{
    m_line.reserve(ConsoleLineMax);
}

void ConsoleLines::feed(const char *data, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\n') {
            // FFmpeg ends ordinary lines with a bare LF here; a terminal shows that as CR LF.
            if (!m_afterCr)
                flush();
            // Set after flush(), which clears the flag: an LF decides about the line that follows
            // it, not the one it ended.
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

void ConsoleLines::flush()
{
    const QString text = QString::fromUtf8(m_line);
    if (m_output) {
        if (m_newLine || m_output->isEmpty())
            m_output->append(text);
        else
            m_output->last() = text;
    }
    m_newLine = false;
    m_line.clear();
    if (m_onLine)
        m_onLine(text);
}
