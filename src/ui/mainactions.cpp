/*
 * Turns the command table into QActions and lays those out as toolbar, menu bar and popup menus.
 * Three lists run in parallel by index: the command, its action and whether it is exempt from
 * locking. Layout code finds actions by object name, so one action serves each place that shows
 * it, and a change of text or state reaches them together. The enabled state comes from two
 * passes: setLocked() blankets the actions, apply() then sets those whose rule depends on the list
 * or the output folder.
 */
#include "mainactions.h"

#include "widgets/designunits.h"
#include "icons.h"
#include "toolbarkeys.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

namespace {

// The context must match the one in the table's QT_TRANSLATE_NOOP marks; with another, the lookup
// finds nothing and returns the source text.
QString translated(const MainActions::Text &text)
{
    return QCoreApplication::translate("TFormMain", text.source, text.comment);
}

} // namespace

MainActions::MainActions(QWidget &window, QList<Command> commands)
    : QObject(&window)
    , m_commands(std::move(commands))
{
    for (const Command &command : std::as_const(m_commands)) {
        auto *a = new QAction(&window);
        a->setObjectName(QString::fromLatin1(command.name));
        if (!command.shortcut.isEmpty())
            a->setShortcut(command.shortcut);
        if (command.image >= 0)
            a->setIcon(commandIcon(command.image));
        a->setShortcutContext(command.context);
        // Adding the action to the window itself makes its shortcut work even if no menu or
        // toolbar shows it.
        window.addAction(a);
        // An empty std::function throws when called, so a command without a handler stays
        // unconnected.
        if (command.handler)
            connect(a, &QAction::triggered, this, command.handler);
        m_actions.append(a);
        m_keptUnlocked.append(false);
    }
}

// Each name has to be in the table, since the index comes from looking up its action. The flag
// changes no enabled state by itself; it takes effect at the next setLocked() or apply().
void MainActions::keepUnlocked(const QList<const char *> &names)
{
    for (const char *name : names)
        m_keptUnlocked[m_actions.indexOf((*this)[name])] = true;
}

// Linear search that returns the first match, so names have to be unique. An unknown name stops a
// debug build at the assertion; a release build gets a null pointer.
QAction *MainActions::operator[](const char *name) const
{
    for (QAction *a : m_actions) {
        if (a->objectName() == QLatin1String(name))
            return a;
    }
    Q_ASSERT_X(false, "MainActions", name);
    return nullptr;
}

