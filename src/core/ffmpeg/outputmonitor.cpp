#include "ffmpeg/outputmonitor.h"

#include "ffmpeg/numbercheck.h"
#include "util/rounding.h"
#include "util/strings.h"

#include <QCoreApplication>
#include <QLatin1String>
#include <QRegularExpression>
#include <QVarLengthArray>

#include <climits>
#include <cmath>

namespace {

const QLatin1String MultipleFrames("Multiple frames in a packet from stream");

// Banner and noise lines, compared at the start of a line without regard to case. The leading
// blanks are part of them: they tell the banner's library lines from anything else.
const QLatin1String NoisePrefixes[] = {
    QLatin1String("FFmpeg version"),
    QLatin1String("  configuration:"),
    QLatin1String("  built with"),
    QLatin1String("  built on "),
    QLatin1String("  libavutil "),
    QLatin1String("  libavcodec "),
    QLatin1String("  libavformat "),
    QLatin1String("  libavdevice "),
    QLatin1String("  libavfilter "),
    QLatin1String("  libswscale "),
    QLatin1String("  libswresample "),
    QLatin1String("  libpostproc "),
    QLatin1String("Unable to parse option value"),
    MultipleFrames,
    QLatin1String("[mpeg4 @ 01478BD0]"),
    QLatin1String("Press [q] to stop"),
};

bool fitsInt64(double value)
{
    return value > -9.2e18 && value < 9.2e18;
}

// Forgets the values of the first `count` entries, which are gone, except the newest of them:
// it stays, at index -1, as the latest value of its kind until a newer one comes.
template<typename Values>
void dropValuesBefore(Values &values, int count)
{
    qsizetype gone = 0;
    while (gone < values.size() && values.at(gone).index < count)
        ++gone;
    if (gone > 1)
        values.remove(0, gone - 1);
    for (auto &value : values)
        value.index = qMax(-1, value.index - count);
}

QString droppedNote(qint64 count)
{
    return QCoreApplication::translate("OutputMonitor", "... (%n earlier lines not kept)", nullptr,
                                       int(qMin<qint64>(count, INT_MAX)));
}

} // namespace

void OutputMonitor::clear()
{
    m_output.clear();
    m_examinedUpTo = 0;
    m_times.clear();
    m_frames.clear();
    m_speeds.clear();
    m_examinedChars = 0;
    m_lastExaminedChars = 0;
    m_dropped = 0;
    m_memo.clear();
    m_memoUnchanged = 0;
    m_memoStaleFrom = 0;
    m_memoDropped = 0;
    m_time = -1;
    m_frameNo = 0;
    m_speedText.clear();
    m_percent = 0;
    m_status.clear();
    m_examined = 0;
}

