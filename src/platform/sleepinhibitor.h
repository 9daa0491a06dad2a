#pragma once

#include "batch/batchobserver.h"

#include <QString>

// Keeps the computer awake (no suspend, no idle sleep) while held. Failing to get hold of it is
// no error: the work goes on, the computer may then sleep.
class SleepInhibitor
{
public:
    virtual ~SleepInhibitor() = default;

    virtual void acquire(const QString &why) = 0;
    // Lets the computer sleep again; does nothing when nothing is held.
    virtual void release() = 0;
};

// Holds the inhibitor from the start of every conversion batch to its end.
class SleepWhileConvertingGuard : public BatchObserver
{
public:
    explicit SleepWhileConvertingGuard(SleepInhibitor &inhibitor) : m_inhibitor(inhibitor) {}

    void batchStarted(const BatchJob &job, const FileListModel &rows) override;
    void rowFinished(int, const RowOutcome &, const QString &) override {}
    void batchEnded() override { m_inhibitor.release(); }

private:
    SleepInhibitor &m_inhibitor;
};
