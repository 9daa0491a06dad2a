#pragma once

#include "batch/rowsteps.h"
#include "ffmpeg/mediaprobe.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class BatchClock;
class FileListModel;

// The probes of one batch, each on a thread of its own: a row's own, every checked row's before a
// batch that needs them all, and the probes that look ahead at the rows not started yet, so that
// the batch's estimate weighs them all. An abort abandons every one of them.
class BatchProbes
{
public:
    BatchProbes() = default;
    ~BatchProbes();
    BatchProbes(const BatchProbes &) = delete;
    BatchProbes &operator=(const BatchProbes &) = delete;

    void setEncoder(const QString &ffmpeg) { m_ffmpeg = ffmpeg; }

    // Probes `file`; the run is the batch's to abandon until release().
    std::unique_ptr<ProbeRun, DeleteLater> probe(const QString &file);
    void release(ProbeRun *run) { m_runs.remove(run); }

    // What a probe of every checked row before the batch found, by list index.
    void addProbed(int index, const TMediaInfo &info) { m_probed.insert(index, info); }
    const QHash<int, TMediaInfo> &probedRows() const { return m_probed; }

    // What looking ahead works with: the first `rowCount` rows of `rows`; `started` checked rows
    // probe themselves; `times` takes every duration found, `passes` times over.
    struct Ahead
    {
        const FileListModel *rows = nullptr;
        int rowCount = 0;
        BatchClock *times = nullptr;
        int passes = 1;
        std::function<int()> started;
        std::function<bool()> stopping;
    };
    // Probes the checked rows not started yet one after the other, in the background.
    void lookAhead(Ahead ahead);

    void abandon();

private:
    void probeNextAhead();

    QString m_ffmpeg;
    QSet<ProbeRun *> m_runs;
    QHash<int, TMediaInfo> m_probed;
    Ahead m_ahead;
    std::unique_ptr<ProbeRun, DeleteLater> m_aheadRun;
    // The list index and the checked row's ordinal to look at next.
    int m_aheadIndex = 0;
    int m_aheadFileNo = 0;
};
