#pragma once

#include "batch/batchdriver.h"
#include "batch/batchfinalstep.h"
#include "batch/batchobserver.h"
#include "psp/pspstick.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class BatchJournal;
class JournalUnlessEnded;
class PspCopyStep;
class PspEjector;
class PspSpaceEstimate;
struct BatchRecord;

// What keeps a conversion from copying its results to the PSP, found before anything runs.
enum class PspCopyRefusal {
    None,      // the copy is prepared
    NoStick,   // no stick to copy to
    Several,   // several sticks and none picked by the owner's rule
    NotPicked, // the user picked none of several
    NoRoom,    // the stick lacks the room; the shortfall words it
};

// The batches of the window or of the command line, wired once: the driver, the journal that lets
// an interrupted batch be continued (kept when the program is told to end meanwhile), the guard
// that keeps the computer awake, the stick, its room and the copy to the PSP. The owner only
// configures a batch, starts it and listens to ended().
class BatchLauncher : public QObject
{
    Q_OBJECT

public:
    // `keepAwake` follows the conversions; `programEnding` tells whether the program was told to
    // end (the journal then stays). Everything given outlives the launcher.
    BatchLauncher(const TAppParams &params, FileListModel &rows, BatchView &view, MessageSink &messages,
                  SystemActions &system, BatchObserver &keepAwake, std::function<bool()> programEnding,
                  int pauseMs);
    ~BatchLauncher() override;

    BatchDriver &driver() { return m_driver; }
    const BatchDriver &driver() const { return m_driver; }
    bool running() const { return m_driver.running(); }

    // The next conversion continues the unfinished batch of `record`.
    void continueWith(const BatchRecord &record);

    // Picks one of several sticks: its index, or -1 for none.
    using StickPicker = std::function<qsizetype(const QList<PspStick> &sticks)>;
    // `shortfall` words a NoRoom.
    using PspCopyPrepared = std::function<void(PspCopyRefusal refusal, const QString &shortfall)>;
    // Prepares the next conversion of `job` over `rows` to copy its results to one of `sticks`
    // (a continued batch's own stick when it names one; `pick` decides among several, without it
    // several refuse) once its room is checked; `ejector` ejects the stick after the last copy
    // when the job asks for it. The stick is chosen at once; the room is estimated without
    // waiting (the files the list has not read are probed on a thread of their own), and
    // `prepared` hears the answer: at once when no stick is chosen, else once the room is known.
    void preparePspCopy(const BatchJob &job, const FileListModel &rows, QList<PspStick> sticks,
                        const StickPicker &pick, PspEjector *ejector, PspCopyPrepared prepared);
    // The room of a copy to the PSP is being estimated.
    bool preparing() const;
    // Drops the preparation under way; its answer never comes.
    void cancelPreparation();
    // The prepared copy of the batch to come or running; nullptr without one.
    const PspCopyStep *pspCopy() const { return m_pspCopy.get(); }

    // As BatchDriver's; a prepared copy to the PSP goes with the conversion (which then names its
    // stick) and is let go after it. Nothing starts while a copy is being prepared.
    bool start(const BatchJob &job);
    bool startScript(const BatchJob &job, const QString &fileName,
                     std::optional<ScriptWriter::Kind> kind = std::nullopt);

Q_SIGNALS:
    void ended(const BatchOutcome &outcome);

private:
    class CopyRelay;

    BatchDriver m_driver;
    std::unique_ptr<BatchJournal> m_journal;
    std::unique_ptr<JournalUnlessEnded> m_journaled;
    std::unique_ptr<PspCopyStep> m_pspCopy;
    std::unique_ptr<CopyRelay> m_relay;
    std::unique_ptr<PspSpaceEstimate> m_estimate;
    // What to do with the estimate under way.
    std::function<void(qint64 bytes)> m_estimated;
};
