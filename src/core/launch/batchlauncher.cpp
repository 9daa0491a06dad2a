/*
 * Starts batches and, when a copy was prepared, has their results copied to a PSP's stick as the
 * final step. preparePspCopy() chooses the stick and starts an estimate of the space needed; the
 * answer comes through a callback and, if there is room, leaves a copy step in m_pspCopy. The next
 * start() writes the stick's mount point into the job, the relay hands the driver's calls to the
 * step, and the step is dropped when the batch ends. No batch or script starts while the estimate
 * runs.
 */
#include "launch/batchlauncher.h"

#include "app/appparams.h"
#include "batch/batchjournal.h"
#include "batch/journalunlessended.h"
#include "psp/pspcopystep.h"
#include "psp/pspspace.h"

#include <utility>

// Passes the batches on to the copy to the PSP while one is prepared: the driver keeps its
// observers and final step for as long as it lives.
class BatchLauncher::CopyRelay : public BatchObserver, public BatchFinalStep
{
public:
    // Refers to the launcher's pointer and not to the step, so steps set or dropped later are seen
    // without registering again.
    explicit CopyRelay(const std::unique_ptr<PspCopyStep> &step) : m_step(step) {}

    void batchStarted(const BatchJob &job, const FileListModel &rows) override
    {
        if (m_step)
            m_step->batchStarted(job, rows);
    }
    void thumbnailMade(int index, const QString &thumbnail) override
    {
        if (m_step)
            m_step->thumbnailMade(index, thumbnail);
    }
    void rowFinished(int index, const RowOutcome &outcome, const QString &output) override
    {
        if (m_step)
            m_step->rowFinished(index, outcome, output);
    }
    void batchEnded() override {}
    bool start(BatchView &view, ErrorLog &errors, const Copied &copied, std::function<void()> done) override
    {
        // Without a step the answer is false and `done` is not called.
        return m_step && m_step->start(view, errors, copied, std::move(done));
    }
    void stop() override
    {
        if (m_step)
            m_step->stop();
    }

private:
    const std::unique_ptr<PspCopyStep> &m_step;
};

BatchLauncher::BatchLauncher(const TAppParams &params, FileListModel &rows, BatchView &view, MessageSink &messages,
                             SystemActions &system, BatchObserver &keepAwake, std::function<bool()> programEnding,
                             int pauseMs)
    : m_driver(params, rows, view, messages, system, pauseMs)
    , m_journal(std::make_unique<BatchJournal>(params.BatchJournalFile, params.FFmpegExe, messages))
    , m_journaled(std::make_unique<JournalUnlessEnded>(*m_journal, std::move(programEnding),
                                                       [this] { return m_pspCopy && !m_pspCopy->complete(); }))
    , m_relay(std::make_unique<CopyRelay>(m_pspCopy))
    , m_estimate(std::make_unique<PspSpaceEstimate>())
{
    // The callback is taken out of the member before it is called, so it runs once and may itself
    // begin a new preparation.
    connect(m_estimate.get(), &PspSpaceEstimate::estimated, this, [this](qint64 bytes) {
        if (const auto then = std::exchange(m_estimated, {}))
            then(bytes);
    });
    m_driver.addObserver(*m_journaled);
    m_driver.addObserver(keepAwake);
    m_driver.addObserver(*m_relay);
    m_driver.setFinalStep(m_relay.get());
    // The step goes before the signal is passed on, so a listener that starts the next batch does
    // not copy to the old stick.
    connect(&m_driver, &BatchDriver::ended, this, [this](const BatchOutcome &outcome) {
        m_pspCopy.reset();
        Q_EMIT ended(outcome);
    });
}

// Defined here because deleting the relay needs the whole CopyRelay class.
BatchLauncher::~BatchLauncher() = default;

void BatchLauncher::continueWith(const BatchRecord &record)
{
    m_journal->continueWith(record);
}

void BatchLauncher::preparePspCopy(const BatchJob &job, const FileListModel &rows, QList<PspStick> sticks,
                                   const StickPicker &pick, PspEjector *ejector, PspCopyPrepared prepared)
{
    // An earlier preparation is given up without an answer: its `prepared` is not called.
    cancelPreparation();
    if (running())
        return prepared(PspCopyRefusal::NoStick, QString());
    m_pspCopy.reset();
    // A continued batch goes on copying to the stick it copied to.
    if (!job.pspMountPoint.isEmpty())
        sticks.removeIf([&job](const PspStick &stick) { return stick.mountPoint != job.pspMountPoint; });
    // Also the answer when a continued batch's stick is not there; no other stick takes its place.
    if (sticks.isEmpty())
        return prepared(PspCopyRefusal::NoStick, QString());
    qsizetype chosen = 0;
    if (sticks.size() > 1) {
        if (!pick)
            return prepared(PspCopyRefusal::Several, QString());
        // An index outside the list, such as -1, means that nothing was picked.
        chosen = pick(sticks);
        if (chosen < 0 || chosen >= sticks.size())
            return prepared(PspCopyRefusal::NotPicked, QString());
    }
    const PspStick stick = sticks.at(chosen);
    // The step keeps this bare pointer, so the ejector must outlive it.
    PspEjector *const eject = job.options.EjectPsp ? ejector : nullptr;
    // Stored before the estimate starts, so that its result finds it. An empty shortfall means the
    // files fit, and the step is then in place before `prepared` is called.
    m_estimated = [this, stick, eject, prepared = std::move(prepared)](qint64 needed) {
        const QString shortfall = PspSpace::shortfall(needed, stick.freeBytes, stick.mountPoint);
        if (shortfall.isEmpty())
            m_pspCopy = std::make_unique<PspCopyStep>(stick, eject);
        prepared(shortfall.isEmpty() ? PspCopyRefusal::None : PspCopyRefusal::NoRoom, shortfall);
    };
    m_estimate->start(job, rows);
}

bool BatchLauncher::preparing() const
{
    return m_estimate->isRunning();
}

void BatchLauncher::cancelPreparation()
{
    m_estimate->stop();
    m_estimated = {};
}

bool BatchLauncher::start(const BatchJob &job)
{
    if (preparing())
        return false;
    if (!m_pspCopy)
        return m_driver.start(job);
    // The caller's job stays as it is. The mount point in the copy is what preparePspCopy() goes
    // by when a batch is continued.
    BatchJob copying = job;
    copying.pspMountPoint = m_pspCopy->stick().mountPoint;
    return m_driver.start(copying);
}

// A prepared step is dropped only while no batch runs, since a running one still copies through
// it.
bool BatchLauncher::startScript(const BatchJob &job, const QString &fileName, std::optional<ScriptWriter::Kind> kind)
{
    if (preparing())
        return false;
    // A script copies nothing.
    if (!running())
        m_pspCopy.reset();
    return m_driver.startScript(job, fileName, kind);
}
