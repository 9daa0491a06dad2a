#pragma once

#include "app/appparams.h"
#include "app/encodersettings.h"
#include "dialogs.h"
#include "persistence/profiles.h"

#include <QList>
#include <QMainWindow>
#include <QUrl>
#include <memory>
#include <optional>

class FileListModel;
class FileListView;
class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSystemTrayIcon;
class QToolBar;

class BatchDriver;
class BatchJournal;
class SleepInhibitor;
class DesktopNotifier;
class SleepWhileConvertingGuard;
class SystemActions;
class TFormAbout;
class TFormCmdLine;
class TFormErrors;
class TFormFileInfo;
class TFormOptions;
class TFormProgress;
class TSettingsPanels;
class Translators;
class WindowBatchView;
struct BatchJob;

// The tool windows the main window shows and hides. Each may be absent (nullptr); batches need
// the progress and errors windows.
struct TToolWindows
{
    TFormProgress *progress = nullptr;
    TFormFileInfo *fileInfo = nullptr;
    TFormErrors *errors = nullptr;
    TFormCmdLine *cmdLine = nullptr;
    TFormOptions *options = nullptr;
    TFormAbout *about = nullptr;
};

class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    // Runs the start-up sequence. startFiles are the files the program was started with.
    // dialogs defaults to Qt's own.
    TFormMain(TAppParams &params, Translators &translators, const QStringList &startFiles = QStringList(),
              std::unique_ptr<TDialogs> dialogs = nullptr, QWidget *parent = nullptr);
    ~TFormMain() override;

    // --- What the batch driver and the tool windows use ---
    FileListModel &fileList() { return *m_model; }
    FileListView &listView() { return *lv; }
    TAppParams &appParams() { return m_params; }
    TEncoderSettings encoderSettings() const;
    void setEncoderSettings(const TEncoderSettings &settings);
    TOutputOptions outputOptions() const;
    void setOutputOptions(const TOutputOptions &options);
    // Also builds the batch driver once the progress and errors windows are known. Not during a batch.
    void setToolWindows(const TToolWindows &windows);
    const TToolWindows &toolWindows() const { return m_tools; }
    // What a batch may do to the program and the computer afterwards. By default the real ones
    // (power-off through the system); tests pass fakes. Not during a batch; nullptr restores
    // the default.
    void setSystemActions(SystemActions *system);
    // Where the summary of a batch that ends while the window is not active goes; by default the
    // tray's balloon or the desktop's notification service. nullptr restores the default.
    void setNotifier(DesktopNotifier *notifier);
    // The driver of this window's batches; nullptr until the progress and errors windows are set.
    BatchDriver *batchDriver() const { return m_driver.get(); }
    bool converting() const;
    // Closes the window the usual way; during a batch, once the batch has ended. The
    // after-conversion actions end the program through this.
    void closeProgram();
    // Offers to continue the batch that an earlier run left unfinished; a yes loads its rows and
    // settings and starts it. Called once the window is up.
    void offerUnfinishedBatch();
    // Starting folder of the Add files and script dialogs: the folder of the last file added.
    QString lastDir() const { return m_lastDir; }

    // Locks the window around a batch: toolbar, list, panels and every command. Until
    // EnableAll, InitControls keeps every command disabled.
    void DisableAll();
    void EnableAll();
    bool isLocked() const { return m_locked; }

    // Size and place before any settings file: the design size in the real font, grown to what
    // the panels need, centred on the available part of the screen and fitting in it.
    void setFirstStartGeometry(const QRect &available);

    // --- Commands and refresh ---
    bool AddToList(const QString &fileName);
    // Adds the files that checkFileForList lets through and names the others in one warning.
    void addFiles(const QStringList &paths);
    void InitControls();
    void WMDropFiles(const QList<QUrl> &urls);
    bool loadFileListFrom(const QString &path);
    bool saveFileListTo(const QString &path);
    bool saveProfileTo(const QString &path);

    // Every command, in declaration order.
    const QList<QAction *> &Actions() const { return m_actions; }
    QAction *action(const QString &name) const;

    // The close sequence (settings file, last-session profile) without closing the window;
    // closeEvent runs it once no batch is running. Runs once.
    void FormClose();

public Q_SLOTS:
    void actConvertExecute();
    void actSaveBATExecute();
    void actShowCmdLineExecute();
    void actShowHideFileInfoExecute();

    void actEscExecute();
    void actExitExecute();
    void actMinimizeToTrayExecute();
    void actShowHideMainWindowExecute();
    void actShowHideBottomPanelExecute();
    void actShowHideFormErrorsExecute();
    void actShowProgressWindowExecute();
    void actShowOptionsExecute();
    void actAboutExecute();
    void actAddFilesExecute();
    void actRemoveCheckedExecute();
    void actRemoveSelectedExecute();
    void actCheckAllExecute();
    void actInvertSelectionExecute();
    void actLoadFileListExecute();
    void actSaveFileListExecute();
    void actLoadProfileExecute();
    void actSaveProfileExecute();
    void actLoadSelectedProfileExecute();
    void actSetDefaultExecute();
    void actBrowseOutDirExecute();
    void actExploreOutDirExecute();
    void actExploreDirectoryExecute();
    void SpeedButton2Click();

