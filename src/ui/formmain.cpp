#include "formmain.h"

#include "batchendnotice.h"
#include "designunits.h"
#include "dialogs.h"
#include "filelistview.h"
#include "formabout.h"
#include "formcmdline.h"
#include "formerrors.h"
#include "formfileinfo.h"
#include "formoptions.h"
#include "formprogress.h"
#include "icons.h"
#include "settingspanels.h"
#include "shortcutkeeper.h"
#include "toolwindow.h"
#include "traynotifier.h"
#include "unfinishedbatchoffer.h"
#include "windowbatchview.h"

#include "app/enablerules.h"
#include "app/ffmpegpath.h"
#include "app/settingsmodel.h"
#include "app/translators.h"
#include "app/weblinks.h"
#include "app/valuelists.h"
#include "app/version.h"
#include "engine/argumentbuilder.h"
#include "engine/batchdriver.h"
#include "engine/cmdlinepreview.h"
#include "engine/ffmpegnotfound.h"
#include "engine/mediaprobe.h"
#include "engine/numbercheck.h"
#include "model/fileadmission.h"
#include "model/filelistmodel.h"
#include "persistence/filelists.h"
#include "persistence/programsettings.h"
#include "platform/logindinhibitor.h"
#include "platform/platformsystemactions.h"
#include "util/filenamebytes.h"
#include "util/filesystem.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCollator>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

const QString ProgramCaption = QStringLiteral("Quorvex " QUORVEX_VERSION_STRING);

bool dirExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

TFormMain::TFormMain(TAppParams &params, Translators &translators, const QStringList &startFiles,
                     std::unique_ptr<TDialogs> dialogs, QWidget *parent)
    : QMainWindow(parent)
    , m_params(params)
    , m_translators(translators)
    , m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<TQtDialogs>())
    , m_model(new FileListModel(this))
    , m_messages(std::make_unique<DialogMessageSink>(*m_dialogs, this,
                                                     [this](SettingField field) { m_invalidField = field; }))
    , m_platformSystem(std::make_unique<PlatformSystemActions>([this] { closeProgram(); }))
    , m_system(m_platformSystem.get())
    , m_journal(std::make_unique<BatchJournal>(params.BatchJournalFile, params.FFmpegExe))
    , m_inhibitor(std::make_unique<LogindSleepInhibitor>())
    , m_awake(std::make_unique<SleepWhileConvertingGuard>(*m_inhibitor))
    , m_busNotifier(std::make_unique<DBusNotifier>())
{
    FormCreate(startFiles);
}

TFormMain::~TFormMain() = default;

void TFormMain::FormCreate(const QStringList &startFiles)
{
    setObjectName(QStringLiteral("FormMain"));
    const DesignUnits units(fontMetrics());
    setMinimumSize(units.size(600, 400));
    setWindowTitle(ProgramCaption);
    setWindowIcon(programIcon());
    QGuiApplication::setApplicationDisplayName(ProgramCaption);

    createActions();
    createToolBar();
    createPanels();
    createMenus();
    createTray();
    m_trayNotifier = std::make_unique<TrayNotifier>(ti, *m_busNotifier);
    m_notifier = m_trayNotifier.get();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (available.isValid())
        setFirstStartGeometry(available);
    const QRect designBounds = geometry();

    // Value lists and defaults.
    TEncoderSettings settings;
    TOutputOptions options;
    const TValueLists lists = PrepareControls(m_params.ResolutionsFile, settings, options);
    pnBottom->setValueLists(lists);
    m_resolutions = lists.resolutions;
    fillOutputLists();
    setOutputOptions(options);
    SetDefaultParams(settings);
    setEncoderSettings(settings);

    const bool haveIni = QFileInfo::exists(m_params.IniFile);
    if (!haveIni)
        m_params.language = QLocale::system().language() == QLocale::Polish ? Language::Polish : Language::English;

    m_lastDir = DefaultOutDir();
    if (!QFileInfo(m_params.ProfilesDir).isDir())
        QDir().mkpath(m_params.ProfilesDir);

    if (QFileInfo::exists(m_params.LastSessionFile)) {
        TEncoderSettings last = encoderSettings();
        LoadProfile(m_params.LastSessionFile, last, int(m_resolutions.size()));
        setEncoderSettings(last);
    }

    setAcceptDrops(true);

    if (haveIni) {
        TProgramSettings ps;
        ps.language = m_params.language;
        ps.FFmpegExe = m_params.FFmpegExe;
        ps.SimultaneousConversions = m_params.SimultaneousConversions;
        ps.Maximized = false;
        ps.WindowBounds = QRect(pos(), size());
        ps.OutputFormat = encoderSettings().OutputFormat;
        ps.Output = outputOptions();
        for (int i = 0; i < 5; ++i)
            ps.ListColumns[i] = lv->columnWidth(i);
        ps.GridLines = lv->showGrid();
        ps.LastDir = m_lastDir;
        const QRect screenRect = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        LoadSettingsFromIni(m_params.IniFile, ps, screenRect);

        m_params.language = ps.language;
        m_params.FFmpegExe = ps.FFmpegExe;
        m_params.SimultaneousConversions = ps.SimultaneousConversions;
        TEncoderSettings s = encoderSettings();
        s.OutputFormat = ps.OutputFormat;
        setEncoderSettings(s);
        move(ps.WindowBounds.topLeft());
        resize(ps.WindowBounds.size());
        if (ps.Maximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        setOutputOptions(ps.Output);
        for (int i = 0; i < 5; ++i)
            lv->setColumnWidth(i, ps.ListColumns[i]);
        lv->setShowGrid(ps.GridLines);
        if (dirExists(ps.LastDir))
            m_lastDir = ps.LastDir;
        if (!ps.BottomPanelVisible)
            actShowHideBottomPanelExecute();
    }

    SetLang();
    InitControls();
    GetProfiles();
    fitListColumns();
    // Without stored bounds the window is sized for the texts of the chosen language.
    if (available.isValid() && geometry() == designBounds)
        setFirstStartGeometry(available);

    if (!startFiles.isEmpty())
        addFiles(startFiles);
}

void TFormMain::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    setAcceptDrops(false);

    TProgramSettings ps;
    ps.language = m_params.language;
    ps.FFmpegExe = m_params.FFmpegExe;
    ps.SimultaneousConversions = m_params.SimultaneousConversions;
    ps.Maximized = isMaximized();
    const QRect normal = normalGeometry();
    ps.WindowBounds = isMaximized() && normal.isValid() ? normal : QRect(pos(), size());
    ps.OutputFormat = encoderSettings().OutputFormat;
    ps.BottomPanelVisible = !pnBottom->isHidden();
    ps.Output = outputOptions();
    for (int i = 0; i < 5; ++i)
        ps.ListColumns[i] = lv->columnWidth(i);
    ps.GridLines = lv->showGrid();
    ps.LastDir = m_lastDir;
    SaveSettingsToIni(ps, m_params.IniFile);
    SaveProfile(encoderSettings(), m_params.LastSessionFile);
    if (ti)
        ti->hide();
    Q_EMIT closed();
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    // The running batch still uses this window: stop it, and close once it has ended.
    if (converting()) {
        event->ignore();
        if (!m_closePending && m_dialogs->askYesNo(this, tr("A conversion is running. Stop it and quit?"))) {
            m_closePending = true;
            m_driver->requestAbort();
        }
        return;
    }
    FormClose();
    // Tool windows would otherwise keep the program alive.
    for (QWidget *w : std::initializer_list<QWidget *>{m_tools.progress, m_tools.fileInfo, m_tools.errors,
                                                      m_tools.cmdLine, m_tools.options, m_tools.about}) {
        if (w)
            w->close();
    }
    event->accept();
}

