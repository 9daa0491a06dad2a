/*
 * Runs the media probes of a batch and feeds the durations found to its clock. Probes handed out
 * by probe() belong to the caller and are only registered here, so that abandon() reaches them.
 * Looking ahead is a chain: probeNextAhead() starts one probe and returns, and the end of that
 * probe calls it again for the next row.
 */
#include "batch/batchprobes.h"

#include "batch/batchclock.h"
#include "model/filelistmodel.h"

BatchProbes::~BatchProbes()
{
    // A probe still looking ahead ends after the batch: nothing of the batch may hear of it.
    if (m_aheadRun) {
        m_aheadRun->setOnEnd({});
        m_aheadRun->abandon();
    }
}

std::unique_ptr<ProbeRun, DeleteLater> BatchProbes::probe(const QString &file)
{
    std::unique_ptr<ProbeRun, DeleteLater> run(new ProbeRun);
    run->start(file, m_ffmpeg);
    // Only a plain pointer is kept, so release() has to come before the run is destroyed;
    // abandon() would otherwise call through a dangling pointer.
    m_runs.insert(run.get());
    return run;
}

void BatchProbes::lookAhead(Ahead ahead)
{
    m_ahead = std::move(ahead);
    probeNextAhead();
}

void BatchProbes::probeNextAhead()
{
    const FileListModel &rows = *m_ahead.rows;
    BatchClock &times = *m_ahead.times;
    for (; m_aheadIndex < m_ahead.rowCount && m_aheadIndex < rows.count() && !m_ahead.stopping(); ++m_aheadIndex) {
        if (!rows.isChecked(m_aheadIndex))
            continue;
        // Counted before the skips below, so that the ordinal stays in step with the checked rows.
        const int fileNo = ++m_aheadFileNo;
        // Rows that started meanwhile probe themselves.
        if (fileNo <= m_ahead.started() || times.hasDuration(fileNo))
            continue;
        if (const auto known = m_probed.constFind(m_aheadIndex); known != m_probed.cend()) {
            // A duration of 60 with two passes enters the clock as 120.
            times.setDuration(fileNo, known->DurationExact * m_ahead.passes);
            continue;
        }
        m_aheadRun.reset(new ProbeRun);
        m_aheadRun->setOnEnd([this, fileNo, &times] {
            // The row may have started and set its own duration while this probe ran; that value
            // stays.
            if (!m_ahead.stopping() && !times.hasDuration(fileNo))
                times.setDuration(fileNo, m_aheadRun->info().DurationExact * m_ahead.passes);
            // The return after start() bypasses the loop's own increment, so the index moves on
            // here.
            ++m_aheadIndex;
            probeNextAhead();
        });
        m_aheadRun->start(rows.fullPath(m_aheadIndex), m_ffmpeg);
        return;
    }
}

void BatchProbes::abandon()
{
    for (ProbeRun *run : std::as_const(m_runs))
        run->abandon();
    if (m_aheadRun)
        m_aheadRun->abandon();
}
