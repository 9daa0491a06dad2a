#pragma once

class QAction;
class QWidget;

// Tool windows are created once and only hidden when closed; these bring one to the front or
// put it away again.

// Shows the window, raises it above the others and gives it the keyboard focus.
void showToolWindow(QWidget *window);
// Closes the window when it is visible, otherwise shows it as showToolWindow does.
void toggleToolWindow(QWidget *window);
// The window's Escape: a command named "actEsc" that closes it.
QAction *addEscapeCommand(QWidget &window);
// A command named "actClose" that closes the window, for its Close button or a shortcut of the
// caller's choice.
QAction *addCloseCommand(QWidget &window);
