#pragma once

#include "ffmpeg/mediaprobe.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QThread;

// Runs the media probe on a thread of its own, so that the event loop of the caller never waits
// for it. One probe at a time: starting another or stopping abandons the running one, which is
// told to stop and whose result never arrives. Results arrive on the task's own thread.
class MediaProbeTask : public QObject
{
    Q_OBJECT

public:
    explicit MediaProbeTask(QObject *parent = nullptr);
    // Stops the probe and waits a moment for the abandoned ones to end.
    ~MediaProbeTask() override;

    void start(const QString &file, const QString &ffmpegPath);
    void stop();
    bool isRunning() const { return m_current != nullptr; }

Q_SIGNALS:
    void finished(const TMediaInfo &info);
    // The probe broke off with an error (out of memory); the message is the system's.
    void failed(const QString &message);

private:
    struct Run;

    std::shared_ptr<Run> m_current;
    // Threads started and not yet ended, abandoned ones included.
    QList<QPointer<QThread>> m_threads;
};
