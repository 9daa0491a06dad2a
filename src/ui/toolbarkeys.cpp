/*
 * Gives a toolbar keyboard control through one shortcut and an event filter on its buttons. The
 * shortcut remembers the widget that had the focus and focuses the first usable button; from there
 * the filter turns arrows, Enter and Esc into moves, clicks and the way back. Buttons are filtered
 * only if they exist at construction, so the bar must be filled first.
 */
#include "toolbarkeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

ToolBarKeys::ToolBarKeys(QToolBar &bar, const QKeySequence &key, QWidget &window)
    : QObject(&bar)
    , m_bar(bar)
{
    for (QToolButton *button : bar.findChildren<QToolButton *>()) {
        button->setFocusPolicy(Qt::NoFocus);
        button->installEventFilter(this);
    }
    auto *shortcut = new QShortcut(key, &window);
    shortcut->setObjectName(QStringLiteral("toolBarKey"));
    connect(shortcut, &QShortcut::activated, this, &ToolBarKeys::enter);
}

QList<QToolButton *> ToolBarKeys::enabledButtons() const
{
    QList<QToolButton *> buttons;
    for (QToolButton *button : m_bar.findChildren<QToolButton *>()) {
        // Hidden buttons, such as those that do not fit the bar, and buttons without an action are
        // passed over.
        if (button->isVisible() && button->isEnabled() && button->defaultAction())
            buttons << button;
    }
    return buttons;
}

void ToolBarKeys::enter()
{
    const QList<QToolButton *> buttons = enabledButtons();
    if (buttons.isEmpty())
        return;
    // Pressing the key again inside the bar must not overwrite the place Esc returns to.
    if (!m_bar.isAncestorOf(QApplication::focusWidget()))
        m_before = QApplication::focusWidget();
    buttons.first()->setFocus(Qt::ShortcutFocusReason);
}

void ToolBarKeys::move(QToolButton *from, int step)
{
    const QList<QToolButton *> buttons = enabledButtons();
    if (buttons.isEmpty())
        return;
    const qsizetype at = buttons.indexOf(from);
    // Adding the size keeps the remainder from going negative: with 4 buttons, left from 0 gives
    // (-1 + 4) % 4 = 3, right from 3 gives 8 % 4 = 0. A button no longer listed leads to the
    // first.
    const qsizetype next = ((at < 0 ? 0 : at + step) + buttons.size()) % buttons.size();
    buttons.at(next)->setFocus(Qt::ShortcutFocusReason);
}

bool ToolBarKeys::eventFilter(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QToolButton *>(watched);
    if (!button || (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Keypad Enter carries KeypadModifier, so that one is let through.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return QObject::eventFilter(watched, event);
    const int code = key->key();
    const bool ours = code == Qt::Key_Left || code == Qt::Key_Right || code == Qt::Key_Escape
        || code == Qt::Key_Return || code == Qt::Key_Enter;
    if (!ours)
        return QObject::eventFilter(watched, event);
    // The window's own keys (Esc among them) wait while the bar has the keyboard.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt send the key as an ordinary KeyPress, which comes back
        // through this filter.
        event->accept();
        return true;
    }
    if (code == Qt::Key_Left || code == Qt::Key_Right) {
        move(button, code == Qt::Key_Left ? -1 : 1);
    } else if (code == Qt::Key_Escape) {
        // m_before turns null by itself if the widget was destroyed meanwhile.
        QWidget *back = m_before && m_before->isVisible() && m_before->isEnabled() ? m_before.data() : nullptr;
        if (back)
            back->setFocus(Qt::ShortcutFocusReason);
        else
            button->clearFocus();
    } else {
        button->click();
    }
    return true;
}
