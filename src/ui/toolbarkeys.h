#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>

class QToolBar;
class QToolButton;
class QWidget;

// Keeps the toolbar's buttons out of the Tab chain, where their focus would not show among the
// fields: one key takes the keyboard to the first button, the arrows move along the bar, Space
// or Enter press the button, and Esc goes back to where the keyboard was.
class ToolBarKeys : public QObject
{
    Q_OBJECT

public:
    ToolBarKeys(QToolBar &bar, const QKeySequence &key, QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enter();
    void move(QToolButton *from, int step);
    QList<QToolButton *> enabledButtons() const;

    QToolBar &m_bar;
    QPointer<QWidget> m_before;
};
