#include "formmain.h"

#include "batch/batchcontroller.h"
#include "widgets/designunits.h"
#include "desktoplinks.h"
#include "widgets/dialogs.h"
#include "filelistcontroller.h"
#include "filelistpictures.h"
#include "filelistview.h"
#include "formabout.h"
#include "formoptions.h"
#include "icons.h"
#include "mainactions.h"
#include "maincommands.h"
#include "previewcommand.h"
#include "settings/profilecontroller.h"
#include "rowtexts.h"
#include "widgets/screenfit.h"
#include "settings/settingsbinding.h"
#include "settings/settingspanels.h"
#include "widgets/shortcutkeeper.h"
#include "widgets/verticalscrollarea.h"
#include "windowcommands.h"
#include "windowsettingsstore.h"

#include "app/ffmpegpath.h"
#include "app/settingsmodel.h"
#include "app/translators.h"
#include "app/version.h"
#include "batch/batchdriver.h"
#include "ffmpeg/mediaprobe.h"
#include "model/filelistmodel.h"
#include "persistence/profiles.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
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
    delete m_c.batch;
}

void TFormMain::FormCreate(const QStringList &startFiles)
{
    setObjectName(QStringLiteral("FormMain"));
    setWindowTitle(ProgramCaption);
    setWindowIcon(programIcon());
    QGuiApplication::setApplicationDisplayName(ProgramCaption);
    keepOnScreen(*this);
    // The first probe (file properties, a conversion) that finds FFmpeg's libraries missing says so, once.
    connect(&MediaProbeNotice::instance(), &MediaProbeNotice::libraryMissing, this,
            [this](const QString &text) { m_messages->warning(text); });

    createActions();
    createToolBar();
    createPanels();
    // The keyboard starts in the list, where the files are: arrows pick a file at once.
    lv->setFocus(Qt::OtherFocusReason);
    createMenus();
    createTray();
    m_c.batch = new BatchController(m_params, *m_model, *m_settings, *m_messages, *m_dialogs, *this, ti);
    connect(m_c.batch, &BatchController::lockRequested, this, [this](bool locked) { locked ? DisableAll() : EnableAll(); });
    connect(m_c.batch, &BatchController::restored, this, &TFormMain::InitControls);
    connect(m_c.batch, &BatchController::finished, this, &TFormMain::showInvalidField);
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

    m_c.files->setLastDir(DefaultOutDir());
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
    m_c.profiles->GetProfiles();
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
    if (!m_c.batch->mayClose()) {
        event->ignore();
        return;
    }
    FormClose();
    m_c.tools->closeAll();
    m_c.preview->closeWindow();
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
    // Room for the panel's scroll bar too: without it a window just wide enough for the three
    // columns side by side would stack them as soon as the bar appears.
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this)
        + (scrollBottom ? 2 * scrollBottom->frameWidth() : 0)
        + style()->pixelMetric(QStyle::PM_LayoutLeftMargin) + style()->pixelMetric(QStyle::PM_LayoutRightMargin);
    wanted.setWidth(std::max(wanted.width(), pnBottom->fullSizeHint().width() + scrollBar + 2 * frame / 3));
    wanted = wanted.boundedTo(available.size() - QSize(2 * frame / 3, frame + frame / 3));
    resize(wanted);
    move(available.center() - rect().center());
}

