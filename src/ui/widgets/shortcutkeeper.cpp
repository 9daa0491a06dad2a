#include "widgets/shortcutkeeper.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

ShortcutKeeper::ShortcutKeeper(QWidget *window, QList<QAction *> actions)
    : QObject(window)
    , m_window(window)
    , m_actions(std::move(actions))
{
    // The override is offered to the focused widget and its parents; only the application sees
    // it before each of them.
    qApp->installEventFilter(this);
}

bool ShortcutKeeper::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType()
        || static_cast<QWidget *>(watched)->window() != m_window)
        return false;
    const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
    for (const QAction *action : std::as_const(m_actions)) {
        if (action->isEnabled() && action->shortcut() == pressed) {
            // Not accepted: the shortcut goes ahead.
            event->ignore();
            return true;
        }
    }
    return false;
}
