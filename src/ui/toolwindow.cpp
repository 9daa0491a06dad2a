#include "toolwindow.h"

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