bool OutputMonitor::isNoise(const QString &line)
{
    if (Trim(line).isEmpty())
        return true;
    for (const QLatin1String &prefix : NoisePrefixes) {
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return line.contains(QLatin1String("h263 @")) && line.contains(QLatin1String("warning, clipping"));
}

bool OutputMonitor::parseTime(const QString &text, double &seconds)
{
    // Older encoders wrote seconds, newer ones write [-]hours:minutes:seconds.hundredths.
    static const QRegularExpression clock(
        QStringLiteral("^(-?)([0-9]+):([0-9]+):([0-9]+(?:[.,][0-9]*)?)$"));
    QString value = text;
    const qsizetype comma = value.indexOf(QLatin1Char(','));
    if (comma >= 0)
        value[comma] = QLatin1Char('.');

    const QRegularExpressionMatch match = clock.match(value);
    if (match.hasMatch()) {
        double secs = 0;
        if (!IsFloatStr(match.captured(4), QLatin1Char('.'), secs))
            return false;
        const double total = match.captured(2).toDouble() * 3600 + match.captured(3).toDouble() * 60 + secs;
        seconds = match.capturedLength(1) > 0 ? -total : total;
        return true;
    }
    return IsFloatStr(value, QLatin1Char('.'), seconds);
}

OutputMonitor::Report OutputMonitor::parseEntry(const QString &line)
{
    Report report;
    if (line.contains(QLatin1String("time=")) && line.contains(QLatin1String("size="))) {
        // "frame=" (or "size=" plus a blank for audio) is dropped before looking for "fps=".
        const QString rest = line.mid(6);
        const qsizetype fps = rest.indexOf(QLatin1String("fps="));
        if (fps >= 0) {
            int frame = 0;
            if (IsIntStr(Trim(rest.left(fps)), frame)) {
                report.hasFrame = true;
                report.frame = frame;
            }
            const QString after = Trim(rest.mid(fps + 4));
            const qsizetype blank = after.indexOf(QLatin1Char(' '));
            if (blank >= 0) {
                report.hasSpeed = true;
                report.speed = after.left(blank);
            }
        }
    }

    const qsizetype time = line.indexOf(QLatin1String("time="));
    if (time >= 0) {
        QString value = Trim(line.mid(time + 5));
        const qsizetype blank = value.indexOf(QLatin1Char(' '));
        double seconds = 0;
        if (blank >= 0 && parseTime(value.left(blank), seconds) && fitsInt64(seconds)) {
            report.hasTime = true;
            report.time = roundHalfEven(seconds);
        }
    }
    return report;
}

void OutputMonitor::dropValuesFrom(int index)
{
    while (!m_times.isEmpty() && m_times.constLast().index >= index)
        m_times.removeLast();
    while (!m_frames.isEmpty() && m_frames.constLast().index >= index)
        m_frames.removeLast();
    while (!m_speeds.isEmpty() && m_speeds.constLast().index >= index)
        m_speeds.removeLast();
}

bool OutputMonitor::update()
{
    // The runner only appends lines or replaces the last one, so everything before the last
    // entry examined last time is clean and already accounted for.
    const int size = int(m_output.size());
    const int start = qMax(0, qMin(m_examinedUpTo, size) - 1);
    const qint64 charsBefore = m_examinedUpTo > 0 ? m_examinedChars - m_lastExaminedChars : 0;
    dropValuesFrom(start);
    m_memoStaleFrom = qMin(m_memoStaleFrom, start);

    // Newest first, so the first value of each kind found is the latest one. Lines deleted in
    // this call still count for this call.
    Report newest;
    QVarLengthArray<Report, 4> reports(size - start);
    QVarLengthArray<bool, 4> keep(size - start);
    int stop = -1;
    for (int i = size - 1; i >= start; --i) {
        const QString &line = m_output.at(i);
        ++m_examined;
        keep[i - start] = !isNoise(line);
        if (line.startsWith(MultipleFrames, Qt::CaseInsensitive)) {
            stop = i;
            break;
        }
        const Report report = parseEntry(line);
        if (report.hasTime && !newest.hasTime) {
            newest.hasTime = true;
            newest.time = report.time;
        }
        if (report.hasFrame && !newest.hasFrame) {
            newest.hasFrame = true;
            newest.frame = report.frame;
        }
        if (report.hasSpeed && !newest.hasSpeed) {
            newest.hasSpeed = true;
            newest.speed = report.speed;
        }
        reports[i - start] = report;
    }

    // Entries below `first` were not looked at (only after a stop).
    const int first = stop >= 0 ? stop : start;
    int kept = first;
    qint64 keptChars = 0;
    for (int i = first; i < size; ++i) {
        if (!keep[i - start])
            continue;
        if (kept != i)
            m_output[kept] = std::move(m_output[i]);
        keptChars += m_output.at(kept).size();
        if (stop < 0) {
            const Report &report = reports[i - start];
            if (report.hasTime)
                m_times.append({kept, report.time});
            if (report.hasFrame)
                m_frames.append({kept, report.frame});
            if (report.hasSpeed)
                m_speeds.append({kept, report.speed});
        }
        ++kept;
    }
    m_output.resize(kept);

    m_examinedUpTo = stop >= 0 ? start : kept;
    m_examinedChars = stop >= 0 ? charsBefore : charsBefore + keptChars;
    m_lastExaminedChars = m_examinedUpTo > 0 ? m_output.at(m_examinedUpTo - 1).size() : 0;
    if (stop >= 0)
        return false;
    if (m_output.size() > 2 * OutputKeepLines || m_examinedChars > 2 * OutputKeepChars)
        dropOldest();
    refresh(newest);
    return true;
}

void OutputMonitor::dropOldest()
{
    const int size = int(m_output.size());
    int count = 0;
    while (count < size - 1 && (size - count > OutputKeepLines || m_examinedChars > OutputKeepChars)) {
        m_examinedChars -= m_output.at(count).size();
        ++count;
    }
    m_output.remove(0, count);
    m_examinedUpTo -= count;
    m_dropped += count;
    dropValuesBefore(m_times, count);
    dropValuesBefore(m_frames, count);
    dropValuesBefore(m_speeds, count);
    m_memoStaleFrom = 0;
}

void OutputMonitor::refresh(const Report &newest)
{
    // A report the runner overwrote with one that has no value ("time=N/A" of newer encoders, or
    // a warning after a lone CR) leaves the last value shown, so the percentage does not fall back.
    if (newest.hasTime)
        m_time = newest.time;
    else if (!m_times.isEmpty())
        m_time = m_times.constLast().value;
    if (newest.hasFrame)
        m_frameNo = newest.frame;
    else if (!m_frames.isEmpty())
        m_frameNo = m_frames.constLast().value;
    if (newest.hasSpeed)
        m_speedText = newest.speed;
    else if (!m_speeds.isEmpty())
        m_speedText = m_speeds.constLast().value;

    // Against the whole duration or the duration limit; the start offset is not taken off.
    const qint64 total = m_inputs.LimitDuration ? m_inputs.DurationLimit : qint64(m_inputs.Duration);
    m_percent = 0;
    if (total > 0 && m_time > 0) {
        const double percent = roundHalfEven(double(m_time) * 100.0 / double(total));
        m_percent = int(qBound(0.0, percent, 100.0));
    }

    m_status = buildStatus();

    // Once entries were dropped the memo starts with a note of how many; a new count is a new
    // first line.
    const int note = m_dropped > 0 ? 1 : 0;
    const bool noteChanged = m_memoDropped != m_dropped;
    const int from = noteChanged ? 0 : qMin(m_memoStaleFrom, int(qMin(m_memo.size() - note, m_output.size())));
    m_memo.resize(noteChanged ? 0 : note + from);
    if (noteChanged && note > 0)
        m_memo.append(droppedNote(m_dropped));
    m_memo.append(m_output.mid(from));
    m_memoUnchanged = noteChanged ? 0 : note + from;
    m_memoDropped = m_dropped;
    m_memoStaleFrom = INT_MAX;
}

QString OutputMonitor::buildStatus() const
{
    if (m_frameNo == 0 && m_inputs.LimitStart && (m_percent == 100 || m_percent < 1))
        return QCoreApplication::translate("OutputMonitor", "Seeking start position...");

    const QString fileNo = QString::number(m_inputs.FileNo);
    const QString fileCount = QString::number(m_inputs.FileCount);
    const QString percent = QString::number(m_percent);
    if (m_inputs.AudioOnly) {
        return QCoreApplication::translate("OutputMonitor", "Converting file: %1 / %2  ::::  Complete: %3 %")
            .arg(fileNo, fileCount, percent);
    }
    return QCoreApplication::translate("OutputMonitor",
                                       "Converting file: %1 / %2  ::::  Speed: %3 frames/sec  ::::  "
                                       "Frame %4 / ~%5  ::::  Complete: %6 %")
        .arg(fileNo, fileCount, m_speedText, QString::number(m_frameNo), QString::number(m_inputs.EstFrames),
             percent);
}

QString OutputMonitor::memoText() const
{
    QString text;
    for (const QString &line : m_memo) {
        text += line;
        text += QLatin1String("\r\n");
    }
    return text;
}