void TFormMain::updateMinimumSize()
{
    // The design's minimum, or more where the visible parts need it: a smaller window would cut
    // them. Never more than the screen offers, though: then the bottom panel gives up height and
    // scrolls, down to a few lines.
    if (!scrollBottom)
        return;
    const QSize design = DesignUnits(fontMetrics()).size(600, 400);
    const QSize room = roomOnScreen(*this);
    const int fullPanel = scrollBottom->fullHeight();
    QSize needed = minimumSizeHint();
    int panel = 0;
    if (!scrollBottom->isHidden()) {
        // What the rest of the window needs, measured with the panel's minimum of the last layout.
        const int rest = needed.height() - scrollBottom->minimumHeight();
        const int floor = std::min(fullPanel, 6 * fontMetrics().height());
        // Where the screen has room for them, the list keeps two rows more than its least, and
        // the panel scrolls first; the window starts a title bar's height lower than the screen.
        const int listRows = 2 * lv->verticalHeader()->defaultSectionSize()
            + style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) * 4 / 3;
        panel = room.isValid() ? std::clamp(room.height() - rest - listRows, floor, fullPanel) : fullPanel;
        needed.setHeight(rest + panel);
    }
    scrollBottom->setMaximumHeight(scrollBottom->isHidden() ? fullPanel : panel);
    scrollBottom->setMinimumHeight(panel);
    needed = needed.expandedTo(design);
    if (room.isValid())
        needed = needed.boundedTo(room);
    setMinimumSize(needed);
    // A minimum that grew has grown the window, maybe past the screen's edge.
    if (isVisible())
        fitToScreen(*this);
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
    m_actions = new MainActions(*this, mainCommands(m_c, *this));
    // The list takes files during a batch too: the rows not started yet join it or leave it.
    m_actions->keepUnlocked({"actAddFiles", "actRemoveChecked", "actRemoveSelected", "actCheckAll",
                             "actInvertSelection", "actLoadFileList", "actSaveFileList"});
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
    m_c.files = new FileListController(*m_model, *lv, *m_dialogs, *this);
    new FileListPictures(*m_model, *lv, [this] { return GetFFmpegPath(m_params); }, this);
    m_c.tools = new ToolWindowCommands(m_params, *m_model, *lv, *m_dialogs, *this);

    pnMid = new QWidget(central);
    pnMid->setObjectName(QStringLiteral("pnMid"));
    auto *mid = new QGridLayout(pnMid);
    mid->setContentsMargins(4, 2, 4, 2);
    m_settings = new SettingsBinding(*pnMid, *mid);
    m_c.profiles = new ProfileController(m_params, *m_settings, *m_dialogs, *pnMid, *mid, 3);
    column->addWidget(pnMid);

    pnBottom = new SettingsPanels(central);
    m_settings->attach(*pnBottom);
    m_c.window = new WindowCommands(*this, *m_c.tools, *m_settings, *pnBottom, *m_dialogs, *m_messages,
                                  [this] { return isLocked(); });
    connect(m_c.window, &WindowCommands::visibilityChanged, this, &TFormMain::InitControls);
    connect(m_c.window, &WindowCommands::previewShown, this, &TFormMain::showInvalidField);
    connect(m_c.window, &WindowCommands::bottomPanelToggled, this, [this] {
        layout()->invalidate();
        updateMinimumSize();
    });
    m_c.links = new DesktopLinks(m_params, *m_settings, *m_model, *lv, *m_dialogs, *this);
    m_c.preview = new PreviewCommand(m_params, *m_settings, *m_model, *lv, *m_dialogs, *m_messages, *this);
    connect(m_c.preview, &PreviewCommand::settingsRefused, this, &TFormMain::showInvalidField);
    m_store = new WindowSettingsStore(m_params, *this, *lv, *m_settings, *m_c.files, *pnBottom);
    // On a low screen the panel scrolls rather than pushing the window past the screen's bottom.
    scrollBottom = new VerticalScrollArea(pnBottom, central);
    scrollBottom->setObjectName(QStringLiteral("scrollBottom"));
    column->addWidget(scrollBottom);
    setCentralWidget(central);

    m_actions->bind(m_settings->browseButton(), "actBrowseOutDir");
    m_actions->bind(m_settings->exploreButton(), "actExploreOutDir");
    m_actions->bind(m_c.profiles->loadButton(), "actLoadSelectedProfile");
    m_actions->bind(m_c.profiles->saveButton(), "actSaveProfile");

    connect(m_settings, &SettingsBinding::changed, this, &TFormMain::InitControls);
    connect(m_c.files, &FileListController::changed, this, &TFormMain::InitControls);
    connect(m_c.profiles, &ProfileController::changed, this, &TFormMain::InitControls);
    connect(pnBottom, &SettingsPanels::infoRequested, m_c.links, &DesktopLinks::openEncoderHelp);
    connect(lv, &FileListView::filesDropped, m_c.files, &FileListController::WMDropFiles);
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
    m_c.window->setTray(ti);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        ti->show();
}

// ---------------------------------------------------------------- forwarding to the controllers

TEncoderSettings TFormMain::encoderSettings() const { return m_settings->encoderSettings(); }
void TFormMain::setEncoderSettings(const TEncoderSettings &settings) { m_settings->setEncoderSettings(settings); }
TOutputOptions TFormMain::outputOptions() const { return m_settings->outputOptions(); }
void TFormMain::setOutputOptions(const TOutputOptions &options) { m_settings->setOutputOptions(options); }
bool TFormMain::AddToList(const QString &fileName) { return m_c.files->AddToList(fileName); }
void TFormMain::addFiles(const QStringList &paths) { m_c.files->addFiles(paths); }
void TFormMain::WMDropFiles(const QList<QUrl> &urls) { m_c.files->WMDropFiles(urls); }
QString TFormMain::lastDir() const { return m_c.files->lastDir(); }
void TFormMain::setSystemActions(SystemActions *system) { m_c.batch->setSystemActions(system); }
void TFormMain::setPspFinder(std::function<QList<PspStick>()> finder) { m_c.batch->setPspFinder(std::move(finder)); }
void TFormMain::setNotifier(DesktopNotifier *notifier) { m_c.batch->setNotifier(notifier); }
BatchDriver *TFormMain::batchDriver() const { return m_c.batch->driver(); }
bool TFormMain::converting() const { return m_c.batch->converting(); }
void TFormMain::closeProgram() { m_c.batch->closeProgram(); }

