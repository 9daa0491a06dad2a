/*
 * Connects the main window with the batch machinery: it builds the job from the settings, starts
 * or continues a batch, and reacts to its end. View and launcher exist only once both windows are
 * set; until then requests to convert do nothing. Starting goes through runBatch, which first
 * checks the stick when the results are to be copied to a PSP. Closing the program during a batch
 * is put off: a flag is set, and batchEnded closes the window.
 */
#include "batch/batchcontroller.h"

#include "batch/batchendnotice.h"
#include "widgets/dialogs.h"
#include "batch/formprogress.h"
#include "settings/settingsbinding.h"
#include "batch/traynotifier.h"
#include "batch/unfinishedbatchoffer.h"
#include "batch/windowbatchview.h"

#include "app/appparams.h"
#include "batch/batchdriver.h"
#include "batch/batchjournal.h"
#include "launch/batchlauncher.h"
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
    , m_inhibitor(std::make_unique<LogindSleepInhibitor>())
    , m_awake(std::make_unique<SleepWhileConvertingGuard>(*m_inhibitor))
    , m_udisks(std::make_unique<UDisksSticks>())
    , m_busNotifier(std::make_unique<DBusNotifier>())
    , m_trayNotifier(std::make_unique<TrayNotifier>(tray, *m_busNotifier))
    , m_tray(tray)
    , m_notifier(m_trayNotifier.get())
{
}

BatchController::~BatchController() = default;

// Refused during a batch, because rebuildDriver destroys the launcher that runs it. A null window
// leaves the controller without a launcher.
void BatchController::setWindows(TFormProgress *progress, TFormErrors *errors)
{
    if (converting())
        return;
    m_progress = progress;
    m_errors = errors;
    rebuildDriver();
}

// Null brings back the platform's own actions. The launcher is given a reference to the actions
// when it is built, so it has to be built again.
void BatchController::setSystemActions(SystemActions *system)
{
    if (converting())
        return;
    m_system = system ? system : m_platformSystem.get();
    rebuildDriver();
}

// Needs no rebuild: the handler for the batch's end reads `m_notifier` only when it runs.
void BatchController::setNotifier(DesktopNotifier *notifier)
{
    m_notifier = notifier ? notifier : m_trayNotifier.get();
}

// Null until both windows are set.
BatchDriver *BatchController::driver() const
{
    return m_launcher ? &m_launcher->driver() : nullptr;
}

void BatchController::rebuildDriver()
{
    // The progress window can outlive the rebuild, so its old connection is cut by hand; otherwise
    // one abort click would call the handler twice. Connections from the view and the launcher end
    // with those objects.
    disconnect(m_abortConnection);
    // The launcher goes before the view, which it was given by reference.
    m_launcher.reset();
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
    m_launcher = std::make_unique<BatchLauncher>(m_params, m_model, *m_view, m_messages, *m_system, *m_awake,
                                                 [] { return EndSignals::received() != 0; }, 150);
    // The view can be attached only now, since the state belongs to the driver that the launcher
    // has just made.
    m_view->attach(m_launcher->driver().state());
    connect(m_launcher.get(), &BatchLauncher::ended, this, &BatchController::batchEnded);
    m_abortConnection = connect(m_progress, &TFormProgress::abortRequested, this, [this] {
        if (m_launcher)
            m_launcher->driver().requestAbort();
    });
}

bool BatchController::converting() const
{
    return m_launcher && m_launcher->running();
}

bool BatchController::preparing() const
{
    return m_launcher && m_launcher->preparing();
}

void BatchController::cancelPreparation()
{
    if (m_launcher)
        m_launcher->cancelPreparation();
}

// Handed to the platform's system actions in the constructor. During a batch it only notes the
// wish to close and does not abort, unlike endProgram.
void BatchController::closeProgram()
{
    if (converting())
        m_closePending = true;
    else
        m_window.close();
}

// True means that the window may close at once. During a batch the answer is false even when the
// user agrees to quit: the abort is only requested, and batchEnded closes the window later.
bool BatchController::mayClose()
{
    // The running batch still uses the window: stop it, and close once it has ended.
    if (!converting()) {
        cancelPreparation();
        return true;
    }
    // Once closing is pending the user is not asked again.
    if (!m_closePending
        && m_dialogs.askYesNo(&m_window,
                              QCoreApplication::translate("TFormMain", "A conversion is running. Stop it and quit?"))) {
        m_closePending = true;
        m_launcher->driver().requestAbort();
    }
    return false;
}

// Quits without asking: a running batch is aborted, and the window closes when it has ended.
void BatchController::endProgram()
{
    if (!converting()) {
        cancelPreparation();
        m_window.close();
        return;
    }
    m_closePending = true;
    m_launcher->driver().requestAbort();
}

// Collects the settings as they are now into a job of its own.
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
    if (!m_launcher || converting() || preparing())
        return;
    const std::optional<BatchRecord> record = UnfinishedBatchOffer(m_dialogs, &m_window).ask(m_params.BatchJournalFile);
    if (!record)
        return;
    // Loaded into a separate list first, so the visible list stays as it is until the batch can
    // really continue.
    FileListModel rows;
    // A journal whose rows cannot be loaded is discarded, so it is not offered again at the next
    // start.
    if (!loadUnfinishedRows(*record, rows)) {
        discardUnfinishedBatch(m_params.BatchJournalFile);
        return;
    }
    // A batch that cannot copy to its stick now (not there, or without the room) is not restored:
    // its journal waits.
    if (record->job.options.AfterConversion == AfterConversionAction::CopyToPsp) {
        // The callback keeps its own copy of the record, because the local one ends with this
        // method.
        preparePspCopy(record->job, rows, [this, record = *record] { continueBatch(record, true); });
        return;
    }
    continueBatch(*record, false);
}

