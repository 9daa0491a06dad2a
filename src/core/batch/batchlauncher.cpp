/*
 * Starts conversion batches and scripts through one driver, with a journal and an optional copy to
 * the PSP attached to it. A copy is prepared first, which writes the chosen stick into the job;
 * the same job is then started. The driver's observers are registered once, in the constructor, so
 * a relay stands in for the copy step, which comes and goes with the batches. When the driver
 * reports the end, the step is dropped before the launcher's own signal goes out.
 */
#include "batch/batchlauncher.h"

#include "app/appparams.h"
#include "batch/batchjournal.h"
#include "batch/journalunlessended.h"
#include "psp/pspcopystep.h"
#include "psp/pspspace.h"

// Passes the batches on to the copy to the PSP while one is prepared: the driver keeps its
// observers and final step for as long as it lives.
class BatchLauncher::CopyRelay : public BatchObserver, public BatchFinalStep
{
public:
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
    void rowFinished(int index, RowResult result, const QString &output, const QString &status) override
    {
        if (m_step)
            m_step->rowFinished(index, result, output, status);
    }
    // Nothing is passed on: the launcher drops the step when the driver signals the end.
    void batchEnded() override {}
    bool start(BatchView &view, ErrorLog &errors, const Copied &copied, std::function<void()> done) override
    {
        // Without a step this is false, and `done` is neither moved nor called.
        return m_step && m_step->start(view, errors, copied, std::move(done));
    }
    void stop() override
    {
        if (m_step)
            m_step->stop();
    }

private:
    // Refers to the launcher's pointer, not to a step, so a step prepared or dropped later is seen
    // at the next call.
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
{
    m_driver.addObserver(*m_journaled);
    m_driver.addObserver(keepAwake);
    m_driver.addObserver(*m_relay);
    m_driver.setFinalStep(m_relay.get());
    // The reset comes before the signal, so that a copy prepared by a receiver of `ended` is not
    // thrown away.
    connect(&m_driver, &BatchDriver::ended, this, [this](const BatchOutcome &outcome) {
        m_pspCopy.reset();
        Q_EMIT ended(outcome);
    });
}

// Defaulted here because CopyRelay is a complete type only in this file, and its unique_ptr needs
// that to delete it.
BatchLauncher::~BatchLauncher() = default;

void BatchLauncher::continueWith(const BatchRecord &record)
{
    m_journal->continueWith(record);
}

PspCopyRefusal BatchLauncher::preparePspCopy(BatchJob &job, const FileListModel &rows, QList<PspStick> sticks,
                                             const StickPicker &pick, PspEjector *ejector, QString &shortfall)
{
    // Checked before the reset, which would destroy the step a running batch is using.
    if (running())
        return PspCopyRefusal::NoStick;
    m_pspCopy.reset();
    // A continued batch goes on copying to the stick it copied to.
    if (!job.pspMountPoint.isEmpty())
        sticks.removeIf([&job](const PspStick &stick) { return stick.mountPoint != job.pspMountPoint; });
    // Also the case when a continued batch's stick is not among those given.
    if (sticks.isEmpty())
        return PspCopyRefusal::NoStick;
    qsizetype chosen = 0;
    if (sticks.size() > 1) {
        if (!pick)
            return PspCopyRefusal::Several;
        chosen = pick(sticks);
        // With two sticks only 0 and 1 are accepted; -1 or 2 counts as no choice.
        if (chosen < 0 || chosen >= sticks.size())
            return PspCopyRefusal::NotPicked;
    }
    const PspStick &stick = sticks.at(chosen);
    shortfall = PspSpace::shortfall(PspSpace::expectedBytes(job, rows), stick.freeBytes, stick.mountPoint);
    if (!shortfall.isEmpty())
        return PspCopyRefusal::NoRoom;
    // Reached only after every refusal, so a refused job keeps its mount point unchanged.
    job.pspMountPoint = stick.mountPoint;
    m_pspCopy = std::make_unique<PspCopyStep>(stick, job.options.EjectPsp ? ejector : nullptr);
    return PspCopyRefusal::None;
}

bool BatchLauncher::start(const BatchJob &job)
{
    return m_driver.start(job);
}

bool BatchLauncher::startScript(const BatchJob &job, const QString &fileName, std::optional<ScriptWriter::Kind> kind)
{
    // A script copies nothing.
    if (!running())
        m_pspCopy.reset();
    return m_driver.startScript(job, fileName, kind);
}
