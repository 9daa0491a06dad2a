#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Every window of the program opens inside the part of its screen that the desktop leaves to
// windows, frame and title bar included, whatever size it asked for or was stored with.

// The window's frame: what the window manager draws around it once shown, an estimate before.
QMargins windowFrame(const QWidget &window);
// The largest size of the window's own area (frame excluded) on its screen; invalid without a
// screen.
QSize roomOnScreen(const QWidget &window);
// Shrinks the window and its minimum to the room on its screen and moves it, frame and all,
// inside the screen's available area.
void fitToScreen(QWidget &window);
// Fits the window each time it is shown.
void keepOnScreen(QWidget &window);
