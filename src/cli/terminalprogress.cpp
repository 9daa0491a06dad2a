#include "terminalprogress.h"

#include "batch/batchsummary.h"
#include "util/strings.h"

#include <QTextStream>

#include <clocale>
#include <cwchar>

namespace {

QString clock(double seconds)
{
    return seconds < 0 ? QStringLiteral("?") : elapsedText(qRound64(seconds) * 1000);
}

// The longest start of `line` that takes fewer than `width` columns of a terminal: a wide
// character (CJK, most emoji) takes two, a combining one none. Read in a UTF-8 locale, whatever
// the program's own locale is.
QString fitColumns(const QString &line, int width)
{
    static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
    const locale_t previous = utf8 ? uselocale(utf8) : locale_t(nullptr);
    int used = 0;
    qsizetype end = 0;
    while (end < line.size()) {
        const bool pair = line.at(end).isHighSurrogate() && end + 1 < line.size() && line.at(end + 1).isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(line.at(end), line.at(end + 1)) : line.at(end).unicode();
        const int columns = ::wcwidth(wchar_t(c));
        // An unknown character is taken for one column.
        used += columns < 0 ? 1 : columns;
        if (used >= width)
            break;
        end += pair ? 2 : 1;
    }
    if (utf8)
        uselocale(previous);
    return line.left(end);
}

// Erases the line the cursor is on.
const char *const ClearLine = "\r\x1b[2K";

} // namespace

TerminalProgress::TerminalProgress(QTextStream &out, int width)
    : m_out(out)
    , m_width(qMax(20, width))
{
}

void TerminalProgress::setFile(int fileNo, const QString &name, int percent, double speed, double elapsed,
                               double left)
{
    m_files[fileNo] = File{terminalSafeLine(name), percent, speed, elapsed, left};
}

void TerminalProgress::removeFile(int fileNo)
{
    m_files.remove(fileNo);
}

void TerminalProgress::setBatch(int percent, const QString &times)
{
    m_batch = QStringLiteral("batch %1% %2").arg(percent, 3).arg(times);
}

QStringList TerminalProgress::lines() const
{
    QStringList lines;
    for (const File &file : m_files) {
        const QString speed = file.speed < 0 ? QStringLiteral("  ?  ") : QStringLiteral("%1x").arg(file.speed, 5, 'f', 2);
        lines << QStringLiteral("%1% %2 %3 elapsed, %4 left  %5")
                     .arg(file.percent, 3)
                     .arg(speed, clock(file.elapsed), clock(file.left), file.name);
    }
    if (!m_batch.isEmpty())
        lines << m_batch;
    for (QString &line : lines)
        line = fitColumns(line, m_width);
    return lines;
}

void TerminalProgress::draw()
{
    const QStringList now = lines();
    if (now == m_drawn && m_shown == now.size())
        return;
    m_drawn = now;
    const int shown = int(now.size());
    const int rows = qMax(shown, m_shown);
    // Back to the first line of the block shown last, then over it line by line; lines of a
    // longer block shown before are blanked.
    if (m_shown > 1)
        m_out << "\x1b[" << (m_shown - 1) << 'A';
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            m_out << '\n';
        m_out << ClearLine << now.value(i);
    }
    // The cursor ends on the block's last line (its first when the block is empty).
    const int back = shown > 0 ? rows - shown : rows - 1;
    if (back > 0)
        m_out << "\x1b[" << back << 'A';
    m_shown = shown;
    m_out << Qt::flush;
}

void TerminalProgress::clear()
{
    if (m_shown == 0)
        return;
    for (int i = 0; i < m_shown; ++i) {
        m_out << ClearLine;
        if (i + 1 < m_shown)
            m_out << "\x1b[1A";
    }
    m_out << '\r' << Qt::flush;
    m_shown = 0;
    m_drawn.clear();
}