// The colour is masked to 24 bits and padded to six hex digits, so 0x00ABCD becomes "#00abcd";
// without the padding a colour with leading zeros would be too short for the style sheet. Button
// width and padding derive from the window's font and so follow its size.
QToolBar *MainActions::makeToolBar(QWidget &window, unsigned colour) const
{
    auto *bar = new QToolBar(&window);
    bar->setObjectName(QStringLiteral("tbMain"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);
    const QFontMetrics metrics = window.fontMetrics();
    bar->setStyleSheet(QStringLiteral(
        "QToolBar { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 %1, stop:1 #1B3737);"
        " border: none; spacing: 0px; }"
        "QToolButton { color: #ECEBE6; font-weight: bold; min-width: %2px; padding: 6px %3px;"
        " border: 1px solid transparent; background: transparent; }"
        "QToolButton:hover { background: #9BACAC; }"
        "QToolButton:focus { border: 1px dashed #ECEBE6; }"
        "QToolButton:disabled { color: #7A8A8A; }"
        "QToolBar::separator { background: #9BACAC; width: 1px; margin: 4px 0px; }")
                           .arg(QStringLiteral("#%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')))
                           .arg(DesignUnits(metrics).width(76))
                           .arg(metrics.averageCharWidth()));
    const QList<std::pair<const char *, const char *>> buttons = {
        {"actAddFiles", "btnAdd"},       {"actRemoveChecked", "btnRemove"},   {"actConvert", "btnConvert"},
        {"actPreview", "btnPreview"},    {"actShowOptions", "btnOptions"},    {"actGoToHomePage", "btnHomePage"},
        {"actAbout", "btnAbout"},
    };
    for (const auto &[command, name] : buttons) {
        auto *b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        // The default action supplies the button's text, its state and what a click does. The text
        // is the action's icon text, which is why retranslate() sets a separate short caption.
        b->setDefaultAction((*this)[command]);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        b->setToolTip(QString());
        bar->addWidget(b);
        bar->addSeparator();
    }
    new ToolBarKeys(*bar, QKeySequence(Qt::CTRL | Qt::Key_F10), window);
    return bar;
}

void MainActions::fillMenuBar(QMenuBar &bar) const
{
    const QList<std::pair<const char *, QList<const char *>>> menus = {
        {"mnuFile",
         {"actConvert", "actPreview", "-", "actSaveBAT", "-", "actShowOptions", "-", "actMinimizeToTray", "actExit"}},
        {"mnuView",
         {"actShowProgressWindow", "actShowHideBottomPanel", "actShowHideFileInfo", "-", "actShowHideFormErrors"}},
        {"mnuFileList",
         {"actAddFiles", "actRemoveChecked", "actRemoveSelected", "-", "actCheckAll", "actInvertSelection", "-",
          "actLoadFileList", "actSaveFileList", "-", "actExploreDirectory"}},
        {"mnuEncoder", {"actLoadProfile", "actSaveProfile", "-", "actSetDefault", "-", "actShowCmdLine"}},
        {"mnuHelp", {"actGoToHomePage", "-", "actAbout"}},
        {"mnuPSP",
         {"actPSP_Home", "-", "actPSP_Spec", "-", "actPSP_UsersGuide", "actPSP_CopyingMusic", "actPSP_CopyingVideo"}},
    };
    // Titles start empty, so the object name is what identifies a menu when its title is set
    // later.
    for (const auto &[name, commands] : menus) {
        QMenu *m = bar.addMenu(QString());
        m->setObjectName(QString::fromLatin1(name));
        fill(*m, commands);
    }
}

QMenu *MainActions::listMenu(QWidget &parent) const
{
    return popupMenu(parent, "popLv",
                     {"actConvert", "actPreview", "-", "actAddFiles", "actRemoveChecked", "actRemoveSelected", "-",
                      "actCheckAll", "actInvertSelection", "-", "actLoadFileList", "actSaveFileList", "-",
                      "actShowHideFileInfo", "-", "actExploreDirectory"});
}

QMenu *MainActions::trayMenu(QWidget &parent) const
{
    return popupMenu(parent, "popTi", {"actShowHideMainWindow", "-", "actExit"});
}

QMenu *MainActions::popupMenu(QWidget &parent, const char *name, const QList<const char *> &names) const
{
    auto *menu = new QMenu(&parent);
    menu->setObjectName(QString::fromLatin1(name));
    fill(*menu, names);
    return menu;
}

void MainActions::fill(QMenu &menu, const QList<const char *> &names) const
{
    for (const char *name : names) {
        // Compares the characters, not the pointers: equal literals need not share an address.
        if (qstrcmp(name, "-") == 0)
            menu.addSeparator();
        else
            menu.addAction((*this)[name]);
    }
}

// The button copies text and state only when the action next changes, so bind before the captions
// and rules are applied. The button is also the connection's context object, which ends the
// connection when it is destroyed and keeps the captured reference from dangling.
void MainActions::bind(QPushButton &button, const char *name) const
{
    QAction *a = (*this)[name];
    connect(&button, &QPushButton::clicked, a, &QAction::trigger);
    connect(a, &QAction::changed, &button, [&button, a] {
        button.setText(a->text());
        button.setEnabled(a->isEnabled());
    });
}

void MainActions::retranslate()
{
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        const Command &command = m_commands.at(i);
        QAction *a = m_actions.at(i);
        // A command without a caption in the table keeps whatever text was set on its action
        // elsewhere.
        if (command.caption.source) {
            const QString text = translated(command.caption);
            a->setText(text);
            // Qt's own tip: the caption without its mnemonic and "...".
            a->setStatusTip(a->toolTip());
        }
        if (command.buttonCaption.source)
            a->setIconText(translated(command.buttonCaption));
    }
}

// Unlocking enables every action that is not kept unlocked, whatever its rule: a RowSelected
// command becomes available even with no row selected. Call apply() with current facts afterwards
// to narrow that down again.
void MainActions::setLocked(bool locked)
{
    m_locked = locked;
    for (qsizetype i = 0; i < m_actions.size(); ++i) {
        if (!m_keptUnlocked.at(i))
            m_actions.at(i)->setEnabled(!locked || m_commands.at(i).rule == Rule::EvenLocked);
    }
}

void MainActions::apply(const Facts &facts)
{
    for (qsizetype i = 0; i < m_commands.size(); ++i) {
        bool enabled = true;
        switch (m_commands.at(i).rule) {
        case Rule::Always:
        case Rule::EvenLocked:
            // Continues the loop, not just the switch, so these actions are left as setLocked()
            // set them.
            continue;
        case Rule::RowSelected:
            enabled = facts.rowSelected;
            break;
        case Rule::RowChecked:
            enabled = facts.rowChecked;
            break;
        case Rule::AnyRow:
            enabled = facts.anyRow;
            break;
        case Rule::OutDirBrowsable:
            enabled = facts.outDirBrowsable;
            break;
        case Rule::OutDirExplorable:
            enabled = facts.outDirExplorable;
            break;
        }
        // The lock wins over the facts: with a row checked and the window locked, a RowChecked
        // command gets true && !true and stays disabled, unless it is kept unlocked, which gives
        // true && !false.
        m_actions.at(i)->setEnabled(enabled && !lockedOut(i));
    }
}
