/*
 * Keeps running sums over the rows of a batch and derives progress and remaining time from them.
 * Each event on a row goes through update(), which withdraws the row's share with tally(), changes
 * the row and adds the new share, so the sums match the rows between calls. Media seconds and
 * clock seconds are kept apart and meet only in the pace. A row's duration has to be set before
 * its position, which is bounded by it.
 */
#include "batch/batchclock.h"

#include <QRegularExpression>

#include <algorithm>

double BatchClock::fileRemaining(double duration, double position, double speed)
{
    if (duration <= 0 || speed <= 0)
        return -1;
    // With duration 100, position 40 and speed 2 this gives 30; a position past the end gives 0.
    return qMax(0.0, duration - qMax(0.0, position)) / speed;
}

double BatchClock::encoderSpeed(const QString &report)
{
    static const QRegularExpression speed(QStringLiteral("speed=\\s*([0-9]+(?:\\.[0-9]+)?)x"));
    const QRegularExpressionMatch match = speed.match(report);
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

template <typename Change>
void BatchClock::update(int fileNo, Change change)
{
    // Creates an empty row on first use, which adds nothing to the sums. The change must not
    // insert into m_rows, as that could invalidate this reference.
    Row &row = m_rows[fileNo];
    tally(fileNo, row, -1);
    change(row);
    tally(fileNo, row, 1);
}

// Both signs have to follow the same branches with the same values, so a row may change only
// between the two calls in update().
void BatchClock::tally(int fileNo, const Row &row, int sign)
{
    const Steps &steps = row.steps;
    if (steps.encoding) {
        if (steps.encoded)
            m_encodedSeconds += sign * (*steps.encoded - *steps.encoding);
        else if (sign > 0)
            m_encoding.insert(fileNo);
        else
            m_encoding.erase(fileNo);
        m_media += sign * row.position;
        if (steps.started) {
            m_before += sign * (*steps.encoding - *steps.started);
            m_beforeRows += sign;
        }
        if (steps.encoded && steps.ended) {
            m_after += sign * (*steps.ended - *steps.encoded);
            m_afterRows += sign;
        }
    }
    if (!row.duration || steps.ended)
        return;
    if (steps.started) {
        if (sign > 0)
            m_started.insert(fileNo);
        else
            m_started.erase(fileNo);
        return;
    }
    const double left = qMax(0.0, *row.duration - row.position);
    m_waitingRows += sign;
    m_waitingMedia += sign * left;
    // Erasing through an iterator removes one entry; erasing by value would drop every waiting row
    // of that length. The exact match is found because the unchanged row yields the same number
    // again.
    if (sign > 0)
        m_waitingLengths.insert(left);
    else
        m_waitingLengths.erase(m_waitingLengths.find(left));
}

void BatchClock::setDuration(int fileNo, double seconds)
{
    update(fileNo, [this, seconds](Row &row) {
        const double now = qMax(0.0, seconds);
        // Only the difference is added, so correcting 100 to 120 raises the total by 20.
        m_total += now - row.duration.value_or(0);
        row.duration = now;
    });
}

bool BatchClock::hasDuration(int fileNo) const
{
    const auto row = m_rows.constFind(fileNo);
    return row != m_rows.cend() && row->duration;
}

void BatchClock::setPosition(int fileNo, double seconds)
{
    update(fileNo, [this, seconds](Row &row) {
        // Without a known duration the upper bound is 0, so the position stays 0.
        const double now = qBound(0.0, seconds, row.duration.value_or(0));
        m_done += now - row.position;
        row.position = now;
    });
}

void BatchClock::setEnded(int fileNo)
{
    const auto row = m_rows.constFind(fileNo);
    setPosition(fileNo, row == m_rows.cend() ? 0 : row->duration.value_or(0));
}

int BatchClock::percent() const
{
    const double all = total();
    return all > 0 ? qBound(0, int(done() * 100 / all), 100) : 0;
}

void BatchClock::rowStarted(int fileNo, double at)
{
    update(fileNo, [at](Row &row) { row.steps.started = at; });
}

void BatchClock::encoderStarted(int fileNo, double at)
{
    update(fileNo, [at](Row &row) {
        // The first start is kept and the end cleared. Runs from 10 to 20 and 22 to 40 thus count
        // as 30 seconds, not 28.
        if (!row.steps.encoding)
            row.steps.encoding = at;
        row.steps.encoded.reset();
    });
}

void BatchClock::encoderEnded(int fileNo, double at)
{
    update(fileNo, [at](Row &row) { row.steps.encoded = at; });
}

void BatchClock::rowEnded(int fileNo, double at)
{
    // The end is recorded first, so the row has left the waiting and started sets when its
    // position jumps to the full duration.
    update(fileNo, [at](Row &row) { row.steps.ended = at; });
    setEnded(fileNo);
}

double BatchClock::remaining(double now, int slots) const
{
    // The media pace of one slot: media converted over the time the encoders ran. With several
    // rows at once each encoder is slower, and each one's own pace says by how much.
    double encoderSeconds = m_encodedSeconds;
    for (const int fileNo : m_encoding)
        encoderSeconds += now - *m_rows.constFind(fileNo)->steps.encoding;
    if (encoderSeconds <= 0 || m_media <= 0)
        return -1;
    const double pace = m_media / encoderSeconds;
    const double meanBefore = m_beforeRows > 0 ? m_before / m_beforeRows : 0;
    const double meanAfter = m_afterRows > 0 ? m_after / m_afterRows : 0;

    // A row not started yet has all of its steps still to go.
    double work = 0;
    double longest = 0;
    int rows = m_waitingRows;
    // The count and the set of lengths change together in tally(), so the set has an entry here,
    // and its last one is the longest.
    if (m_waitingRows > 0) {
        work = m_waitingRows * (meanBefore + meanAfter) + m_waitingMedia / pace;
        longest = meanBefore + *m_waitingLengths.crbegin() / pace + meanAfter;
    }
    // tally() puts a row in this set only when its duration and start are known, which the
    // dereferences below rely on.
    for (const int fileNo : m_started) {
        const Row &row = *m_rows.constFind(fileNo);
        const Steps &steps = row.steps;
        const double encoding = qMax(0.0, *row.duration - row.position) / pace;
        double left = 0;
        // Time already spent in a step is deducted from its mean, and a step that overruns the
        // mean counts as 0, not as negative work.
        if (!steps.encoding)
            left = qMax(0.0, meanBefore - (now - *steps.started)) + encoding + meanAfter;
        else if (!steps.encoded)
            left = encoding + meanAfter;
        else
            left = qMax(0.0, meanAfter - (now - *steps.encoded));
        work += left;
        longest = qMax(longest, left);
        ++rows;
    }
    // Also keeps the upper bound of the clamp at 1 or more. For waiting rows of 60 and 240
    // seconds, pace 2 and means of 1 and 3, work is 158 and longest 124: one slot needs 158
    // seconds, two need 124 rather than 79.
    if (rows == 0)
        return 0;
    // The rows share the slots, but no row is shared: the last one takes its own time.
    return qMax(work / std::clamp(slots, 1, rows), longest);
}
