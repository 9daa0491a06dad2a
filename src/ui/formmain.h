#pragma once

#include "app/appparams.h"
#include "app/encodersettings.h"
#include "widgets/dialogs.h"
#include "maincommands.h"
#include "toolwindowcommands.h"

#include "psp/pspstick.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class BatchController;
class BatchDriver;
class DesktopLinks;
class DesktopNotifier;
class FileListController;
class FileListModel;
class FileListView;
class MainActions;
class ProfileController;
class QAction;
class QMenu;
class QSystemTrayIcon;
class QToolBar;
class SettingsBinding;
class SystemActions;
class ToolWindowCommands;
class WindowCommands;
class WindowSettingsStore;
class SettingsPanels;
class Translators;
class VerticalScrollArea;

// The main window: builds its parts and hands the list, the settings, the profiles and the
// batches to their controllers; keeps the window's own commands.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    // Runs the start-up sequence. startFiles are the files the program was started with.
    // dialogs defaults to Qt's own.
    TFormMain(TAppParams &params, Translators &translators, const QStringList &startFiles = QStringList(),
              std::unique_ptr<Dialogs> dialogs = nullptr, QWidget *parent = nullptr);
    ~TFormMain() override;

    // --- What the batch driver and the tool windows use ---
    FileListModel &fileList() { return *m_model; }
    TEncoderSettings encoderSettings() const;
    void setEncoderSettings(const TEncoderSettings &settings);
    TOutputOptions outputOptions() const;
    void setOutputOptions(const TOutputOptions &options);
    // Also builds the batch driver once the progress and errors windows are known. Not during a batch.
    void setToolWindows(const ToolWindows &windows);
    // What a batch may do to the program and the computer afterwards. By default the real ones
    // (power-off through the system); tests pass fakes. Not during a batch; nullptr restores
    // the default.
    void setSystemActions(SystemActions *system);
    // Where "Copy to the PSP" looks for the stick; by default the mounted volumes and udisks2.
    // Tests pass their own. An empty function restores the default.
    void setPspFinder(std::function<QList<PspStick>()> finder);
    // Where the summary of a batch that ends while the window is not active goes; by default the
    // tray's balloon or the desktop's notification service. nullptr restores the default.
    void setNotifier(DesktopNotifier *notifier);
    // The driver of this window's batches; nullptr until the progress and errors windows are set.
    BatchDriver *batchDriver() const;
    bool converting() const;
    // Closes the window the usual way; during a batch, once the batch has ended. The
    // after-conversion actions end the program through this.
    void closeProgram();
    // The program was told to end (SIGTERM, SIGHUP): as closeProgram, but a running batch is
    // stopped first, its journal kept, and an open question goes unanswered.
    void endProgram();
    // Offers to continue the batch that an earlier run left unfinished; a yes loads its rows and
    // settings and starts it. Called once the window is up.
    void offerUnfinishedBatch();
    // Starting folder of the Add files and script dialogs: the folder of the last file added.
    QString lastDir() const;

    // Locks the window around a batch: the settings and the commands that would change them or
    // start another batch; the list stays open. Until EnableAll, InitControls keeps those
    // commands disabled.
    void DisableAll();
    void EnableAll();
    bool isLocked() const;

    // Size and place before any settings file: the design size in the real font, grown to what
    // the panels need, centred on the available part of the screen and fitting in it.
    void setFirstStartGeometry(const QRect &available);

    // --- Commands and refresh ---
    bool AddToList(const QString &fileName);
    // Adds the files that checkFileForList lets through and names the others in one warning.
    void addFiles(const QStringList &paths);
    void InitControls();
    void WMDropFiles(const QList<QUrl> &urls);

    // Every command, in declaration order.
    const QList<QAction *> &Actions() const;

    // The close sequence (settings file, last-session profile) without closing the window;
    // closeEvent runs it once no batch is running. Runs once.
    void FormClose();

public Q_SLOTS:
    void actEscExecute();
    void actShowHideFileInfoExecute();

Q_SIGNALS:
    // The close sequence ran: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void FormCreate(const QStringList &startFiles);
    void createActions();
    void createToolBar();
    void createMenus();
    void createPanels();
    void createTray();
    // Size and status columns wide enough for every size text and for every status in both languages.
    void fitListColumns();
    void updateMinimumSize();
    void SetLang();
    QAction *action(const char *name) const;
    // Takes the user to the field the last value warning was about.
    void showInvalidField();
    // The selection changed: the file info window follows while it is shown.
    void lvSelectItem();
    void updateOpenDirectoryCaption();

    TAppParams &m_params;
    Translators &m_translators;
    std::unique_ptr<Dialogs> m_dialogs;
    FileListModel *m_model = nullptr;
    std::unique_ptr<MessageSink> m_messages;
    std::optional<SettingField> m_invalidField;
    bool m_closed = false;
    QPointer<QWidget> m_focusBeforeLock;

    MainControllers m_c;
    MainActions *m_actions = nullptr;
    SettingsBinding *m_settings = nullptr;
    WindowSettingsStore *m_store = nullptr;

    QToolBar *tbMain = nullptr;
    FileListView *lv = nullptr;
    QWidget *pnMid = nullptr;
    SettingsPanels *pnBottom = nullptr;
    VerticalScrollArea *scrollBottom = nullptr;
    QMenu *popLv = nullptr;
    QMenu *popTi = nullptr;
    QSystemTrayIcon *ti = nullptr;
};
