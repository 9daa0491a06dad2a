#pragma once

#include <QIcon>

// The pictures of the command list, drawn at run time: index as in the window's image list.
QIcon commandIcon(int image);
// The program's own picture (tray and window).
QIcon programIcon();
// A pair of musical notes: a file of sound only, in the list's picture column, drawn in `color`.
QIcon soundOnlyIcon(const QColor &color);