// ---------------------------------------------------------------- building

void TFormMain::setFirstStartGeometry(const QRect &available)
{
    // The design size in the real font's measure, grown to what the panels need and kept on
    // the screen together with the window frame.
    const DesignUnits units(fontMetrics());
    const int frame = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    QSize wanted = units.size(800, 600).expandedTo(sizeHint());
    wanted.setWidth(std::max(wanted.width(), pnBottom->fullSizeHint().width() + 2 * frame / 3));
    wanted = wanted.boundedTo(available.size() - QSize(2 * frame / 3, frame + frame / 3));
    resize(wanted);
    move(available.center() - rect().center());
}

void TFormMain::fitListColumns()
{
    QStringList statuses;
    for (const Language language : {Language::English, Language::Polish}) {
        statuses << FileListModel::readyText(language) << BatchDriver::rowStatusTexts(language);
    }
    lv->fitTextColumns(statuses);
}

void TFormMain::createActions()
{
    const auto make = [this](QAction *&member, const char *name, const QKeySequence &shortcut, int image) {
        member = new QAction(this);
        member->setObjectName(QString::fromLatin1(name));
        if (!shortcut.isEmpty())
            member->setShortcut(shortcut);
        if (image >= 0)
            member->setIcon(commandIcon(image));
        member->setShortcutContext(Qt::WindowShortcut);
        addAction(member);
        m_actions.append(member);
    };
    make(actEsc, "actEsc", QKeySequence(Qt::Key_Escape), -1);
    make(actConvert, "actConvert", QKeySequence(Qt::CTRL | Qt::Key_E), -1);
    make(actMinimizeToTray, "actMinimizeToTray", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), 0);
    make(actExit, "actExit", QKeySequence(Qt::CTRL | Qt::Key_Q), -1);
    make(actLoadProfile, "actLoadProfile", QKeySequence(Qt::CTRL | Qt::Key_P), 3);
    make(actSaveProfile, "actSaveProfile", QKeySequence(Qt::CTRL | Qt::Key_S), 4);
    make(actAddFiles, "actAddFiles", QKeySequence(Qt::CTRL | Qt::Key_O), 8);
    make(actRemoveChecked, "actRemoveChecked", {}, 7);
    make(actLoadFileList, "actLoadFileList", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), 1);
    make(actSaveFileList, "actSaveFileList", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), 2);
    make(actCheckAll, "actCheckAll", QKeySequence(Qt::CTRL | Qt::Key_A), -1);
    make(actInvertSelection, "actInvertSelection", QKeySequence(Qt::CTRL | Qt::Key_I), -1);
    make(actGoToHomePage, "actGoToHomePage", QKeySequence(Qt::Key_F1), 9);
    make(actAbout, "actAbout", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F1), 5);
    make(actShowOptions, "actShowOptions", QKeySequence(Qt::Key_F12), -1);
    make(actBrowseOutDir, "actBrowseOutDir", {}, -1);
    make(actSaveBAT, "actSaveBAT", {}, 10);
    make(actSetDefault, "actSetDefault", {}, -1);
    make(actShowHideMainWindow, "actShowHideMainWindow", {}, -1);
    make(actShowHideFormErrors, "actShowHideFormErrors", QKeySequence(Qt::Key_F11), -1);
    make(actShowHideFileInfo, "actShowHideFileInfo", QKeySequence(Qt::Key_F10), -1);
    make(actShowHideBottomPanel, "actShowHideBottomPanel", QKeySequence(Qt::Key_F9), -1);
    make(actShowProgressWindow, "actShowProgressWindow", QKeySequence(Qt::Key_F8), -1);
    make(actLoadSelectedProfile, "actLoadSelectedProfile", {}, -1);
    make(actPSP_Home, "actPSP_Home", {}, -1);
    make(actPSP_Spec, "actPSP_Spec", {}, -1);
    make(actPSP_UsersGuide, "actPSP_UsersGuide", {}, -1);
    make(actPSP_CopyingMusic, "actPSP_CopyingMusic", {}, -1);
    make(actPSP_CopyingVideo, "actPSP_CopyingVideo", {}, -1);
    make(actShowCmdLine, "actShowCmdLine", QKeySequence(Qt::Key_F2), -1);
    make(actExploreOutDir, "actExploreOutDir", {}, -1);
    make(actExploreDirectory, "actExploreDirectory", {}, -1);
    make(actRemoveSelected, "actRemoveSelected", QKeySequence(QKeySequence::Delete), 7);
    // Esc belongs to the window that has the focus: the tool windows close on their own Esc, and
    // a window-wide Esc here would compete with theirs.
    actEsc->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    connect(actEsc, &QAction::triggered, this, &TFormMain::actEscExecute);
    connect(actConvert, &QAction::triggered, this, &TFormMain::actConvertExecute);
    connect(actMinimizeToTray, &QAction::triggered, this, &TFormMain::actMinimizeToTrayExecute);
    connect(actExit, &QAction::triggered, this, &TFormMain::actExitExecute);
    connect(actLoadProfile, &QAction::triggered, this, &TFormMain::actLoadProfileExecute);
    connect(actSaveProfile, &QAction::triggered, this, &TFormMain::actSaveProfileExecute);
    connect(actAddFiles, &QAction::triggered, this, &TFormMain::actAddFilesExecute);
    connect(actRemoveChecked, &QAction::triggered, this, &TFormMain::actRemoveCheckedExecute);
    connect(actLoadFileList, &QAction::triggered, this, &TFormMain::actLoadFileListExecute);
    connect(actSaveFileList, &QAction::triggered, this, &TFormMain::actSaveFileListExecute);
    connect(actCheckAll, &QAction::triggered, this, &TFormMain::actCheckAllExecute);
    connect(actInvertSelection, &QAction::triggered, this, &TFormMain::actInvertSelectionExecute);
    connect(actGoToHomePage, &QAction::triggered, this, [this] {
        openUrl(WebLinks::homePage(m_params.language));
    });
    connect(actAbout, &QAction::triggered, this, &TFormMain::actAboutExecute);
    connect(actShowOptions, &QAction::triggered, this, &TFormMain::actShowOptionsExecute);
    connect(actBrowseOutDir, &QAction::triggered, this, &TFormMain::actBrowseOutDirExecute);
    connect(actSaveBAT, &QAction::triggered, this, &TFormMain::actSaveBATExecute);
    connect(actSetDefault, &QAction::triggered, this, &TFormMain::actSetDefaultExecute);
    connect(actShowHideMainWindow, &QAction::triggered, this, &TFormMain::actShowHideMainWindowExecute);
    connect(actShowHideFormErrors, &QAction::triggered, this, &TFormMain::actShowHideFormErrorsExecute);
    connect(actShowHideFileInfo, &QAction::triggered, this, &TFormMain::actShowHideFileInfoExecute);
    connect(actShowHideBottomPanel, &QAction::triggered, this, &TFormMain::actShowHideBottomPanelExecute);
    connect(actShowProgressWindow, &QAction::triggered, this, &TFormMain::actShowProgressWindowExecute);
    connect(actLoadSelectedProfile, &QAction::triggered, this, &TFormMain::actLoadSelectedProfileExecute);
    connect(actPSP_Home, &QAction::triggered, this, [this] {
        openUrl(WebLinks::pspHome(m_params.language));
    });
    connect(actPSP_Spec, &QAction::triggered, this, [this] { openUrl(WebLinks::pspSpec()); });
    connect(actPSP_UsersGuide, &QAction::triggered, this, [this] { openUrl(WebLinks::pspUsersGuide()); });
    connect(actPSP_CopyingMusic, &QAction::triggered, this, [this] { openUrl(WebLinks::pspCopyingMusic()); });
    connect(actPSP_CopyingVideo, &QAction::triggered, this, [this] { openUrl(WebLinks::pspCopyingVideo()); });
    connect(actShowCmdLine, &QAction::triggered, this, &TFormMain::actShowCmdLineExecute);
    connect(actExploreOutDir, &QAction::triggered, this, &TFormMain::actExploreOutDirExecute);
    connect(actExploreDirectory, &QAction::triggered, this, &TFormMain::actExploreDirectoryExecute);
    connect(actRemoveSelected, &QAction::triggered, this, &TFormMain::actRemoveSelectedExecute);
    // Convert works from every field of the window.
    new ShortcutKeeper(this, {actConvert});
}

