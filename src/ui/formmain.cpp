#include "formmain.h"

#include "batchcontroller.h"
#include "designunits.h"
#include "desktoplinks.h"
#include "dialogs.h"
#include "filelistcontroller.h"
#include "filelistview.h"
#include "formabout.h"
#include "formoptions.h"
#include "icons.h"
#include "mainactions.h"
#include "profilecontroller.h"
#include "settingsbinding.h"
#include "settingspanels.h"
#include "shortcutkeeper.h"
#include "windowsettingsstore.h"

#include "app/settingsmodel.h"
#include "app/translators.h"
#include "app/weblinks.h"
#include "app/version.h"
#include "engine/argumentbuilder.h"
#include "engine/batchdriver.h"
#include "engine/cmdlinepreview.h"
#include "engine/numbercheck.h"
#include "model/filelistmodel.h"
#include "persistence/profiles.h"
#include "util/filesystem.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString ProgramCaption = QStringLiteral("Quorvex " QUORVEX_VERSION_STRING);

bool dirExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

} // namespace

TFormMain::TFormMain(TAppParams &params, Translators &translators, const QStringList &startFiles,
                     std::unique_ptr<Dialogs> dialogs, QWidget *parent)
    : QMainWindow(parent)
    , m_params(params)
    , m_translators(translators)
    , m_dialogs(dialogs ? std::move(dialogs) : std::make_unique<QtDialogs>())
    , m_model(new FileListModel(this))
    , m_messages(std::make_unique<DialogMessageSink>(*m_dialogs, this,
                                                     [this](SettingField field) { m_invalidField = field; }))
{
    FormCreate(startFiles);
}

