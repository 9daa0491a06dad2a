#include "batch/batchclock.h"

#include <QRegularExpression>

#include <algorithm>

double BatchClock::fileRemaining(double duration, double position, double speed)
{
    if (duration <= 0 || speed <= 0)
        return -1;
    return qMax(0.0, duration - qMax(0.0, position)) / speed;
}

double BatchClock::encoderSpeed(const QString &report)
{
    static const QRegularExpression speed(QStringLiteral("speed=\\s*([0-9]+(?:\\.[0-9]+)?)x"));
    const QRegularExpressionMatch match = speed.match(report);
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

void BatchClock::setDuration(int fileNo, double seconds)
{
    double &duration = m_durations[fileNo];
    const double now = qMax(0.0, seconds);
    m_total += now - duration;
    duration = now;
}

void BatchClock::setPosition(int fileNo, double seconds)
{
    double &position = m_positions[fileNo];
    const double now = qBound(0.0, seconds, m_durations.value(fileNo));
    m_done += now - position;
    position = now;
}

void BatchClock::setEnded(int fileNo)
{
    setPosition(fileNo, m_durations.value(fileNo));
}

int BatchClock::percent() const
{
    const double all = total();
    return all > 0 ? qBound(0, int(done() * 100 / all), 100) : 0;
}

void BatchClock::rowStarted(int fileNo, double at)
{
    m_steps[fileNo].started = at;
}

void BatchClock::encoderStarted(int fileNo, double at)
{
    Steps &steps = m_steps[fileNo];
    if (!steps.encoding)
        steps.encoding = at;
    steps.encoded.reset();
}

void BatchClock::encoderEnded(int fileNo, double at)
{
    m_steps[fileNo].encoded = at;
}

void BatchClock::rowEnded(int fileNo, double at)
{
    m_steps[fileNo].ended = at;
    setEnded(fileNo);
}

double BatchClock::remaining(double now, int slots) const
{
    // The media pace of one slot: media converted over the time the encoders ran. With several
    // rows at once each encoder is slower, and each one's own pace says by how much.
    double encoderSeconds = 0;
    double media = 0;
    double before = 0; // from a row's start to its encoder
    int beforeRows = 0;
    double after = 0; // from the encoder's end to the row's end
    int afterRows = 0;
    for (auto it = m_steps.cbegin(); it != m_steps.cend(); ++it) {
        const Steps &steps = it.value();
        if (!steps.encoding)
            continue;
        encoderSeconds += steps.encoded.value_or(now) - *steps.encoding;
        media += m_positions.value(it.key());
        if (steps.started) {
            before += *steps.encoding - *steps.started;
            ++beforeRows;
        }
        if (steps.encoded && steps.ended) {
            after += *steps.ended - *steps.encoded;
            ++afterRows;
        }
    }
    if (encoderSeconds <= 0 || media <= 0)
        return -1;
    const double pace = media / encoderSeconds;
    const double meanBefore = beforeRows > 0 ? before / beforeRows : 0;
    const double meanAfter = afterRows > 0 ? after / afterRows : 0;

    double work = 0;
    double longest = 0;
    int rows = 0;
    for (auto it = m_durations.cbegin(); it != m_durations.cend(); ++it) {
        const Steps steps = m_steps.value(it.key());
        if (steps.ended)
            continue;
        const double encoding = qMax(0.0, it.value() - m_positions.value(it.key())) / pace;
        double left = 0;
        if (!steps.started)
            left = meanBefore + encoding + meanAfter;
        else if (!steps.encoding)
            left = qMax(0.0, meanBefore - (now - *steps.started)) + encoding + meanAfter;
        else if (!steps.encoded)
            left = encoding + meanAfter;
        else
            left = qMax(0.0, meanAfter - (now - *steps.encoded));
        work += left;
        longest = qMax(longest, left);
        ++rows;
    }
    if (rows == 0)
        return 0;
    // The rows share the slots, but no row is shared: the last one takes its own time.
    return qMax(work / std::clamp(slots, 1, rows), longest);
}
