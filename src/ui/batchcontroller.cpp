/*
 * Runs batches for the main window: it builds the driver with its view and observers, assembles
 * the job and settles what happens when the program is to close meanwhile. A normal conversion, a
 * saved script and a continued batch all go through runBatch(), which gets control back only when
 * the driver is done. There is no driver until setWindows() has supplied both windows. While
 * converting() holds, windows and system actions are not exchanged and no second batch starts, and
 * a requested close waits in m_closePending until runBatch() acts on it.
 */
#include "batchcontroller.h"

#include "batchendnotice.h"
#include "dialogs.h"
#include "formprogress.h"
#include "settingsbinding.h"
#include "traynotifier.h"
#include "unfinishedbatchoffer.h"
#include "windowbatchview.h"

#include "app/appparams.h"
#include "batch/batchdriver.h"
#include "batch/batchjournal.h"
#include "batch/journalunlessended.h"
#include "ffmpeg/numbercheck.h"
#include "model/filelistmodel.h"
#include "platform/desktopnotifier.h"
#include "platform/logindinhibitor.h"
#include "platform/platformsystemactions.h"
#include "platform/sleepinhibitor.h"
#include "platform/udisks.h"
#include "process/endsignals.h"
#include "psp/pspcopystep.h"
#include "psp/pspspace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSystemTrayIcon>

#include <utility>

// Passes a batch on to the copy to the PSP when the batch has one: the driver keeps its observers
// and final step for as long as it lives.
class PspCopyRelay : public BatchObserver, public BatchFinalStep
{
public:
    // Null for a batch without a copy to the PSP; each call below then does nothing. runBatch()
    // replaces it before every run, so a step never serves a later batch.
    std::unique_ptr<PspCopyStep> step;

    void batchStarted(const BatchJob &job, const FileListModel &rows) override
    {
        if (step)
            step->batchStarted(job, rows);
    }
    void thumbnailMade(int index, const QString &thumbnail) override
    {
        if (step)
            step->thumbnailMade(index, thumbnail);
    }
    void rowFinished(int index, const RowOutcome &outcome, const QString &output) override
    {
        if (step)
            step->rowFinished(index, outcome, output);
    }
    void batchEnded() override {}
    void run(BatchView &view, ErrorLog &errors, const std::function<bool()> &stopRequested,
             const Copied &copied) override
    {
        if (step)
            step->run(view, errors, stopRequested, copied);
    }
};

// The callbacks given to the system actions and to the journal's wrapper run later, not here: the
// second one reads m_pspCopy->step at that time and so sees the step of the batch then running.
BatchController::BatchController(TAppParams &params, FileListModel &model, SettingsBinding &settings,
                                 MessageSink &messages, Dialogs &dialogs, QWidget &window, QSystemTrayIcon *tray)
    : QObject(&window)
    , m_params(params)
    , m_model(model)
    , m_settings(settings)
    , m_messages(messages)
    , m_dialogs(dialogs)
    , m_window(window)
    , m_platformSystem(std::make_unique<PlatformSystemActions>([this] { closeProgram(); }))
    , m_system(m_platformSystem.get())
    , m_journal(std::make_unique<BatchJournal>(params.BatchJournalFile, params.FFmpegExe, messages))
    , m_journaled(std::make_unique<JournalUnlessEnded>(
          *m_journal, [] { return EndSignals::received() != 0; },
          [this] { return m_pspCopy->step && !m_pspCopy->step->complete(); }))
    , m_inhibitor(std::make_unique<LogindSleepInhibitor>())
    , m_awake(std::make_unique<SleepWhileConvertingGuard>(*m_inhibitor))
    , m_udisks(std::make_unique<UDisksSticks>())
    , m_pspCopy(std::make_unique<PspCopyRelay>())
    , m_busNotifier(std::make_unique<DBusNotifier>())
    , m_trayNotifier(std::make_unique<TrayNotifier>(tray, *m_busNotifier))
    , m_tray(tray)
    , m_notifier(m_trayNotifier.get())
{
}

BatchController::~BatchController() = default;

void BatchController::setWindows(TFormProgress *progress, TFormErrors *errors)
{
    // A running driver works with the view built on the old windows, so they cannot be exchanged
    // under it.
    if (converting())
        return;
    m_progress = progress;
    m_errors = errors;
    rebuildDriver();
}

void BatchController::setSystemActions(SystemActions *system)
{
    if (converting())
        return;
    // Null goes back to the platform's own actions. The driver holds the actions by reference,
    // hence the rebuild.
    m_system = system ? system : m_platformSystem.get();
    rebuildDriver();
}

void BatchController::setNotifier(DesktopNotifier *notifier)
{
    // No rebuild is needed: the notifier is looked up only when a batch ends.
    m_notifier = notifier ? notifier : m_trayNotifier.get();
}