void TFormMain::createToolBar()
{
    tbMain = new QToolBar(this);
    tbMain->setObjectName(QStringLiteral("tbMain"));
    tbMain->setMovable(false);
    tbMain->setFloatable(false);
    tbMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbMain->setContextMenuPolicy(Qt::PreventContextMenu);
    const QString colour = QStringLiteral("#%1").arg(m_params.ProgressColor & 0xFFFFFF, 6, 16, QLatin1Char('0'));
    tbMain->setStyleSheet(QStringLiteral(
        "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 #1B3737);"
        " border: none; spacing: 0px; }"
        "QToolButton { color: #ECEBE6; font-weight: bold; min-width: %2px; padding: 6px %3px;"
        " border: none; background: transparent; }"
        "QToolButton:hover { background: #9BACAC; }"
        "QToolButton:disabled { color: #7A8A8A; }"
        "QToolBar::separator { background: #9BACAC; width: 1px; margin: 4px 0px; }")
                             .arg(colour)
                             .arg(DesignUnits(fontMetrics()).width(76))
                             .arg(fontMetrics().averageCharWidth()));
    const auto button = [this](QAction *action, const char *name) {
        auto *b = new QToolButton(tbMain);
        b->setObjectName(QString::fromLatin1(name));
        b->setDefaultAction(action);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setToolTip(QString());
        tbMain->addWidget(b);
        tbMain->addSeparator();
    };
    button(actAddFiles, "btnAdd");
    button(actRemoveChecked, "btnRemove");
    button(actConvert, "btnConvert");
    button(actShowOptions, "btnOptions");
    button(actGoToHomePage, "btnHomePage");
    button(actAbout, "btnAbout");
    addToolBar(Qt::TopToolBarArea, tbMain);
}

