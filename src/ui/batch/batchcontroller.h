#pragma once

#include "psp/pspstick.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class BatchDriver;
class BatchLauncher;
class DesktopNotifier;
class FileListModel;
class MessageSink;
class QSystemTrayIcon;
class QWidget;
class SettingsBinding;
class SleepInhibitor;
class SleepWhileConvertingGuard;
class SystemActions;
class Dialogs;
class TFormErrors;
class TFormProgress;
class UDisksSticks;
class WindowBatchView;
struct BatchJob;
struct BatchOutcome;
struct BatchRecord;
struct TAppParams;

// The window's batches: the driver (made once the progress and errors windows are known),
// conversions and scripts, stopping, the close that waits for a batch, the offer to continue
// an unfinished batch, and the notice of a batch's end.
class BatchController : public QObject
{
    Q_OBJECT

public:
    BatchController(TAppParams &params, FileListModel &model, SettingsBinding &settings, MessageSink &messages,
                    Dialogs &dialogs, QWidget &window, QSystemTrayIcon *tray);
    ~BatchController() override;

    // Not during a batch.
    void setWindows(TFormProgress *progress, TFormErrors *errors);
    // Not during a batch; nullptr restores the real ones.
    void setSystemActions(SystemActions *system);
    // nullptr restores the tray's balloon or the desktop's notification service.
    void setNotifier(DesktopNotifier *notifier);
    // Where "Copy to the PSP" looks for the stick; empty: the mounted volumes and udisks2.
    void setPspFinder(std::function<QList<PspStick>()> finder) { m_pspFinder = std::move(finder); }
    BatchDriver *driver() const;
    bool converting() const;
    // A batch waits for the room on the PSP to be known before it starts.
    bool preparing() const;

    // Closes the window; during a batch, once the batch has ended.
    void closeProgram();
    // Whether the window may close now. During a batch it asks once whether to stop it, and
    // a yes closes the window when the batch has ended.
    bool mayClose();
    // The program was told to end: closes the window without a question; a running batch is
    // stopped first, and its journal stays so that the batch can be continued.
    void endProgram();
    void offerUnfinishedBatch();

    void convert();
    // The script dialog starts in startDir.
    void saveScript(const QString &startDir);

Q_SIGNALS:
    // A batch locks the window while it runs.
    void lockRequested(bool locked);
    // A continued batch replaced the rows and the settings.
    void restored();
    // A batch has ended and the window stays.
    void finished();

private:
    // Starts one batch (a script when scriptFile is given); its end shows a failure and does a
    // close that came in meanwhile. `job` replaces the window's settings (a continued batch
    // brings its own); `copyPrepared`: its copy to the PSP was prepared already.
    void runBatch(const QString &scriptFile = QString(), const BatchJob *job = nullptr, bool copyPrepared = false);
    // Restores the list and the settings of an unfinished batch and runs the rest of it.
    void continueBatch(const BatchRecord &record, bool copyPrepared);
    void batchEnded(const BatchOutcome &outcome);
    BatchJob currentJob() const;
    void rebuildDriver();
    // For a batch of `rows` whose results go to the PSP: the stick (the one a continued batch
    // copied to; the user picks among several) and its room, before anything runs. `ready` is
    // called once the room is known, not at all when the batch must not start (a message was
    // shown).
    void preparePspCopy(const BatchJob &job, const FileListModel &rows, std::function<void()> ready);
    // Drops the copy to the PSP that waits for its room.
    void cancelPreparation();

    TAppParams &m_params;
    FileListModel &m_model;
    SettingsBinding &m_settings;
    MessageSink &m_messages;
    Dialogs &m_dialogs;
    QWidget &m_window;
    TFormProgress *m_progress = nullptr;
    TFormErrors *m_errors = nullptr;
    std::unique_ptr<SystemActions> m_platformSystem;
    SystemActions *m_system = nullptr;
    std::unique_ptr<WindowBatchView> m_view;
    std::unique_ptr<SleepInhibitor> m_inhibitor;
    std::unique_ptr<SleepWhileConvertingGuard> m_awake;
    std::unique_ptr<UDisksSticks> m_udisks;
    std::function<QList<PspStick>()> m_pspFinder;
    std::unique_ptr<BatchLauncher> m_launcher;
    std::unique_ptr<DesktopNotifier> m_busNotifier;
    std::unique_ptr<DesktopNotifier> m_trayNotifier;
    QSystemTrayIcon *m_tray;
    DesktopNotifier *m_notifier = nullptr;
    QMetaObject::Connection m_abortConnection;
    bool m_closePending = false;
    // The program's encoder while a continued batch runs with its own.
    std::optional<QString> m_ownFFmpeg;
};