void BatchController::rebuildDriver()
{
    // The progress window can outlive the driver, so its connection is cut by hand; otherwise each
    // rebuild would add one more call of requestAbort() per click. The driver goes before the view
    // it refers to.
    disconnect(m_abortConnection);
    m_driver.reset();
    m_view.reset();
    if (!m_progress || !m_errors)
        return;
    m_view = std::make_unique<WindowBatchView>(*m_progress, *m_errors);
    connect(m_view.get(), &WindowBatchView::lockChanged, this, &BatchController::lockRequested);
    connect(m_view.get(), &WindowBatchView::batchProgress, this, [this](int percent, const QString &times) {
        if (m_tray)
            m_tray->setToolTip(tr("Quorvex: converting %1 %\n%2").arg(percent).arg(times));
    });
    connect(m_view.get(), &WindowBatchView::batchEnded, this, [this](const QString &summary) {
        if (m_tray)
            m_tray->setToolTip(QStringLiteral("Quorvex\n") + summary);
        // Any window of the program, the progress window too, has the user's eyes.
        BatchEndNotice([] { return QApplication::activeWindow() != nullptr; }, *m_notifier).batchFinished(summary);
    });
    // The driver needs the view to be constructed and the view needs the driver's state, so
    // attach() can only follow here.
    m_driver = std::make_unique<BatchDriver>(m_params, m_model, *m_view, m_messages, *m_system, 150);
    m_view->attach(m_driver->state());
    m_driver->addObserver(*m_journaled);
    m_driver->addObserver(*m_awake);
    m_driver->addObserver(*m_pspCopy);
    m_driver->setFinalStep(m_pspCopy.get());
    m_abortConnection = connect(m_progress, &TFormProgress::abortRequested, this, [this] {
        if (m_driver)
            m_driver->requestAbort();
    });
}

bool BatchController::converting() const
{
    return m_driver && m_driver->state().Converting;
}

// Called back by the platform's system actions, possibly while the batch is still ending; the
// close is then left to runBatch().
void BatchController::closeProgram()
{
    if (converting())
        m_closePending = true;
    else
        m_window.close();
}

bool BatchController::mayClose()
{
    // The running batch still uses the window: stop it, and close once it has ended.
    if (!converting())
        return true;
    // With a close already pending the user is not asked a second time; the window just stays open
    // until the batch has ended.
    if (!m_closePending
        && m_dialogs.askYesNo(&m_window,
                              QCoreApplication::translate("TFormMain", "A conversion is running. Stop it and quit?"))) {
        m_closePending = true;
        m_driver->requestAbort();
    }
    // False after a yes too: runBatch() closes the window itself once the driver has returned.
    return false;
}

// Unlike mayClose(), stops a running batch without asking.
void BatchController::endProgram()
{
    if (!converting()) {
        m_window.close();
        return;
    }
    m_closePending = true;
    m_driver->requestAbort();
}

// A snapshot of the settings as they are now; changing them later does not alter the job that was
// built.
BatchJob BatchController::currentJob() const
{
    BatchJob job;
    job.settings = m_settings.encoderSettings();
    job.options = m_settings.outputOptions();
    job.resolutionList = m_settings.resolutions();
    job.decimalSeparator = systemDecimalSeparator();
    job.jobs = m_params.SimultaneousConversions;
    return job;
}

void BatchController::offerUnfinishedBatch()
{
    if (!m_driver || converting())
        return;
    const std::optional<BatchRecord> record = UnfinishedBatchOffer(m_dialogs, &m_window).ask(m_params.BatchJournalFile);
    if (!record)
        return;
    // The rows are first loaded into a scratch list, so that the user's list is cleared only once
    // the record has proved loadable and a needed PSP is ready. A record whose rows do not load
    // would fail at every start, so its journal is removed.
    FileListModel rows;
    if (!loadUnfinishedRows(*record, rows)) {
        discardUnfinishedBatch(m_params.BatchJournalFile);
        return;
    }
    // A batch that cannot copy to its stick now (not there, or without the room) is not restored:
    // its journal waits.
    std::unique_ptr<PspCopyStep> copy;
    if (record->job.options.AfterConversion == AfterConversionAction::CopyToPsp
        && !(copy = preparePspCopy(record->job, rows)))
        return;
    m_model.clear();
    loadUnfinishedRows(*record, m_model);
    m_settings.setEncoderSettings(record->job.settings);
    m_settings.setOutputOptions(record->job.options);
    // The encoder is swapped only for the length of runBatch(), which returns after the batch, and
    // is put back below.
    Q_EMIT restored();
    // The batch runs with the encoder it was started with; the program's setting stays.
    const QString ffmpeg = std::exchange(m_params.FFmpegExe, record->ffmpeg);
    // Must precede the run, so that the journal knows the batch it continues when the driver
    // starts.
    m_journal->continueWith(*record);
    runBatch(QString(), &record->job, std::move(copy));
    m_params.FFmpegExe = ffmpeg;
}