void TFormMain::createPanels()
{
    auto *central = new QWidget(this);
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    lv = new FileListView(central);
    lv->setFileListModel(m_model);
    // Delete belongs to the list alone; in a text field it deletes text.
    removeAction(actRemoveSelected);
    actRemoveSelected->setShortcutContext(Qt::WidgetShortcut);
    lv->addAction(actRemoveSelected);
    column->addWidget(lv, 1);

    pnMid = new QWidget(central);
    pnMid->setObjectName(QStringLiteral("pnMid"));
    auto *mid = new QGridLayout(pnMid);
    mid->setContentsMargins(4, 2, 4, 2);
    lblIfOutputExists = new QLabel(pnMid);
    lblIfOutputExists->setObjectName(QStringLiteral("lblIfOutputExists"));
    cbOutputExists = new QComboBox(pnMid);
    cbOutputExists->setObjectName(QStringLiteral("cbOutputExists"));
    lblAfterConversion = new QLabel(pnMid);
    lblAfterConversion->setObjectName(QStringLiteral("lblAfterConversion"));
    cbAfterConversion = new QComboBox(pnMid);
    cbAfterConversion->setObjectName(QStringLiteral("cbAfterConversion"));
    mid->addWidget(lblIfOutputExists, 0, 0);
    mid->addWidget(cbOutputExists, 0, 1);
    mid->addWidget(lblAfterConversion, 1, 0);
    mid->addWidget(cbAfterConversion, 1, 1);

    gbOutputDir = new QGroupBox(pnMid);
    gbOutputDir->setObjectName(QStringLiteral("gbOutputDir"));
    auto *out = new QGridLayout(gbOutputDir);
    rbOutDirIsInDir = new QRadioButton(gbOutputDir);
    rbOutDirIsInDir->setObjectName(QStringLiteral("rbOutDirIsInDir"));
    rbOutDir = new QRadioButton(gbOutputDir);
    rbOutDir->setObjectName(QStringLiteral("rbOutDir"));
    edOutDir = new QLineEdit(gbOutputDir);
    edOutDir->setObjectName(QStringLiteral("edOutDir"));
    btnBrowseOutDir = new QPushButton(gbOutputDir);
    btnBrowseOutDir->setObjectName(QStringLiteral("btnBrowseOutDir"));
    btnExplore = new QPushButton(gbOutputDir);
    btnExplore->setObjectName(QStringLiteral("btnExplore"));
    out->addWidget(rbOutDirIsInDir, 0, 0, 1, 4);
    out->addWidget(rbOutDir, 1, 0);
    out->addWidget(edOutDir, 1, 1);
    out->addWidget(btnBrowseOutDir, 1, 2);
    out->addWidget(btnExplore, 1, 3);
    mid->addWidget(gbOutputDir, 0, 2, 2, 1);
    mid->setColumnStretch(2, 1);

    auto *profileRow = new QHBoxLayout();
    lblProfile = new QLabel(pnMid);
    lblProfile->setObjectName(QStringLiteral("lblProfile"));
    cbProfile = new QComboBox(pnMid);
    cbProfile->setObjectName(QStringLiteral("cbProfile"));
    cbProfile->setMinimumContentsLength(24);
    btnLoadProfile = new QPushButton(pnMid);
    btnLoadProfile->setObjectName(QStringLiteral("btnLoadProfile"));
    btnSaveProfile = new QPushButton(pnMid);
    btnSaveProfile->setObjectName(QStringLiteral("btnSaveProfile"));
    profileRow->addWidget(lblProfile);
    profileRow->addWidget(cbProfile, 1);
    profileRow->addWidget(btnLoadProfile);
    profileRow->addWidget(btnSaveProfile);
    mid->addLayout(profileRow, 2, 0, 1, 3);
    column->addWidget(pnMid);

    pnBottom = new TSettingsPanels(central);
    column->addWidget(pnBottom);
    setCentralWidget(central);

    // Push buttons follow their actions by hand (QPushButton has no default action).
    const auto bind = [this](QPushButton *b, QAction *a) {
        connect(b, &QPushButton::clicked, a, &QAction::trigger);
        connect(a, &QAction::changed, b, [b, a] {
            b->setText(a->text());
            b->setEnabled(a->isEnabled());
        });
    };
    bind(btnBrowseOutDir, actBrowseOutDir);
    bind(btnExplore, actExploreOutDir);
    bind(btnLoadProfile, actLoadSelectedProfile);
    bind(btnSaveProfile, actSaveProfile);

    connect(rbOutDirIsInDir, &QRadioButton::clicked, this, &TFormMain::InitControls);
    connect(rbOutDir, &QRadioButton::clicked, this, &TFormMain::InitControls);
    connect(pnBottom, &TSettingsPanels::refreshRequested, this, &TFormMain::InitControls);
    connect(pnBottom, &TSettingsPanels::infoRequested, this, &TFormMain::SpeedButton2Click);
    connect(lv, &FileListView::filesDropped, this, &TFormMain::WMDropFiles);
    connect(lv, &FileListView::touched, this, &TFormMain::InitControls);
    connect(m_model, &FileListModel::checksChanged, this, &TFormMain::InitControls);
    connect(lv->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFormMain::lvSelectItem);
}

void TFormMain::createMenus()
{
    const auto menu = [this](const char *name) {
        QMenu *m = menuBar()->addMenu(QString());
        m->setObjectName(QString::fromLatin1(name));
        return m;
    };
    QMenu *mnuFile = menu("mnuFile");
    mnuFile->addActions({actConvert});
    mnuFile->addSeparator();
    mnuFile->addAction(actSaveBAT);
    mnuFile->addSeparator();
    mnuFile->addAction(actShowOptions);
    mnuFile->addSeparator();
    mnuFile->addActions({actMinimizeToTray, actExit});
    QMenu *mnuView = menu("mnuView");
    mnuView->addActions({actShowProgressWindow, actShowHideBottomPanel, actShowHideFileInfo});
    mnuView->addSeparator();
    mnuView->addAction(actShowHideFormErrors);
    QMenu *mnuFileList = menu("mnuFileList");
    mnuFileList->addActions({actAddFiles, actRemoveChecked, actRemoveSelected});
    mnuFileList->addSeparator();
    mnuFileList->addActions({actCheckAll, actInvertSelection});
    mnuFileList->addSeparator();
    mnuFileList->addActions({actLoadFileList, actSaveFileList});
    mnuFileList->addSeparator();
    mnuFileList->addAction(actExploreDirectory);
    QMenu *mnuEncoder = menu("mnuEncoder");
    mnuEncoder->addActions({actLoadProfile, actSaveProfile});
    mnuEncoder->addSeparator();
    mnuEncoder->addAction(actSetDefault);
    mnuEncoder->addSeparator();
    mnuEncoder->addAction(actShowCmdLine);
    QMenu *mnuHelp = menu("mnuHelp");
    mnuHelp->addAction(actGoToHomePage);
    mnuHelp->addSeparator();
    mnuHelp->addAction(actAbout);
    QMenu *mnuPSP = menu("mnuPSP");
    mnuPSP->addAction(actPSP_Home);
    mnuPSP->addSeparator();
    mnuPSP->addAction(actPSP_Spec);
    mnuPSP->addSeparator();
    mnuPSP->addActions({actPSP_UsersGuide, actPSP_CopyingMusic, actPSP_CopyingVideo});

    popLv = new QMenu(this);
    popLv->setObjectName(QStringLiteral("popLv"));
    popLv->addAction(actConvert);
    popLv->addSeparator();
    popLv->addActions({actAddFiles, actRemoveChecked, actRemoveSelected});
    popLv->addSeparator();
    popLv->addActions({actCheckAll, actInvertSelection});
    popLv->addSeparator();
    popLv->addActions({actLoadFileList, actSaveFileList});
    popLv->addSeparator();
    popLv->addAction(actShowHideFileInfo);
    popLv->addSeparator();
    popLv->addAction(actExploreDirectory);
    connect(popLv, &QMenu::aboutToShow, this, &TFormMain::InitControls);
    connect(lv, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popLv->popup(lv->viewport()->mapToGlobal(pos)); });
}

