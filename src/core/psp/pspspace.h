#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

class FileListModel;
class QThread;
struct BatchJob;

// The free-space check before a batch whose results go to the PSP.
namespace PspSpace {

// Seconds of material in `file`; 0 when unknown. The batch's own probe by default.
using DurationProbe = std::function<double(const QString &file)>;

// What the checked rows take as far as the list knows, and the files whose duration is still to
// be read.
class Tally
{
public:
    // Per row the size limit when it is on, otherwise (video bitrate + audio bitrate) x the
    // duration (within the time limits), plus a tenth for the container and the rate control's
    // swing and a quarter of a megabyte for the thumbnail. The duration is the one the list read
    // for the row's details; a row the list could not read counts its input's size, and so does
    // a row without a duration. The results of an earlier run that the job still has to copy
    // count as large as they are.
    Tally(const BatchJob &job, const FileListModel &rows);

    // The rows the list has not read yet.
    const QStringList &unprobed() const { return m_unprobed; }
    // Takes in one of them with its duration (0 when it cannot be read).
    void add(const QString &file, double seconds);
    qint64 bytes() const { return m_bytes; }

private:
    qint64 m_bytes = 0;
    QStringList m_unprobed;
    double m_kbits = 0;
    qint64 m_start = 0;
    qint64 m_longest = -1;
};

// What the checked rows of `rows` are expected to take on the stick (see Tally), the rows the list
// has not read probed here, one after the other.
qint64 expectedBytes(const BatchJob &job, const FileListModel &rows, const DurationProbe &probe = {});

// Empty when `needed` bytes fit into `free`; otherwise the message that says so, in MB.
QString shortfall(qint64 needed, qint64 free, const QString &stick);

} // namespace PspSpace

// The free-space estimate without waiting for it: the rows' lengths the list knows are taken at
// once, the others are probed on a thread of its own and the sum arrives by signal, on the
// estimate's thread. One estimate at a time: another start, stop() or the end of the object stops
// the running one (a probe gives up at once), whose result never arrives.
class PspSpaceEstimate : public QObject
{
    Q_OBJECT

public:
    explicit PspSpaceEstimate(QObject *parent = nullptr);
    ~PspSpaceEstimate() override;

    // `probe` runs on the probing thread; empty for the batch's own probe.
    void start(const BatchJob &job, const FileListModel &rows, PspSpace::DurationProbe probe = {});
    void stop();
    bool isRunning() const { return m_thread != nullptr; }

Q_SIGNALS:
    void estimated(qint64 bytes);

private:
    std::unique_ptr<QThread> m_thread;
    std::shared_ptr<std::atomic<bool>> m_stopping;
};
