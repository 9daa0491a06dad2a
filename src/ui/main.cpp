#include "formmain.h"

#include "app/appparams.h"
#include "app/translators.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvex 1.1"));
    // Hiding the main window to the tray must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    TAppParams params = TAppParams::create();
    Translators translators;
    const QStringList args = QApplication::arguments();
    TFormMain window(params, translators, args.size() > 1 ? args.at(1) : QString());
    QObject::connect(&window, &TFormMain::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    window.show();
    return app.exec();
}