void TFormMain::createTray()
{
    popTi = new QMenu(this);
    popTi->setObjectName(QStringLiteral("popTi"));
    popTi->addAction(actShowHideMainWindow);
    popTi->addSeparator();
    popTi->addAction(actExit);
    connect(popTi, &QMenu::aboutToShow, this, &TFormMain::InitControls);

    ti = new QSystemTrayIcon(programIcon(), this);
    ti->setObjectName(QStringLiteral("ti"));
    ti->setToolTip(QStringLiteral("Quorvex"));
    ti->setContextMenu(popTi);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        ti->show();
}

// ---------------------------------------------------------------- records

TEncoderSettings TFormMain::encoderSettings() const
{
    return pnBottom->settings();
}

void TFormMain::setEncoderSettings(const TEncoderSettings &settings)
{
    pnBottom->setSettings(settings);
}

TOutputOptions TFormMain::outputOptions() const
{
    TOutputOptions o;
    // The lists show the choices in their stored order.
    o.OutputExists = outputExistsRule(cbOutputExists->currentIndex());
    o.AfterConversion = afterConversionAction(cbAfterConversion->currentIndex());
    o.OutIn = rbOutDirIsInDir->isChecked();
    o.OutDir = edOutDir->text();
    return o;
}

void TFormMain::setOutputOptions(const TOutputOptions &o)
{
    const bool previous = pnBottom->UpdatingControls;
    pnBottom->UpdatingControls = true;
    const auto pick = [](QComboBox *combo, int index) {
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    };
    pick(cbOutputExists, storedChoice(o.OutputExists));
    pick(cbAfterConversion, storedChoice(o.AfterConversion));
    rbOutDirIsInDir->setChecked(o.OutIn);
    rbOutDir->setChecked(!o.OutIn);
    edOutDir->setText(o.OutDir);
    pnBottom->UpdatingControls = previous;
}

void TFormMain::fillOutputLists()
{
    const auto refill = [](QComboBox *combo, const QStringList &items) {
        const int current = combo->currentIndex();
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(current < items.size() ? current : -1);
    };
    refill(cbOutputExists, ValueLists::outputExistsList());
    refill(cbAfterConversion, ValueLists::afterConversionList());
}

// ---------------------------------------------------------------- refresh and lock

void TFormMain::setActionEnabled(QAction *action, bool enabled)
{
    action->setEnabled(enabled && !m_locked);
}

QString TFormMain::openDirectoryCaption() const
{
    const int row = lv->firstSelectedRow();
    const QString dir = row >= 0 ? m_model->row(row).Directory : QString();
    return tr("Open directory") + QStringLiteral(" \"") + dir + QLatin1Char('"');
}

void TFormMain::InitControls()
{
    const bool previous = pnBottom->UpdatingControls;
    pnBottom->UpdatingControls = true;

    const bool selected = lv->firstSelectedRow() >= 0;
    actExploreDirectory->setText(openDirectoryCaption());
    actExploreDirectory->setToolTip(actExploreDirectory->text());
    setActionEnabled(actExploreDirectory, selected);
    setActionEnabled(actShowHideFileInfo, selected);
    setActionEnabled(actRemoveSelected, selected);
    const bool checked = m_model->GetCheckedCount() > 0;
    setActionEnabled(actSaveBAT, checked);
    setActionEnabled(actConvert, checked);
    setActionEnabled(actRemoveChecked, checked);
    const bool any = m_model->count() > 0;
    setActionEnabled(actCheckAll, any);
    setActionEnabled(actInvertSelection, any);
    actShowHideMainWindow->setText(isVisible() ? tr("Minimize to tray") : tr("Show main window"));

    const TEnableStates states = GetEnableStates(encoderSettings(), outputOptions());
    pnBottom->applyEnableStates(states);
    edOutDir->setEnabled(states.edOutDir);
    setActionEnabled(actBrowseOutDir, states.actBrowseOutDir);
    setActionEnabled(actExploreOutDir, states.actExploreOutDir);

    pnBottom->UpdatingControls = previous;
}

void TFormMain::DisableAll()
{
    m_locked = true;
    for (QWidget *w : {static_cast<QWidget *>(tbMain), static_cast<QWidget *>(lv), pnMid, pnBottom->pnLeft,
                       pnBottom->pnAudio, pnBottom->pnRight})
        w->setEnabled(false);
    for (QAction *a : std::as_const(m_actions))
        a->setEnabled(false);
}

void TFormMain::EnableAll()
{
    m_locked = false;
    for (QWidget *w : {static_cast<QWidget *>(tbMain), static_cast<QWidget *>(lv), pnMid, pnBottom->pnLeft,
                       pnBottom->pnAudio, pnBottom->pnRight})
        w->setEnabled(true);
    for (QAction *a : std::as_const(m_actions))
        a->setEnabled(true);
    InitControls();
}

QAction *TFormMain::action(const QString &name) const
{
    for (QAction *a : m_actions) {
        if (a->objectName() == name)
            return a;
    }
    return nullptr;
}

// ---------------------------------------------------------------- language

void TFormMain::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && actConvert)
        SetLang();
    QMainWindow::changeEvent(event);
}

