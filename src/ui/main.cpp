#include "formmain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvex 1.1"));
    TFormMain window;
    window.show();
    return app.exec();
}
