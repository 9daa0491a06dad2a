#pragma once

#include <QHash>
#include <QString>

// How far a batch has got and how long it still needs. The batch's share of work is its media
// time: every checked row weighs its probed duration, so a long file counts for more than a
// short one, and a file being converted counts up to the position its encoder reported.
class BatchClock
{
public:
    // Seconds still needed for the media from `position` to `duration` at `speed` times real time
    // (the encoder's "speed="); -1 when not known yet.
    static double fileRemaining(double duration, double position, double speed);
    // Seconds still needed for `total` seconds of media of which `done` took `elapsed` seconds;
    // -1 when not known yet.
    static double batchRemaining(double total, double done, double elapsed);
    // The factor of the encoder's "speed=1.5x" in a progress report; -1 when there is none.
    static double encoderSpeed(const QString &report);

    // The probed duration of a checked row, by its ordinal from 1.
    void setDuration(int fileNo, double seconds);
    bool hasDuration(int fileNo) const { return m_durations.contains(fileNo); }
    void setPosition(int fileNo, double seconds);
    // The row's whole duration counts as done, whatever its outcome.
    void setEnded(int fileNo);

    // Kept as running sums: they are asked for with every progress line of every row.
    double total() const { return m_total; }
    double done() const { return m_done; }
    // Of the media time, 0 to 100.
    int percent() const;

private:
    QHash<int, double> m_durations;
    QHash<int, double> m_positions;
    double m_total = 0;
    double m_done = 0;
};