void TFormMain::SetLang()
{
    if (m_translators.current() != m_params.language)
        m_translators.apply(m_params.language);
    const QStringList menus = {tr("&File"), tr("&View"), tr("File &list"), tr("&Encoder"), tr("&Help"), tr("&PSP")};
    const QList<QAction *> menuActions = menuBar()->actions();
    for (int i = 0; i < menuActions.size() && i < menus.size(); ++i)
        menuActions[i]->setText(menus[i]);

    const auto caption = [](QAction *a, const QString &text) {
        a->setText(text);
        a->setToolTip(text);
        a->setStatusTip(text);
    };
    caption(actConvert, tr("Convert checked files"));
    caption(actMinimizeToTray, tr("Minimize to system tray"));
    caption(actExit, tr("Exit"));
    caption(actLoadProfile, tr("Load encoder settings..."));
    caption(actSaveProfile, tr("Save encoder settings..."));
    caption(actAddFiles, tr("Add files to list..."));
    caption(actRemoveChecked, tr("Remove checked files from list"));
    caption(actLoadFileList, tr("Load file list..."));
    caption(actSaveFileList, tr("Save file list..."));
    caption(actCheckAll, tr("Check all"));
    caption(actInvertSelection, tr("Invert selection"));
    caption(actGoToHomePage, tr("Home page"));
    caption(actAbout, tr("About..."));
    caption(actShowOptions, tr("Options..."));
    caption(actBrowseOutDir, tr("Browse..."));
    caption(actSaveBAT, tr("Save BAT file..."));
    caption(actSetDefault, tr("Default encoder settings"));
    caption(actShowHideFormErrors, tr("Show / hide error log"));
    caption(actShowHideFileInfo, tr("Show / hide video file properties"));
    caption(actShowHideBottomPanel, tr("Show / hide bottom panel"));
    caption(actShowProgressWindow, tr("Show progress window"));
    caption(actLoadSelectedProfile, tr("<- Load"));
    caption(actPSP_Home, tr("PSP - Home page"));
    caption(actPSP_Spec, tr("PSP - Technical specification"));
    caption(actPSP_UsersGuide, tr("PSP User's Guide"));
    caption(actPSP_CopyingMusic, tr("How to copy music files to PSP?"));
    caption(actPSP_CopyingVideo, tr("How to copy video files to PSP?"));
    caption(actShowCmdLine, tr("FFmpeg command-line parameters..."));
    caption(actExploreOutDir, tr("Explore..."));
    caption(actRemoveSelected, tr("Remove selected files from list"));

    // Toolbar buttons carry short captions of their own.
    const QList<std::pair<QAction *, QString>> buttons = {
        {actAddFiles, tr("Add files")},     {actRemoveChecked, tr("Remove")},  {actConvert, tr("CONVERT")},
        {actShowOptions, tr("Options")},    {actGoToHomePage, tr("Home page", "toolbar")},
        {actAbout, tr("About")},
    };
    for (const auto &[a, text] : buttons)
        a->setIconText(text);

    m_model->retranslate();
    lblIfOutputExists->setText(tr("If output file exists :"));
    lblAfterConversion->setText(tr("After conversion :"));
    gbOutputDir->setTitle(tr("Output directory"));
    rbOutDirIsInDir->setText(tr("Output directory = Input directory"));
    lblProfile->setText(tr("Profile :"));
    const bool previous = pnBottom->UpdatingControls;
    pnBottom->UpdatingControls = true;
    fillOutputLists();
    if (pnBottom->cbResolution->count() > ValueLists::ResolutionCustom)
        pnBottom->cbResolution->setItemText(ValueLists::ResolutionCustom, ValueLists::customResolutionText());
    if (cbProfile->count() >= 2) {
        cbProfile->setItemText(0, tr("The last session settings"));
        cbProfile->setItemText(1, tr("Encoder default settings"));
    }
    pnBottom->UpdatingControls = previous;
    pnBottom->retranslate();
    InitControls();
}

// ---------------------------------------------------------------- list commands

bool TFormMain::AddToList(const QString &fileName)
{
    if (!m_model->AddToList(fileName))
        return false;
    m_lastDir = m_model->row(m_model->count() - 1).Directory;
    InitControls();
    return true;
}

void TFormMain::addFiles(const QStringList &paths)
{
    QStringList refused;
    admitFiles(paths, refused);
    reportRefused(refused);
}

void TFormMain::admitFiles(const QStringList &paths, QStringList &refused)
{
    for (const QString &path : paths) {
        const FileRefusal refusal = checkFileForList(path);
        if (refusal == FileRefusal::None && AddToList(path))
            continue;
        refused.append(fileRefusalText(refusal, path));
    }
}

void TFormMain::reportRefused(const QStringList &refused)
{
    if (refused.isEmpty())
        return;
    // A long list of refusals would not fit on the screen.
    const int shown = 20;
    QStringList lines = refused.mid(0, shown);
    if (refused.size() > shown)
        lines.append(tr("... and %1 more").arg(refused.size() - shown));
    m_dialogs->warning(this, tr("These files were not added to the list:") + u'\n' + lines.join(u'\n'));
}

void TFormMain::actAddFilesExecute()
{
    // The patterns come from the list's own admission rule, so whatever is offered is admitted.
    const TDialogs::FileFilter filter{tr("All supported files") + QLatin1Char('|') + FileListModel::SupportedPatterns(),
                                      QStringLiteral("flv")};
    addFiles(m_dialogs->openFiles(this, m_lastDir, filter));
    InitControls();
}

void TFormMain::actRemoveCheckedExecute()
{
    m_model->removeChecked();
    InitControls();
}

void TFormMain::actRemoveSelectedExecute()
{
    m_model->removeRowList(lv->selectedRowIndexes());
    InitControls();
}

void TFormMain::actCheckAllExecute()
{
    m_model->checkAll();
    InitControls();
}

void TFormMain::actInvertSelectionExecute()
{
    m_model->invertChecks();
    InitControls();
}

void TFormMain::WMDropFiles(const QList<QUrl> &urls)
{
    QStringList names;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // From the encoded path, so that a name that is not UTF-8 keeps its bytes.
        const QString name = decodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        if (!name.isEmpty())
            names.append(name);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(),
              [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    QStringList refused;
    for (const QString &name : std::as_const(names)) {
        if (QFileInfo(name).suffix().compare(QStringLiteral("lst"), Qt::CaseInsensitive) == 0
            && name.contains(QLatin1Char('.'))) {
            // A list that cannot be read ends the drop, as a failed command does.
            if (!appendFileList(name, refused))
                break;
        } else {
            admitFiles({name}, refused);
        }
    }
    m_model->RenumLv();
    reportRefused(refused);
    InitControls();
}

void TFormMain::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormMain::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    WMDropFiles(event->mimeData()->urls());
}

bool TFormMain::loadFileListFrom(const QString &path)
{
    QStringList refused;
    const bool read = appendFileList(path, refused);
    reportRefused(refused);
    InitControls();
    return read;
}

bool TFormMain::appendFileList(const QString &path, QStringList &refused)
{
    QStringList paths;
    QString error;
    if (!LoadFileList(path, paths, &error)) {
        m_dialogs->error(this, error);
        return false;
    }
    admitFiles(paths, refused);
    return true;
}

bool TFormMain::saveFileListTo(const QString &path)
{
    QList<TFileListItem> rows;
    for (int i = 0; i < m_model->count(); ++i)
        rows.append({m_model->row(i).Directory, m_model->row(i).FileName});
    QString error;
    if (!SaveFileList(path, rows, &error)) {
        m_dialogs->error(this, error);
        return false;
    }
    return true;
}

