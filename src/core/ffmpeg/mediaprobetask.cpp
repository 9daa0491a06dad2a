/*
 * Each probe gets a worker thread and a shared record of its stop flag, result and error. The
 * worker fills the record, and the thread's finished signal hands it to the task's thread, which
 * reports it only while that record is still the current one. Stopping sets the flag and lets go
 * of the record, so a late ending is ignored.
 */
#include "ffmpeg/mediaprobetask.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <exception>

namespace {

// Stopped probes end within a few milliseconds, unless the system itself holds a read back.
constexpr int EndWaitMs = 2000;

} // namespace

struct MediaProbeTask::Run
{
    std::atomic_bool stop = false;
    TMediaInfo info;
    QString error;
};

MediaProbeTask::MediaProbeTask(QObject *parent) : QObject(parent) {}

MediaProbeTask::~MediaProbeTask()
{
    stop();
    // The waits share one deadline, so several abandoned probes together delay destruction by
    // about 2000 ms at most, not 2000 ms each.
    const QDeadlineTimer deadline(EndWaitMs);
    for (const QPointer<QThread> &thread : std::as_const(m_threads)) {
        if (thread)
            thread->wait(deadline);
    }
}

void MediaProbeTask::start(const QString &file, const QString &ffmpegPath)
{
    stop();
    const auto run = std::make_shared<Run>();
    QThread *thread = QThread::create([run, file, ffmpegPath] {
        try {
            run->info = GetMediaInfo(file, ffmpegPath, {}, [run] { return run->stop.load(); });
        } catch (const std::exception &e) {
            run->error = QString::fromLocal8Bit(e.what());
        }
    });
    m_current = run;
    m_threads.removeAll(nullptr);
    m_threads.append(thread);
    connect(thread, &QThread::finished, this, [this, run] {
        if (m_current != run)
            return;
        // Cleared before the signal goes out, so a directly connected slot sees isRunning() as
        // false and can call start() again.
        m_current.reset();
        if (run->error.isEmpty())
            Q_EMIT finished(run->info);
        else
            Q_EMIT failed(run->error);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
}

void MediaProbeTask::stop()
{
    if (m_current)
        m_current->stop = true;
    m_current.reset();
}
