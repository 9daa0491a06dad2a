#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QPushButton;
class QToolBar;
class QWidget;

// The main window's commands, made from one table. Menus and the toolbar are laid out from the
// commands' names; captions come from the table in the main window's translation context.
class MainActions : public QObject
{
    Q_OBJECT

public:
    // When a command is enabled, besides the window not being locked.
    // EvenLocked: available during a batch too, when every other command is locked.
    enum class Rule { Always, EvenLocked, RowSelected, RowChecked, AnyRow, OutDirBrowsable, OutDirExplorable };

    // A source text for the translator; comment tells two equal sources apart.
    struct Text
    {
        const char *source = nullptr;
        const char *comment = nullptr;
    };

    struct Command
    {
        const char *name;
        QKeySequence shortcut;
        int image; // commandIcon number, -1 for none
        Rule rule;
        std::function<void()> handler;
        Text caption = {};
        Text buttonCaption = {}; // the short caption of a toolbar button
        Qt::ShortcutContext context = Qt::WindowShortcut;
    };

    // What the rules ask about.
    struct Facts
    {
        bool rowSelected = false;
        bool rowChecked = false;
        bool anyRow = false;
        bool outDirBrowsable = false;
        bool outDirExplorable = false;
    };

    // The actions belong to window and work while it has the focus.
    MainActions(QWidget &window, QList<Command> commands);

    // Every command, in the table's order.
    const QList<QAction *> &all() const { return m_actions; }
    QAction *operator[](const char *name) const;

    // The window's toolbar, in its colour (0xRRGGBB), with text buttons for the main commands.
    QToolBar *makeToolBar(QWidget &window, unsigned colour) const;
    // The menus, with empty titles: the window gives them in its language.
    void fillMenuBar(QMenuBar &bar) const;
    // The popup menus of the file list and of the tray icon.
    QMenu *listMenu(QWidget &parent) const;
    QMenu *trayMenu(QWidget &parent) const;
    // The button triggers the command and follows its caption and state (a push button has no
    // default action).
    void bind(QPushButton &button, const char *name) const;
    void retranslate();
    // A locked window has every command disabled until it is unlocked, except the EvenLocked ones
    // and those named here, which keep their own rules.
    void keepUnlocked(const QList<const char *> &names);
    void setLocked(bool locked);
    bool locked() const { return m_locked; }
    void apply(const Facts &facts);

private:
    // Adds the named commands to the menu in order; "-" stands for a separator.
    void fill(QMenu &menu, const QList<const char *> &names) const;
    QMenu *popupMenu(QWidget &parent, const char *name, const QList<const char *> &names) const;

    QList<Command> m_commands;
    QList<QAction *> m_actions;
    QList<bool> m_keptUnlocked;
    bool m_locked = false;
    bool lockedOut(qsizetype i) const { return m_locked && !m_keptUnlocked.at(i); }
};