void TFormMain::actLoadFileListExecute()
{
    const QString file = m_dialogs->openFile(this, DefaultOutDir(), {tr("File list (*.LST)|*.lst"), QStringLiteral("lst")});
    if (!file.isEmpty())
        loadFileListFrom(file);
    InitControls();
}

void TFormMain::actSaveFileListExecute()
{
    const QString file = m_dialogs->saveFile(this, DefaultOutDir(), {tr("File list (*.LST)|*.lst"), QStringLiteral("lst")});
    if (!file.isEmpty())
        saveFileListTo(file);
}

// ---------------------------------------------------------------- profiles

void TFormMain::GetProfiles()
{
    const bool previous = pnBottom->UpdatingControls;
    pnBottom->UpdatingControls = true;
    cbProfile->clear();
    cbProfile->addItem(tr("The last session settings"));
    cbProfile->addItem(tr("Default encoder settings"));
    m_profiles = ::GetProfiles(m_params.ProfilesDir, m_params.LastSessionFile);
    for (const TProfileRec &rec : std::as_const(m_profiles))
        cbProfile->addItem(rec.DisplayName);
    cbProfile->setCurrentIndex(0);
    pnBottom->UpdatingControls = previous;
}

bool TFormMain::saveProfileTo(const QString &path)
{
    QString error;
    if (!SaveProfile(encoderSettings(), path, &error)) {
        m_dialogs->error(this, error);
        return false;
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (QDir::cleanPath(folder).toUpper() == QDir::cleanPath(m_params.ProfilesDir).toUpper()) {
        GetProfiles();
        const QString name = QFileInfo(path).fileName();
        int select = 0;
        for (int i = 0; i < m_profiles.size(); ++i) {
            if (m_profiles.at(i).FileName.compare(name, Qt::CaseInsensitive) == 0) {
                select = i + 2;
                break;
            }
        }
        cbProfile->setCurrentIndex(select);
    }
    return true;
}

void TFormMain::actSaveProfileExecute()
{
    const QString file = m_dialogs->saveFile(this, m_params.ProfilesDir, {tr("Ini files (*.INI)|*.ini"), QStringLiteral("ini")});
    if (!file.isEmpty())
        saveProfileTo(file);
}

void TFormMain::actLoadProfileExecute()
{
    const QString file = m_dialogs->openFile(this, m_params.ProfilesDir, {tr("Ini files (*.INI)|*.ini"), QStringLiteral("ini")});
    if (file.isEmpty())
        return;
    TEncoderSettings s = encoderSettings();
    LoadProfile(file, s, int(m_resolutions.size()));
    setEncoderSettings(s);
    InitControls();
}

void TFormMain::actLoadSelectedProfileExecute()
{
    const int entry = cbProfile->currentIndex();
    QString path;
    if (entry == 0) {
        path = m_params.LastSessionFile;
    } else if (entry == 1) {
        actSetDefaultExecute();
        return;
    } else if (entry >= 2) {
        if (m_profiles.isEmpty())
            return;
        int i = entry - 2;
        if (i >= m_profiles.size())
            i = 0;
        path = m_params.ProfilesDir + QLatin1Char('/') + m_profiles.at(i).FileName;
    } else {
        return;
    }
    TEncoderSettings s = encoderSettings();
    if (LoadProfile(path, s, int(m_resolutions.size())))
        setEncoderSettings(s);
    InitControls();
}

void TFormMain::actSetDefaultExecute()
{
    TEncoderSettings s = encoderSettings();
    SetDefaultParams(s);
    setEncoderSettings(s);
    cbProfile->setCurrentIndex(1);
    InitControls();
}

// ---------------------------------------------------------------- window commands

void TFormMain::actEscExecute()
{
    if (m_locked)
        return;
    if (m_tools.progress && m_tools.progress->isVisible()) {
        m_tools.progress->close();
        return;
    }
    if (m_dialogs->askYesNo(this, tr("Close application?")))
        close();
}

void TFormMain::actExitExecute()
{
    close();
}

void TFormMain::actMinimizeToTrayExecute()
{
    // Without a tray the hidden window could never come back: use the task bar instead.
    if (ti && ti->isVisible())
        hide();
    else
        showMinimized();
}

void TFormMain::actShowHideMainWindowExecute()
{
    if (isVisible()) {
        if (m_tools.options)
            m_tools.options->hide();
        hide();
        if (m_tools.progress)
            m_tools.progress->hide();
        if (m_tools.about)
            m_tools.about->hide();
    } else {
        show();
        if (m_locked && m_tools.progress)
            m_tools.progress->show();
    }
    InitControls();
}

void TFormMain::actShowHideBottomPanelExecute()
{
    // The layout keeps pnMid directly above pnBottom either way.
    pnBottom->setVisible(pnBottom->isHidden());
}

void TFormMain::actShowHideFormErrorsExecute()
{
    if (m_tools.errors)
        m_tools.errors->setVisible(!m_tools.errors->isVisible());
}

void TFormMain::actShowHideFileInfoExecute()
{
    const QString ffmpeg = GetFFmpegPath(m_params);
    if (ffmpeg.isEmpty()) {
        m_dialogs->warning(this, FFmpegNotFoundText(m_params.language));
        return;
    }
    if (!m_tools.fileInfo)
        return;
    m_tools.fileInfo->setVisible(!m_tools.fileInfo->isVisible());
    const int row = lv->firstSelectedRow();
    if (m_tools.fileInfo->isVisible() && row >= 0)
        showFileInfo(row, ffmpeg);
}

void TFormMain::lvSelectItem()
{
    const int row = lv->firstSelectedRow();
    if (!m_tools.fileInfo || !m_tools.fileInfo->isVisible() || row < 0)
        return;
    actExploreDirectory->setText(openDirectoryCaption());
    actExploreDirectory->setToolTip(actExploreDirectory->text());
    showFileInfo(row, GetFFmpegPath(m_params));
}

void TFormMain::showFileInfo(int row, const QString &ffmpegPath)
{
    TMediaInfo info;
    try {
        info = GetMediaInfo(m_model->fullPath(row), ffmpegPath);
    } catch (const std::exception &e) {
        m_dialogs->error(this, QString::fromUtf8(e.what()));
        return;
    }
    m_tools.fileInfo->UpdateList(info);
}

void TFormMain::actShowProgressWindowExecute()
{
    if (m_tools.progress) {
        m_tools.progress->show();
        m_tools.progress->raise();
    }
}

void TFormMain::actShowOptionsExecute()
{
    // The same key opens and closes it.
    if (m_tools.options)
        m_tools.options->toggle();
}

void TFormMain::actAboutExecute()
{
    if (m_tools.about) {
        showToolWindow(m_tools.about);
    }
}

void TFormMain::actShowCmdLineExecute()
{
    const ArgumentBuilder builder(encoderSettings(), m_resolutions, *m_messages, systemDecimalSeparator());
    const QString text = CmdLinePreviewText(builder);
    if (m_tools.cmdLine)
        m_tools.cmdLine->showPreview(text);
    showInvalidField();
}

// ---------------------------------------------------------------- batches

void TFormMain::setToolWindows(const TToolWindows &windows)
{
    if (converting())
        return;
    m_tools = windows;
    if (m_tools.options)
        m_tools.options->setCloseShortcut(actShowOptions->shortcut());
    if (m_tools.about)
        m_tools.about->setCloseShortcut(actAbout->shortcut());
    rebuildDriver();
}

void TFormMain::setSystemActions(SystemActions *system)
{
    if (converting())
        return;
    m_system = system ? system : m_platformSystem.get();
    rebuildDriver();
}

void TFormMain::setNotifier(DesktopNotifier *notifier)
{
    m_notifier = notifier ? notifier : m_trayNotifier.get();
}

void TFormMain::rebuildDriver()
{
    disconnect(m_abortConnection);
    m_driver.reset();
    m_view.reset();
    if (!m_tools.progress || !m_tools.errors)
        return;
    m_view = std::make_unique<WindowBatchView>(
        *m_tools.progress, *m_tools.errors,
        [this](bool locked) {
            if (locked)
                DisableAll();
            else
                EnableAll();
        },
        [this](const QString &summary) {
            // Any window of the program, the progress window too, has the user's eyes.
            BatchEndNotice([] { return QApplication::activeWindow() != nullptr; }, *m_notifier).batchFinished(summary);
        });
    m_driver = std::make_unique<BatchDriver>(m_params, *m_model, *m_view, *m_messages, *m_system, 150);
    m_view->attach(m_driver->state());
    m_view->setTray(ti);
    m_driver->addObserver(*m_journal);
    m_driver->addObserver(*m_awake);
    m_abortConnection = connect(m_tools.progress, &TFormProgress::abortRequested, this, [this] {
        if (m_driver)
            m_driver->requestAbort();
    });
}

bool TFormMain::converting() const
{
    return m_driver && m_driver->state().Converting;
}

void TFormMain::closeProgram()
{
    if (converting())
        m_closePending = true;
    else
        close();
}

BatchJob TFormMain::currentJob() const
{
    BatchJob job;
    job.settings = encoderSettings();
    job.options = outputOptions();
    job.resolutionList = m_resolutions;
    job.decimalSeparator = systemDecimalSeparator();
    job.jobs = m_params.SimultaneousConversions;
    return job;
}

void TFormMain::offerUnfinishedBatch()
{
    if (!m_driver || converting())
        return;
    const std::optional<BatchRecord> record = UnfinishedBatchOffer(*m_dialogs, this).ask(m_params.BatchJournalFile);
    if (!record)
        return;
    m_model->clear();
    if (!loadUnfinishedRows(*record, *m_model)) {
        discardUnfinishedBatch(m_params.BatchJournalFile);
        return;
    }
    setEncoderSettings(record->job.settings);
    setOutputOptions(record->job.options);
    InitControls();
    // The batch runs with the encoder it was started with; the program's setting stays.
    const QString ffmpeg = std::exchange(m_params.FFmpegExe, record->ffmpeg);
    m_journal->continueWith(*record);
    runBatch(QString(), &record->job);
    m_params.FFmpegExe = ffmpeg;
}

void TFormMain::runBatch(const QString &scriptFile, const BatchJob *given)
{
    if (!m_driver || converting())
        return;
    const BatchJob job = given ? *given : currentJob();
    try {
        if (scriptFile.isEmpty())
            m_driver->actConvertExecute(job);
        else
            m_driver->actSaveBATExecute(job, scriptFile);
    } catch (const std::exception &e) {
        // The driver has unlocked the window on its way out.
        m_dialogs->error(this, QString::fromUtf8(e.what()));
    }
    if (m_closePending) {
        m_closePending = false;
        close();
        return;
    }
    showInvalidField();
}

void TFormMain::showInvalidField()
{
    // Only now: during the batch the panels were locked.
    if (const std::optional<SettingField> field = std::exchange(m_invalidField, std::nullopt))
        pnBottom->showInvalidField(*field);
}

void TFormMain::actConvertExecute()
{
    runBatch();
}

void TFormMain::actSaveBATExecute()
{
    if (!m_driver || converting())
        return;
    const QString file = m_dialogs->saveFile(
        this, m_lastDir, {tr("Shell scripts (*.sh)|*.sh") + QLatin1Char('|') + tr("Batch files (*.BAT)|*.bat"),
                          QStringLiteral("sh")});
    if (!file.isEmpty())
        runBatch(file);
}

void TFormMain::openUrl(const QString &address)
{
    openUrl(QUrl(address));
}

void TFormMain::openUrl(const QUrl &url)
{
    if (!m_dialogs->openUrl(url))
        m_dialogs->warning(this, cannotOpenText(url));
}

void TFormMain::actBrowseOutDirExecute()
{
    const QString current = edOutDir->text();
    const QString start = dirExists(current) ? current : DefaultOutDir();
    const QString picked = m_dialogs->pickFolder(start);
    if (!picked.isEmpty())
        edOutDir->setText(RemovePathDelimiter(picked).isEmpty() ? QStringLiteral("/") : RemovePathDelimiter(picked));
}

void TFormMain::actExploreOutDirExecute()
{
    const QString current = edOutDir->text();
    openUrl(QUrl::fromLocalFile(dirExists(current) ? current : DefaultOutDir()));
}

void TFormMain::actExploreDirectoryExecute()
{
    const int row = lv->firstSelectedRow();
    if (row >= 0)
        openUrl(QUrl::fromLocalFile(m_model->row(row).Directory));
}

void TFormMain::SpeedButton2Click()
{
    const QString help = GetAppDir() + QStringLiteral("/ffmpeg_help.txt");
    if (QFileInfo(help).isFile())
        openUrl(QUrl::fromLocalFile(help));
}
