/*
 * Shows, raises, activates and closes tool windows, and builds the actions that close them. Each
 * action is a child of its window and lives as long as it does.
 */
#include "toolwindow.h"

#include <QAction>
#include <QWidget>

void showToolWindow(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

void toggleToolWindow(QWidget *window)
{
    if (window->isVisible()) {
        window->close();
        return;
    }
    showToolWindow(window);
}

namespace {

QAction *addClosingCommand(QWidget &window, const char *name)
{
    auto *action = new QAction(&window);
    action->setObjectName(QString::fromLatin1(name));
    // A shortcut works only once its action is added to a widget.
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, &window, &QWidget::close);
    return action;
}

} // namespace

QAction *addEscapeCommand(QWidget &window)
{
    QAction *esc = addClosingCommand(window, "actEsc");
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    return esc;
}

QAction *addCloseCommand(QWidget &window)
{
    return addClosingCommand(window, "actClose");
}
