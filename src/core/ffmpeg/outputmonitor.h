#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The batch state the monitor reads for the file being converted. The batch driver fills it
// before each conversion run.
struct MonitorInputs
{
    quint32 Duration = 0;      // CurrentMediaInfo.Duration, whole seconds
    qint32 EstFrames = 0;      // CurrentMediaInfo.EstFrames
    bool LimitDuration = false;
    qint64 DurationLimit = 0;  // whole seconds
    bool LimitStart = false;
    bool AudioOnly = false;
    qint32 FileNo = 0;
    qint32 FileCount = 0;
};

// How much of the encoder's output is kept: once EncoderOutput holds more than twice either
// bound, its oldest entries go until it is back within both (the newest entry always stays).
inline constexpr int OutputKeepLines = 1000;
inline constexpr qsizetype OutputKeepChars = 512 * 1024;

// Watches the encoder's console output during a conversion run: keeps EncoderOutput free of
// banner and noise lines, reads the latest progress report and works out the percentage, the
// status line and the text of the output memo.
//
// EncoderOutput belongs to the monitor; the console runner writes into it (appending lines or
// replacing the last one) and update() is called after each line. Only the entries from the last
// one examined onwards are looked at again, so each line costs constant time however long the
// output grows. Changes other than at the end of the list must go through clear(). The monitor
// itself drops the oldest entries to stay within OutputKeepLines and OutputKeepChars, many at a
// time, so that this cost stays constant per line on average.
class OutputMonitor
{
public:
    QStringList &EncoderOutput() { return m_output; }
    const QStringList &EncoderOutput() const { return m_output; }

    // Empties EncoderOutput and the memo and forgets the last progress report.
    void clear();

    void setInputs(const MonitorInputs &inputs) { m_inputs = inputs; }
    const MonitorInputs &inputs() const { return m_inputs; }

    // Cleans EncoderOutput and refreshes the values below. Returns false when the call shows
    // nothing new: the newest line is a "Multiple frames in a packet" warning, which the encoder
    // writes in bursts; the next call catches up.
    bool update();

    // Values of the latest progress report, as of the last update() that returned true. A value
    // no entry in EncoderOutput holds any more stays as it was shown until a newer one comes.
    qint64 time() const { return m_time; }          // whole seconds; -1 when there was none
    qint32 frameNo() const { return m_frameNo; }    // 0 when there was none
    QString speedText() const { return m_speedText; }
    int percent() const { return m_percent; }
    // The status line, in the interface language of the last update().
    QString statusText() const { return m_status; }

    // The output memo: EncoderOutput as it was at the last update() that returned true, after a
    // first line "... (N earlier lines not kept)" once entries were dropped.
    const QStringList &memoLines() const { return m_memo; }
    // The memo as one text, every line followed by CR LF (the body of an error log entry).
    QString memoText() const;
    // How many leading memo lines the last update() left as they were, so a window only has to
    // replace the lines after them.
    int memoUnchangedLines() const { return m_memoUnchanged; }

    // Entries looked at since the last clear(): a measure of the work done.
    qint64 examinedEntries() const { return m_examined; }
    // Entries dropped from the front of EncoderOutput since the last clear().
    qint64 droppedEntries() const { return m_dropped; }

    // True for a line the memo never shows: blank, a banner line or known encoder noise.
    static bool isNoise(const QString &line);

    // The seconds of a "time=" value, either plain seconds or the hours:minutes:seconds form
    // of current encoders ("00:01:05.40", negative with a leading "-"). False when neither.
    static bool parseTime(const QString &text, double &seconds);

private:
    template<typename T>
    struct ValueAt
    {
        int index;
        T value;
    };

    struct Report
    {
        bool hasTime = false;
        qint64 time = 0;
        bool hasFrame = false;
        qint32 frame = 0;
        bool hasSpeed = false;
        QString speed;
    };

    static Report parseEntry(const QString &line);
    void dropValuesFrom(int index);
    void dropOldest();
    void refresh(const Report &newest);
    QString buildStatus() const;

    QStringList m_output;
    MonitorInputs m_inputs;

    // Entries [0, m_examinedUpTo) are clean and their values are recorded below, in index order,
    // so the latest value of each kind is at the back.
    int m_examinedUpTo = 0;
    QList<ValueAt<qint64>> m_times;
    QList<ValueAt<qint32>> m_frames;
    QList<ValueAt<QString>> m_speeds;
    // Characters in entries [0, m_examinedUpTo), and in the last of them when it was examined
    // (the runner may have replaced it since).
    qint64 m_examinedChars = 0;
    qsizetype m_lastExaminedChars = 0;
    qint64 m_dropped = 0;

    QStringList m_memo;
    int m_memoUnchanged = 0;
    int m_memoStaleFrom = 0; // lowest entry changed since the memo was last refreshed
    qint64 m_memoDropped = 0; // the dropped count the memo's first line shows

    qint64 m_time = -1;
    qint32 m_frameNo = 0;
    QString m_speedText;
    int m_percent = 0;
    QString m_status;
    qint64 m_examined = 0;
};
