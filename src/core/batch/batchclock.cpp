#include "batch/batchclock.h"

#include <QRegularExpression>

double BatchClock::fileRemaining(double duration, double position, double speed)
{
    if (duration <= 0 || speed <= 0)
        return -1;
    return qMax(0.0, duration - qMax(0.0, position)) / speed;
}

double BatchClock::batchRemaining(double total, double done, double elapsed)
{
    if (total <= 0 || done <= 0 || elapsed <= 0)
        return -1;
    return qMax(0.0, total - done) * elapsed / done;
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
