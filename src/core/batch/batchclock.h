#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <set>

// How far a batch has got and how long it still needs. The batch's share of work is its media
// time: every checked row weighs its probed duration, so a long file counts for more than a
// short one, and a file being converted counts up to the position its encoder reported.
class BatchClock
{
public:
    // Seconds still needed for the media from `position` to `duration` at `speed` times real time
    // (the encoder's "speed="); -1 when not known yet.
    static double fileRemaining(double duration, double position, double speed);
    // The factor of the encoder's "speed=1.5x" in a progress report; -1 when there is none.
    static double encoderSpeed(const QString &report);

    // The probed duration of a checked row, by its ordinal from 1.
    void setDuration(int fileNo, double seconds);
    bool hasDuration(int fileNo) const;
    void setPosition(int fileNo, double seconds);
    // The row's whole duration counts as done, whatever its outcome.
    void setEnded(int fileNo);

    // The steps of a row, in seconds on the batch's clock. A row also spends time outside its
    // encoder (the probe, the thumbnail, checking and naming the result) that does not grow with
    // its length; that time is fitted apart from the media pace, so that neither distorts the other.
    void rowStarted(int fileNo, double at);
    // Each encoder run of the row (a fitted video has two); the time between them counts as the
    // encoder's.
    void encoderStarted(int fileNo, double at);
    void encoderEnded(int fileNo, double at);
    // Also what setEnded() does.
    void rowEnded(int fileNo, double at);
    // Seconds the batch still needs at `now`, with up to `slots` rows converted at once; -1 until
    // an encoder has got somewhere. Counts the rows whose duration is known.
    double remaining(double now, int slots) const;

    // Asked for with every progress line of every row, as remaining() is: kept as running sums,
    // so that what they cost grows with the rows running at once, not with the list.
    double total() const { return m_total; }
    double done() const { return m_done; }
    // Of the media time, 0 to 100.
    int percent() const;

private:
    struct Steps
    {
        std::optional<double> started;
        std::optional<double> encoding; // the first encoder run's start
        std::optional<double> encoded;  // the last encoder run's end, while no other runs
        std::optional<double> ended;
    };
    struct Row
    {
        std::optional<double> duration;
        double position = 0;
        Steps steps;
    };

    // Changes a row: its share of the sums below is taken out first and put back after.
    template <typename Change>
    void update(int fileNo, Change change);
    // Adds the row's share to the sums (`sign` 1) or takes it out (-1).
    void tally(int fileNo, const Row &row, int sign);

    QHash<int, Row> m_rows;
    double m_total = 0;
    double m_done = 0;

    // Of the rows whose encoder ran: the time of the encoder runs that ended, the rows whose
    // encoder runs now, the media converted, the time from the row's start to its encoder and from
    // its encoder's end to the row's end.
    double m_encodedSeconds = 0;
    std::set<int> m_encoding;
    double m_media = 0;
    double m_before = 0;
    int m_beforeRows = 0;
    double m_after = 0;
    int m_afterRows = 0;
    // Of the rows of known duration not ended yet: those that started, each looked at in turn,
    // and those still waiting, whose media still to convert is summed, its longest known.
    std::set<int> m_started;
    int m_waitingRows = 0;
    double m_waitingMedia = 0;
    std::multiset<double> m_waitingLengths;
};