// Restores list and settings from the record, then starts the batch. `copyPrepared` tells runBatch
// that the stick has been checked already, which spares a second check.
void BatchController::continueBatch(const BatchRecord &record, bool copyPrepared)
{
    m_model.clear();
    loadUnfinishedRows(record, m_model);
    m_settings.setEncoderSettings(record.job.settings);
    m_settings.setOutputOptions(record.job.options);
    Q_EMIT restored();
    // The batch runs with the encoder it was started with; the program's setting comes back
    // at its end.
    m_ownFFmpeg = std::exchange(m_params.FFmpegExe, record.ffmpeg);
    // The launcher gets the record before runBatch starts it.
    m_launcher->continueWith(record);
    runBatch(QString(), &record.job, copyPrepared);
}

// An empty `scriptFile` converts; otherwise a script is written to that file. Without `given` the
// job comes from the current settings. The stick is checked only for a real conversion, as a
// script does not need it now.
void BatchController::runBatch(const QString &scriptFile, const BatchJob *given, bool copyPrepared)
{
    if (!m_launcher || converting() || preparing())
        return;
    // Copied, so `given` has to live only for the length of this call, and the callback below can
    // carry the job along.
    const BatchJob job = given ? *given : currentJob();
    if (scriptFile.isEmpty() && job.options.AfterConversion == AfterConversionAction::CopyToPsp && !copyPrepared) {
        // The batch starts once the stick's room is known.
        preparePspCopy(job, m_model, [this, job] { runBatch(QString(), &job, true); });
        return;
    }
    if (scriptFile.isEmpty())
        m_launcher->start(job);
    else
        m_launcher->startScript(job, scriptFile);
}

void BatchController::batchEnded(const BatchOutcome &outcome)
{
    // The program's own encoder comes back before any message is shown. Emptying `m_ownFFmpeg`
    // keeps the end of a later ordinary batch from restoring it again.
    if (m_ownFFmpeg)
        m_params.FFmpegExe = *std::exchange(m_ownFFmpeg, std::nullopt);
    // The driver has unlocked the window on its way out.
    if (outcome.failure)
        m_dialogs.error(&m_window, outcome.failureText());
    if (m_closePending) {
        // Cleared before closing, so that a window which stays open does not close at the end of
        // the next batch. finished() is not emitted on this path.
        m_closePending = false;
        m_window.close();
        return;
    }
    Q_EMIT finished();
}

// Needs `m_launcher`, which both callers check. `ready` runs only when the copy can go ahead; on
// any refusal the batch is not started.
void BatchController::preparePspCopy(const BatchJob &job, const FileListModel &rows, std::function<void()> ready)
{
    const QList<PspStick> sticks = m_pspFinder ? m_pspFinder() : findPspSticks(*m_udisks);
    // Copied because `job` is only a reference and the result callback may run after the caller
    // has returned.
    const QString continuedStick = job.pspMountPoint;
    m_launcher->preparePspCopy(
        job, rows, sticks,
        [this](const QList<PspStick> &found) {
            QStringList names;
            for (const PspStick &stick : found)
                names << stick.description();
            return m_dialogs.pickOne(&m_window, tr("Several PSPs are connected. Copy to:"), names);
        },
        m_udisks.get(),
        [this, continuedStick, ready = std::move(ready)](PspCopyRefusal refusal, const QString &shortfall) {
            switch (refusal) {
            case PspCopyRefusal::None:
                ready();
                return;
            case PspCopyRefusal::NoStick:
                // A continued batch goes on copying to the stick it copied to.
                if (!continuedStick.isEmpty()) {
                    m_dialogs.warning(&m_window,
                                      tr("The unfinished batch copies to the PSP at %1, which is not connected. "
                                         "Connect it in USB mode and start Quorvex again to continue the batch.")
                                          .arg(continuedStick));
                } else {
                    m_dialogs.warning(&m_window, tr("No PSP found. Connect it in USB mode (it appears as a memory "
                                                    "stick with a PSP folder), or choose another action after "
                                                    "conversion."));
                }
                return;
            case PspCopyRefusal::NoRoom:
                m_dialogs.warning(&m_window, shortfall);
                return;
            // No message for these two; the batch is just not started.
            case PspCopyRefusal::Several:
            case PspCopyRefusal::NotPicked:
                return;
            }
        });
}

void BatchController::convert()
{
    runBatch();
}

void BatchController::saveScript(const QString &startDir)
{
    // Checked before the dialog, so nobody picks a file for nothing; runBatch checks again, as
    // things may change while the dialog is open.
    if (!m_launcher || converting() || preparing())
        return;
    const QString file = m_dialogs.saveFile(
        &m_window, startDir,
        {QCoreApplication::translate("TFormMain", "Shell scripts (*.sh)|*.sh") + QLatin1Char('|')
             + QCoreApplication::translate("TFormMain", "Batch files (*.BAT)|*.bat"),
         QStringLiteral("sh")});
    // A cancelled dialog must stop here: runBatch takes an empty name as the order to convert.
    if (!file.isEmpty())
        runBatch(file);
}