// An empty `scriptFile` converts, any other writes the job to that file. Without `given` the
// current settings make the job. `copy` is a step already prepared by offerUnfinishedBatch(), so
// that the user is not asked for a stick twice.
void BatchController::runBatch(const QString &scriptFile, const BatchJob *given, std::unique_ptr<PspCopyStep> copy)
{
    if (!m_driver || converting())
        return;
    BatchJob job = given ? *given : currentJob();
    // The order of the tests matters: a script or a step already at hand skips the search for a
    // PSP. A search that ends without a step cancels the batch before anything has started.
    if (scriptFile.isEmpty() && job.options.AfterConversion == AfterConversionAction::CopyToPsp && !copy
        && !(copy = preparePspCopy(job, m_model)))
        return;
    // Kept in the job so that, if the batch is continued later, preparePspCopy() can look for this
    // same stick.
    if (copy)
        job.pspMountPoint = copy->stick().mountPoint;
    // Moved even when null, which clears the step of the batch before.
    m_pspCopy->step = std::move(copy);
    try {
        if (scriptFile.isEmpty())
            m_driver->actConvertExecute(job);
        else
            m_driver->actSaveBATExecute(job, scriptFile);
    } catch (const std::exception &e) {
        // The driver has unlocked the window on its way out.
        m_dialogs.error(&m_window, QString::fromUtf8(e.what()));
    }
    // Reached after a failure too, so a pending close is never lost. The flag is cleared first,
    // and finished() is not emitted when the window is closing.
    if (m_closePending) {
        m_closePending = false;
        m_window.close();
        return;
    }
    Q_EMIT finished();
}

// Returns null when the batch must not run: no stick, the choice cancelled or too little room.
// Except for a cancelled choice, the user has been told why.
std::unique_ptr<PspCopyStep> BatchController::preparePspCopy(const BatchJob &job, const FileListModel &rows)
{
    QList<PspStick> sticks = m_pspFinder ? m_pspFinder() : findPspSticks(*m_udisks);
    // A continued batch goes on copying to the stick it copied to.
    if (!job.pspMountPoint.isEmpty()) {
        // With sticks at /media/a and /media/b and a job that names /media/b, only the second
        // stays, and the question below is skipped.
        sticks.removeIf([&job](const PspStick &stick) { return stick.mountPoint != job.pspMountPoint; });
        if (sticks.isEmpty()) {
            m_dialogs.warning(&m_window, tr("The unfinished batch copies to the PSP at %1, which is not connected. "
                                            "Connect it in USB mode and start Quorvex again to continue the batch.")
                                             .arg(job.pspMountPoint));
            return nullptr;
        }
    }
    if (sticks.isEmpty()) {
        m_dialogs.warning(&m_window, tr("No PSP found. Connect it in USB mode (it appears as a memory stick with a "
                                        "PSP folder), or choose another action after conversion."));
        return nullptr;
    }
    // A single stick is taken without asking.
    qsizetype chosen = 0;
    if (sticks.size() > 1) {
        QStringList names;
        for (const PspStick &stick : sticks)
            names << stick.description();
        chosen = m_dialogs.pickOne(&m_window, tr("Several PSPs are connected. Copy to:"), names);
        // An index outside the list, such as -1, counts as no choice.
        if (chosen < 0 || chosen >= sticks.size())
            return nullptr;
    }
    const PspStick &stick = sticks.at(chosen);
    const QString shortfall
        = PspSpace::shortfall(PspSpace::expectedBytes(job, rows), stick.freeBytes, stick.mountPoint);
    // An empty text means that the expected size of the rows fits into the stick's free space.
    if (!shortfall.isEmpty()) {
        m_dialogs.warning(&m_window, shortfall);
        return nullptr;
    }
    // UDisks is handed over only if the job has EjectPsp set.
    return std::make_unique<PspCopyStep>(stick, job.options.EjectPsp ? m_udisks.get() : nullptr);
}

void BatchController::actConvertExecute()
{
    runBatch();
}

void BatchController::actSaveBATExecute(const QString &startDir)
{
    if (!m_driver || converting())
        return;
    // Two name and pattern pairs joined by "|", the form that TDialogs::qtFilter() splits; "sh" is
    // the suffix for a name typed without one.
    const QString file = m_dialogs.saveFile(
        &m_window, startDir,
        {QCoreApplication::translate("TFormMain", "Shell scripts (*.sh)|*.sh") + QLatin1Char('|')
             + QCoreApplication::translate("TFormMain", "Batch files (*.BAT)|*.bat"),
         QStringLiteral("sh")});
    // Empty when the dialog was cancelled; an empty name would make runBatch() convert instead of
    // writing a script.
    if (!file.isEmpty())
        runBatch(file);
}
