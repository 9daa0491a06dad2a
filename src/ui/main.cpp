#include "formabout.h"
#include "formcmdline.h"
#include "formerrors.h"
#include "formfileinfo.h"
#include "formmain.h"
#include "formoptions.h"
#include "formprogress.h"

#include "app/appparams.h"
#include "app/translators.h"
#include "app/version.h"
#include "util/filenamebytes.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

// `quorvex --screenshot PICTURE [FILE...]`: shows the main window with FILEs on the list, saves a
// picture of it and ends without touching the settings files. Used for the documentation.
int saveScreenshot(TFormMain &window, const QStringList &args)
{
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: quorvex --screenshot PICTURE [FILE...]\n");
        return 2;
    }
    // At the size of a first start on this screen.
    for (const QString &file : args.mid(3))
        window.AddToList(file);
    window.show();
    QTimer::singleShot(0, &window, &TFormMain::offerUnfinishedBatch);
    QEventLoop loop;
    QTimer::singleShot(500, &loop, &QEventLoop::quit);
    loop.exec();
    if (!window.grab().save(args.at(2))) {
        std::fprintf(stderr, "quorvex: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // A launcher may start us with SIGCHLD ignored; ended children would then vanish
    // uncollected and every encoder run would lose its exit code.
    std::signal(SIGCHLD, SIG_DFL);
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quorvex " QUORVEX_VERSION_STRING));
    // Hiding the main window to the tray must not end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    TAppParams params = TAppParams::create();
    Translators translators;
    const QStringList args = QApplication::arguments();
    const bool screenshot = args.size() > 1 && args.at(1) == QLatin1String("--screenshot");
    // Every file the desktop hands over (its entry says %F), each name from argv's bytes so that
    // a name that is not UTF-8 stays recognisable.
    QStringList startFiles;
    for (int i = 1; i < argc && !screenshot; ++i)
        startFiles << decodeFileName(argv[i]);
    TFormMain window(params, translators, startFiles);

    // The tool windows live as long as the main window; closing them only hides them.
    ToolWindows tools;
    tools.about = new TFormAbout(params, &window);
    tools.progress = new TFormProgress(&window);
    tools.options = new TFormOptions(params, translators, &window);
    tools.fileInfo = new TFormFileInfo(&window);
    tools.errors = new TFormErrors(&window);
    tools.cmdLine = new TFormCmdLine(&window);
    window.setToolWindows(tools);

    if (screenshot)
        return saveScreenshot(window, args);

    QObject::connect(&window, &TFormMain::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    window.show();
    QTimer::singleShot(0, &window, &TFormMain::offerUnfinishedBatch);
    return app.exec();
}