TFormMain::~TFormMain()
{
    // The batch driver goes first, while the list and the windows it works with are still there.
    delete m_batch;
}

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
    m_batch = new BatchController(m_params, *m_model, *m_settings, *m_messages, *m_dialogs, *this, ti);
    connect(m_batch, &BatchController::lockRequested, this, &TFormMain::setLocked);
    connect(m_batch, &BatchController::restored, this, &TFormMain::InitControls);
    connect(m_batch, &BatchController::finished, this, &TFormMain::showInvalidField);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    if (available.isValid())
        setFirstStartGeometry(available);
    const QRect designBounds = geometry();

    // Value lists and defaults.
    TEncoderSettings settings;
    TOutputOptions options;
    m_settings->setValueLists(PrepareControls(m_params.ResolutionsFile, settings, options));
    setOutputOptions(options);
    SetDefaultParams(settings);
    setEncoderSettings(settings);

    const bool haveIni = QFileInfo::exists(m_params.IniFile);
    if (!haveIni)
        m_params.language = QLocale::system().language() == QLocale::Polish ? Language::Polish : Language::English;

    m_files->setLastDir(DefaultOutDir());
    if (!QFileInfo(m_params.ProfilesDir).isDir())
        QDir().mkpath(m_params.ProfilesDir);

    if (QFileInfo::exists(m_params.LastSessionFile)) {
        TEncoderSettings last = encoderSettings();
        LoadProfile(m_params.LastSessionFile, last, int(m_settings->resolutions().size()));
        setEncoderSettings(last);
    }

    setAcceptDrops(true);

    if (haveIni)
        m_store->load(screen ? screen->geometry() : QRect(0, 0, 1024, 768));

    SetLang();
    InitControls();
    m_profiles->GetProfiles();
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

    m_store->save();
    SaveProfile(encoderSettings(), m_params.LastSessionFile);
    if (ti)
        ti->hide();
    Q_EMIT closed();
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (!m_batch->mayClose()) {
        event->ignore();
        return;
    }
    FormClose();
    m_tools->closeAll();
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
    using Rule = MainActions::Rule;
    const auto call = [this](void (TFormMain::*execute)()) { return [this, execute] { (this->*execute)(); }; };
    const auto files = [this](void (FileListController::*execute)()) {
        return [this, execute] { (m_files->*execute)(); };
    };
    const auto tools = [this](void (ToolWindowCommands::*execute)()) {
        return [this, execute] { (m_tools->*execute)(); };
    };
    const auto profiles = [this](void (ProfileController::*execute)()) {
        return [this, execute] { (m_profiles->*execute)(); };
    };
    const auto page = [this](auto address) { return [this, address] { m_links->openPage(address); }; };
    const auto links = [this](void (DesktopLinks::*execute)()) {
        return [this, execute] { (m_links->*execute)(); };
    };
    // Esc belongs to the window that has the focus: the tool windows close on their own Esc, and
    // a window-wide Esc here would compete with theirs.
    m_actions = new MainActions(*this, {
        {"actEsc", Qt::Key_Escape, -1, Rule::Always,
         call(&TFormMain::actEscExecute), {}, {}, Qt::WidgetWithChildrenShortcut},
        {"actConvert", Qt::CTRL | Qt::Key_E, -1, Rule::RowChecked,
         [this] { m_batch->actConvertExecute(); },
         {QT_TRANSLATE_NOOP("TFormMain", "Convert checked files")}, {QT_TRANSLATE_NOOP("TFormMain", "CONVERT")}},
        {"actMinimizeToTray", Qt::CTRL | Qt::SHIFT | Qt::Key_M, 0, Rule::Always,
         call(&TFormMain::actMinimizeToTrayExecute), {QT_TRANSLATE_NOOP("TFormMain", "Minimize to system tray")}},
        {"actExit", Qt::CTRL | Qt::Key_Q, -1, Rule::Always,
         [this] { close(); }, {QT_TRANSLATE_NOOP("TFormMain", "Exit")}},
        {"actLoadProfile", Qt::CTRL | Qt::Key_P, 3, Rule::Always,
         profiles(&ProfileController::actLoadProfileExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Load encoder settings...")}},
        {"actSaveProfile", Qt::CTRL | Qt::Key_S, 4, Rule::Always,
         profiles(&ProfileController::actSaveProfileExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Save encoder settings...")}},
        {"actAddFiles", Qt::CTRL | Qt::Key_O, 8, Rule::Always,
         files(&FileListController::actAddFilesExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Add files to list...")}, {QT_TRANSLATE_NOOP("TFormMain", "Add files")}},
        {"actRemoveChecked", {}, 7, Rule::RowChecked,
         files(&FileListController::actRemoveCheckedExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Remove checked files from list")},
         {QT_TRANSLATE_NOOP("TFormMain", "Remove")}},
        {"actLoadFileList", Qt::CTRL | Qt::SHIFT | Qt::Key_O, 1, Rule::Always,
         files(&FileListController::actLoadFileListExecute), {QT_TRANSLATE_NOOP("TFormMain", "Load file list...")}},
        {"actSaveFileList", Qt::CTRL | Qt::SHIFT | Qt::Key_S, 2, Rule::Always,
         files(&FileListController::actSaveFileListExecute), {QT_TRANSLATE_NOOP("TFormMain", "Save file list...")}},
        {"actCheckAll", Qt::CTRL | Qt::Key_A, -1, Rule::AnyRow,
         files(&FileListController::actCheckAllExecute), {QT_TRANSLATE_NOOP("TFormMain", "Check all")}},
        {"actInvertSelection", Qt::CTRL | Qt::Key_I, -1, Rule::AnyRow,
         files(&FileListController::actInvertSelectionExecute), {QT_TRANSLATE_NOOP("TFormMain", "Invert selection")}},
        {"actGoToHomePage", Qt::Key_F1, 9, Rule::Always,
         page(&WebLinks::homePage),
         {QT_TRANSLATE_NOOP("TFormMain", "Home page")}, QT_TRANSLATE_NOOP3("TFormMain", "Home page", "toolbar")},
        {"actAbout", Qt::CTRL | Qt::SHIFT | Qt::Key_F1, 5, Rule::Always,
         tools(&ToolWindowCommands::actAboutExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "About...")}, {QT_TRANSLATE_NOOP("TFormMain", "About")}},
        {"actShowOptions", Qt::Key_F12, -1, Rule::Always,
         tools(&ToolWindowCommands::actShowOptionsExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Options...")}, {QT_TRANSLATE_NOOP("TFormMain", "Options")}},
        {"actBrowseOutDir", {}, -1, Rule::OutDirBrowsable,
         call(&TFormMain::actBrowseOutDirExecute), {QT_TRANSLATE_NOOP("TFormMain", "Browse...")}},
        {"actSaveBAT", {}, 10, Rule::RowChecked,
         [this] { m_batch->actSaveBATExecute(lastDir()); }, {QT_TRANSLATE_NOOP("TFormMain", "Save BAT file...")}},
        {"actSetDefault", {}, -1, Rule::Always,
         profiles(&ProfileController::actSetDefaultExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Default encoder settings")}},
        {"actShowHideMainWindow", {}, -1, Rule::Always, call(&TFormMain::actShowHideMainWindowExecute)},
        {"actShowHideFormErrors", Qt::Key_F11, -1, Rule::Always,
         tools(&ToolWindowCommands::actShowHideFormErrorsExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Show / hide error log")}},
        {"actShowHideFileInfo", Qt::Key_F10, -1, Rule::RowSelected,
         call(&TFormMain::actShowHideFileInfoExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Show / hide video file properties")}},
        {"actShowHideBottomPanel", Qt::Key_F9, -1, Rule::Always,
         call(&TFormMain::actShowHideBottomPanelExecute), {QT_TRANSLATE_NOOP("TFormMain", "Show / hide bottom panel")}},
        {"actShowProgressWindow", Qt::Key_F8, -1, Rule::Always,
         tools(&ToolWindowCommands::actShowProgressWindowExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Show progress window")}},
        {"actLoadSelectedProfile", {}, -1, Rule::Always,
         profiles(&ProfileController::actLoadSelectedProfileExecute), {QT_TRANSLATE_NOOP("TFormMain", "<- Load")}},
        {"actPSP_Home", {}, -1, Rule::Always,
         page(&WebLinks::pspHome), {QT_TRANSLATE_NOOP("TFormMain", "PSP - Home page")}},
        {"actPSP_Spec", {}, -1, Rule::Always,
         page(&WebLinks::pspSpec), {QT_TRANSLATE_NOOP("TFormMain", "PSP - Technical specification")}},
        {"actPSP_UsersGuide", {}, -1, Rule::Always,
         page(&WebLinks::pspUsersGuide), {QT_TRANSLATE_NOOP("TFormMain", "PSP User's Guide")}},
        {"actPSP_CopyingMusic", {}, -1, Rule::Always,
         page(&WebLinks::pspCopyingMusic), {QT_TRANSLATE_NOOP("TFormMain", "How to copy music files to PSP?")}},
        {"actPSP_CopyingVideo", {}, -1, Rule::Always,
         page(&WebLinks::pspCopyingVideo), {QT_TRANSLATE_NOOP("TFormMain", "How to copy video files to PSP?")}},
        {"actShowCmdLine", Qt::Key_F2, -1, Rule::Always,
         call(&TFormMain::actShowCmdLineExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "FFmpeg command-line parameters...")}},
        {"actExploreOutDir", {}, -1, Rule::OutDirExplorable,
         links(&DesktopLinks::actExploreOutDirExecute), {QT_TRANSLATE_NOOP("TFormMain", "Explore...")}},
        {"actExploreDirectory", {}, -1, Rule::RowSelected, links(&DesktopLinks::actExploreDirectoryExecute)},
        {"actRemoveSelected", QKeySequence::Delete, 7, Rule::RowSelected,
         files(&FileListController::actRemoveSelectedExecute),
         {QT_TRANSLATE_NOOP("TFormMain", "Remove selected files from list")}},
    });
    // Convert works from every field of the window.
    new ShortcutKeeper(this, {action("actConvert")});
}

QAction *TFormMain::action(const char *name) const
{
    return (*m_actions)[name];
}

const QList<QAction *> &TFormMain::Actions() const
{
    return m_actions->all();
}

void TFormMain::createToolBar()
{
    tbMain = m_actions->makeToolBar(*this, m_params.ProgressColor);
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
    QAction *removeSelected = action("actRemoveSelected");
    removeAction(removeSelected);
    removeSelected->setShortcutContext(Qt::WidgetShortcut);
    lv->addAction(removeSelected);
    column->addWidget(lv, 1);
    m_files = new FileListController(*m_model, *lv, *m_dialogs, *this);
    m_tools = new ToolWindowCommands(m_params, *m_model, *lv, *m_dialogs, *this);

    pnMid = new QWidget(central);
    pnMid->setObjectName(QStringLiteral("pnMid"));
    auto *mid = new QGridLayout(pnMid);
    mid->setContentsMargins(4, 2, 4, 2);
    m_settings = new SettingsBinding(*pnMid, *mid);
    m_profiles = new ProfileController(m_params, *m_settings, *m_dialogs, *pnMid, *mid, 2);
    column->addWidget(pnMid);

    pnBottom = new SettingsPanels(central);
    m_settings->attach(*pnBottom);
    m_links = new DesktopLinks(m_params, *m_settings, *m_model, *lv, *m_dialogs, *this);
    m_store = new WindowSettingsStore(m_params, *this, *lv, *m_settings, *m_files, *pnBottom);
    column->addWidget(pnBottom);
    setCentralWidget(central);

    m_actions->bind(m_settings->browseButton(), "actBrowseOutDir");
    m_actions->bind(m_settings->exploreButton(), "actExploreOutDir");
    m_actions->bind(m_profiles->loadButton(), "actLoadSelectedProfile");
    m_actions->bind(m_profiles->saveButton(), "actSaveProfile");

    connect(m_settings, &SettingsBinding::changed, this, &TFormMain::InitControls);
    connect(m_files, &FileListController::changed, this, &TFormMain::InitControls);
    connect(m_profiles, &ProfileController::changed, this, &TFormMain::InitControls);
    connect(pnBottom, &SettingsPanels::infoRequested, m_links, &DesktopLinks::SpeedButton2Click);
    connect(lv, &FileListView::filesDropped, m_files, &FileListController::WMDropFiles);
    connect(lv, &FileListView::touched, this, &TFormMain::InitControls);
    connect(m_model, &FileListModel::checksChanged, this, &TFormMain::InitControls);
    connect(lv->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TFormMain::lvSelectItem);
}

void TFormMain::createMenus()
{
    m_actions->fillMenuBar(*menuBar());
    popLv = m_actions->listMenu(*this);
    connect(popLv, &QMenu::aboutToShow, this, &TFormMain::InitControls);
    connect(lv, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { popLv->popup(lv->viewport()->mapToGlobal(pos)); });
}

void TFormMain::createTray()
{
    popTi = m_actions->trayMenu(*this);
    connect(popTi, &QMenu::aboutToShow, this, &TFormMain::InitControls);

    ti = new QSystemTrayIcon(programIcon(), this);
    ti->setObjectName(QStringLiteral("ti"));
    ti->setToolTip(QStringLiteral("Quorvex"));
    ti->setContextMenu(popTi);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        ti->show();
}

// ---------------------------------------------------------------- forwarding to the controllers

TEncoderSettings TFormMain::encoderSettings() const { return m_settings->encoderSettings(); }
void TFormMain::setEncoderSettings(const TEncoderSettings &settings) { m_settings->setEncoderSettings(settings); }
TOutputOptions TFormMain::outputOptions() const { return m_settings->outputOptions(); }
void TFormMain::setOutputOptions(const TOutputOptions &options) { m_settings->setOutputOptions(options); }
bool TFormMain::AddToList(const QString &fileName) { return m_files->AddToList(fileName); }
void TFormMain::addFiles(const QStringList &paths) { m_files->addFiles(paths); }
void TFormMain::WMDropFiles(const QList<QUrl> &urls) { m_files->WMDropFiles(urls); }
QString TFormMain::lastDir() const { return m_files->lastDir(); }
void TFormMain::setSystemActions(SystemActions *system) { m_batch->setSystemActions(system); }
void TFormMain::setNotifier(DesktopNotifier *notifier) { m_batch->setNotifier(notifier); }
BatchDriver *TFormMain::batchDriver() const { return m_batch->driver(); }
bool TFormMain::converting() const { return m_batch->converting(); }
void TFormMain::closeProgram() { m_batch->closeProgram(); }
void TFormMain::offerUnfinishedBatch() { m_batch->offerUnfinishedBatch(); }

void TFormMain::setToolWindows(const ToolWindows &windows)
{
    if (converting())
        return;
    m_tools->setWindows(windows);
    if (windows.options)
        windows.options->setCloseShortcut(action("actShowOptions")->shortcut());
    if (windows.about)
        windows.about->setCloseShortcut(action("actAbout")->shortcut());
    m_batch->setWindows(windows.progress, windows.errors);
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

// ---------------------------------------------------------------- refresh and lock

QString TFormMain::openDirectoryCaption() const
{
    const int row = lv->firstSelectedRow();
    const QString dir = row >= 0 ? m_model->row(row).Directory : QString();
    return tr("Open directory") + QStringLiteral(" \"") + dir + QLatin1Char('"');
}

void TFormMain::InitControls()
{
    const UpdatingControlsScope updating = m_settings->updating();
    QAction *explore = action("actExploreDirectory");
    explore->setText(openDirectoryCaption());
    explore->setToolTip(explore->text());
    action("actShowHideMainWindow")->setText(isVisible() ? tr("Minimize to tray") : tr("Show main window"));
    const EnableStates states = GetEnableStates(encoderSettings(), outputOptions());
    m_settings->applyEnableStates(states);
    m_actions->apply({lv->firstSelectedRow() >= 0, m_model->GetCheckedCount() > 0, m_model->count() > 0,
                      states.actBrowseOutDir, states.actExploreOutDir});
}

void TFormMain::setLocked(bool locked)
{
    for (QWidget *w : {static_cast<QWidget *>(tbMain), static_cast<QWidget *>(lv), pnMid})
        w->setEnabled(!locked);
    pnBottom->setLocked(locked);
    m_actions->setLocked(locked);
    if (!locked)
        InitControls();
}

void TFormMain::DisableAll() { setLocked(true); }
void TFormMain::EnableAll() { setLocked(false); }
bool TFormMain::isLocked() const { return m_actions->locked(); }

// ---------------------------------------------------------------- language

void TFormMain::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_batch)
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
    m_actions->retranslate();
    m_model->retranslate();
    m_settings->retranslate();
    m_profiles->retranslate();
    InitControls();
}

// ---------------------------------------------------------------- window commands

void TFormMain::actEscExecute()
{
    if (isLocked())
        return;
    if (m_tools->closeProgress())
        return;
    if (m_dialogs->askYesNo(this, tr("Close application?")))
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
    if (isVisible())
        m_tools->hideWithMain();
    else
        m_tools->showWithMain(isLocked());
    InitControls();
}

void TFormMain::actShowHideBottomPanelExecute()
{
    // The layout keeps pnMid directly above pnBottom either way.
    pnBottom->setVisible(pnBottom->isHidden());
}

void TFormMain::actShowHideFileInfoExecute()
{
    m_tools->actShowHideFileInfoExecute();
}

void TFormMain::lvSelectItem()
{
    if (!m_tools->followsSelection())
        return;
    QAction *explore = action("actExploreDirectory");
    explore->setText(openDirectoryCaption());
    explore->setToolTip(explore->text());
    m_tools->showSelectedFileInfo();
}

void TFormMain::actShowCmdLineExecute()
{
    const ArgumentBuilder builder(encoderSettings(), m_settings->resolutions(), *m_messages, systemDecimalSeparator());
    const QString text = CmdLinePreviewText(builder);
    m_tools->showPreview(text);
    showInvalidField();
}

void TFormMain::showInvalidField()
{
    // Only now: during the batch the panels were locked.
    if (const std::optional<SettingField> field = std::exchange(m_invalidField, std::nullopt))
        pnBottom->showInvalidField(*field);
}

void TFormMain::actBrowseOutDirExecute()
{
    const QString current = m_settings->outDir();
    const QString start = dirExists(current) ? current : DefaultOutDir();
    const QString picked = m_dialogs->pickFolder(start);
    const QString dir = RemovePathDelimiter(picked);
    if (!picked.isEmpty())
        m_settings->setOutDir(dir.isEmpty() ? QStringLiteral("/") : dir);
}
