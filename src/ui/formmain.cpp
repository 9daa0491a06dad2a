#include "formmain.h"

TFormMain::TFormMain(QWidget *parent)
    : QMainWindow(parent)
{
    setMinimumSize(600, 400);
    setWindowTitle(QStringLiteral("Quorvex 1.1"));
}
