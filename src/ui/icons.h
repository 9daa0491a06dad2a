#pragma once

#include <QIcon>

// The pictures of the command list, drawn at run time: index as in the window's image list.
QIcon commandIcon(int image);
// The program's own picture (tray and window).
QIcon programIcon();