Q_SIGNALS:
    // The close sequence ran: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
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
    void SetLang();
    void GetProfiles();
    void fillOutputLists();
    BatchJob currentJob() const;
    // Runs one batch (a script when scriptFile is given) and then a close that came in meanwhile.
    // `job` replaces the window's settings (a continued batch brings its own).
    void runBatch(const QString &scriptFile = QString(), const BatchJob *job = nullptr);
    void rebuildDriver();
    // Takes the user to the field the last value warning was about.
    void showInvalidField();
    // The selection changed: the file info window follows while it is shown.
    void lvSelectItem();
    void showFileInfo(int row, const QString &ffmpegPath);
    QString openDirectoryCaption() const;
    void setActionEnabled(QAction *action, bool enabled);
    // Hands an address or a folder to the desktop; says so when nothing could open it.
    void openUrl(const QString &address);
    void openUrl(const QUrl &url);
    // Adds the files that may become rows; the texts for the others are appended to refused.
    void admitFiles(const QStringList &paths, QStringList &refused);
    // Reads a list and admits its files; an unreadable list gets an error box and returns false.
    bool appendFileList(const QString &path, QStringList &refused);
    void reportRefused(const QStringList &refused);

    QAction *actEsc = nullptr;
    QAction *actConvert = nullptr;
    QAction *actMinimizeToTray = nullptr;
    QAction *actExit = nullptr;
    QAction *actLoadProfile = nullptr;
    QAction *actSaveProfile = nullptr;
    QAction *actAddFiles = nullptr;
    QAction *actRemoveChecked = nullptr;
    QAction *actLoadFileList = nullptr;
    QAction *actSaveFileList = nullptr;
    QAction *actCheckAll = nullptr;
    QAction *actInvertSelection = nullptr;
    QAction *actGoToHomePage = nullptr;
    QAction *actAbout = nullptr;
    QAction *actShowOptions = nullptr;
    QAction *actBrowseOutDir = nullptr;
    QAction *actSaveBAT = nullptr;
    QAction *actSetDefault = nullptr;
    QAction *actShowHideMainWindow = nullptr;
    QAction *actShowHideFormErrors = nullptr;
    QAction *actShowHideFileInfo = nullptr;
    QAction *actShowHideBottomPanel = nullptr;
    QAction *actShowProgressWindow = nullptr;
    QAction *actLoadSelectedProfile = nullptr;
    QAction *actPSP_Home = nullptr;
    QAction *actPSP_Spec = nullptr;
    QAction *actPSP_UsersGuide = nullptr;
    QAction *actPSP_CopyingMusic = nullptr;
    QAction *actPSP_CopyingVideo = nullptr;
    QAction *actShowCmdLine = nullptr;
    QAction *actExploreOutDir = nullptr;
    QAction *actExploreDirectory = nullptr;
    // Delete in the list: removes the selected rows.
    QAction *actRemoveSelected = nullptr;

    QToolBar *tbMain = nullptr;
    FileListView *lv = nullptr;
    QWidget *pnMid = nullptr;
    TSettingsPanels *pnBottom = nullptr;
    QLabel *lblIfOutputExists = nullptr;
    QComboBox *cbOutputExists = nullptr;
    QLabel *lblAfterConversion = nullptr;
    QComboBox *cbAfterConversion = nullptr;
    QGroupBox *gbOutputDir = nullptr;
    QRadioButton *rbOutDirIsInDir = nullptr;
    QRadioButton *rbOutDir = nullptr;
    QLineEdit *edOutDir = nullptr;
    QPushButton *btnBrowseOutDir = nullptr;
    QPushButton *btnExplore = nullptr;
    QLabel *lblProfile = nullptr;
    QComboBox *cbProfile = nullptr;
    QPushButton *btnLoadProfile = nullptr;
    QPushButton *btnSaveProfile = nullptr;
    QMenu *popLv = nullptr;
    QMenu *popTi = nullptr;
    QSystemTrayIcon *ti = nullptr;

    TAppParams &m_params;
    Translators &m_translators;
    std::unique_ptr<TDialogs> m_dialogs;
    FileListModel *m_model = nullptr;
    TToolWindows m_tools;
    QStringList m_resolutions;
    std::unique_ptr<MessageSink> m_messages;
    std::unique_ptr<SystemActions> m_platformSystem;
    SystemActions *m_system = nullptr;
    std::unique_ptr<WindowBatchView> m_view;
    std::unique_ptr<BatchDriver> m_driver;
    std::unique_ptr<BatchJournal> m_journal;
    std::unique_ptr<SleepInhibitor> m_inhibitor;
    std::unique_ptr<SleepWhileConvertingGuard> m_awake;
    std::unique_ptr<DesktopNotifier> m_busNotifier;
    std::unique_ptr<DesktopNotifier> m_trayNotifier;
    DesktopNotifier *m_notifier = nullptr;
    QMetaObject::Connection m_abortConnection;
    bool m_closePending = false;
    std::optional<SettingField> m_invalidField;
    QList<QAction *> m_actions;
    QList<TProfileRec> m_profiles;
    QString m_lastDir;
    bool m_locked = false;
    bool m_closed = false;
};
