#pragma once

#include <QList>
#include <QObject>

class QAction;
class QWidget;

// Text fields claim some keys for themselves before the window's shortcuts see them (Ctrl+E,
// for one, moves to the end of the line). The keeper refuses them those keys in one window, so
// that the given actions' shortcuts work wherever the focus is.
class ShortcutKeeper : public QObject
{
    Q_OBJECT

public:
    ShortcutKeeper(QWidget *window, QList<QAction *> actions);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
    QList<QAction *> m_actions;
};