void TFormMain::endProgram()
{
    // A question left open would hold up the end, a batch's too.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(widget);
        if (dialog && dialog->isModal() && dialog->isVisible())
            dialog->reject();
    }
    m_c.batch->endProgram();
}
void TFormMain::offerUnfinishedBatch() { m_c.batch->offerUnfinishedBatch(); }

void TFormMain::setToolWindows(const ToolWindows &windows)
{
    if (converting())
        return;
    m_c.tools->setWindows(windows);
    if (windows.options)
        windows.options->setCloseShortcut(action("actShowOptions")->shortcut());
    if (windows.about)
        windows.about->setCloseShortcut(action("actAbout")->shortcut());
    m_c.batch->setWindows(windows.progress, windows.errors);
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

void TFormMain::updateOpenDirectoryCaption()
{
    const int row = lv->firstSelectedRow();
    const QString dir = row >= 0 ? m_model->row(row).Directory : QString();
    // A "&" in the folder's name is a character, not the menu's mnemonic. Without a file there is
    // no folder to name.
    QAction *explore = action("actExploreDirectory");
    if (row < 0) {
        explore->setText(tr("&Open directory"));
        return;
    }
    explore->setText(tr("&Open directory") + QStringLiteral(" \"")
                     + QString(dir).replace(QLatin1Char('&'), QStringLiteral("&&")) + QLatin1Char('"'));
}

void TFormMain::InitControls()
{
    const UpdatingControlsScope updating = m_settings->updating();
    updateOpenDirectoryCaption();
    action("actShowHideMainWindow")->setText(isVisible() ? tr("&Minimize to tray") : tr("&Show main window"));
    const EnableStates states = GetEnableStates(encoderSettings(), outputOptions());
    m_settings->applyEnableStates(states);
    m_actions->apply({lv->firstSelectedRow() >= 0, m_model->GetCheckedCount() > 0, m_model->count() > 0,
                      states.actBrowseOutDir, states.actExploreOutDir});
}

void TFormMain::DisableAll()
{
    // Locking takes the focus from the disabled field; the window's own keys (Esc) need it back
    // afterwards, without a click.
    if (!isLocked())
        m_focusBeforeLock = focusWidget();
    // The toolbar's buttons follow their commands; the list stays open.
    pnMid->setEnabled(false);
    pnBottom->setLocked(true);
    m_actions->setLocked(true);
}

void TFormMain::EnableAll()
{
    pnMid->setEnabled(true);
    pnBottom->setLocked(false);
    m_actions->setLocked(false);
    InitControls();
    if (!focusWidget() || !focusWidget()->isEnabled()) {
        QWidget *back = m_focusBeforeLock && m_focusBeforeLock->isEnabled() && m_focusBeforeLock->isVisible()
                            ? m_focusBeforeLock.data()
                            : lv;
        back->setFocus(Qt::OtherFocusReason);
    }
}

bool TFormMain::isLocked() const { return m_actions->locked(); }

// ---------------------------------------------------------------- language

bool TFormMain::event(QEvent *event)
{
    const bool handled = QMainWindow::event(event);
    // Texts, fonts and the bottom panel's visibility change what the window needs.
    if (event->type() == QEvent::LayoutRequest)
        updateMinimumSize();
    return handled;
}

void TFormMain::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_c.batch)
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
    retranslateRows(*m_model);
    m_settings->retranslate();
    m_c.profiles->retranslate();
    updateMinimumSize();
    InitControls();
}

// ---------------------------------------------------------------- window commands

void TFormMain::actEscExecute()
{
    m_c.window->actEscExecute();
}

void TFormMain::actShowHideFileInfoExecute()
{
    m_c.tools->actShowHideFileInfoExecute();
}

void TFormMain::lvSelectItem()
{
    if (!m_c.tools->followsSelection())
        return;
    updateOpenDirectoryCaption();
    m_c.tools->showSelectedFileInfo();
}

void TFormMain::showInvalidField()
{
    // Only now: during the batch the panels were locked.
    if (const std::optional<SettingField> field = std::exchange(m_invalidField, std::nullopt))
        pnBottom->showInvalidField(*field);
}
