#include "formabout.h"
#include "formcmdline.h"
#include "batch/formerrors.h"
#include "formfileinfo.h"
#include "formmain.h"
#include "formoptions.h"
#include "batch/formprogress.h"

#include "app/appparams.h"
#include "app/translators.h"
#include "app/usage.h"
#include "app/version.h"
#include "ffmpeg/samplepreview.h"
#include "model/filelistmodel.h"
#include "process/endsignals.h"
#include "util/filenamebytes.h"
#include "util/strings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <optional>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace {

// --help and --version, answered before a window or a display is needed, whatever Qt options
// come with them. Returns the exit status when the program ends here.
std::optional<int> answerInformationOptions(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--") == 0)
            break;
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(Usage::helpText(Usage::Program::Window).toLocal8Bit().constData(), stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::fputs(Usage::versionText(Usage::Program::Window).toLocal8Bit().constData(), stdout);
            return 0;
        }
    }
    return std::nullopt;
}

// Qt's own options, which QApplication takes; those of the first list are followed by a value
// (or carry it after "=").
bool isQtOption(const char *arg, bool &takesValue)
{
    static const char *const valued[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                         "qwindowgeometry", "qwindowicon", "qwindowtitle", "session",
                                         "display", "geometry", "style", "stylesheet", "name", "title",
                                         "visual", "qmljsdebugger"};
    static const char *const plain[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};
    const char *name = arg + (arg[1] == '-' ? 2 : 1);
    const char *equals = std::strchr(name, '=');
    const size_t length = equals ? size_t(equals - name) : std::strlen(name);
    for (const char *option : valued) {
        if (std::strlen(option) == length && std::strncmp(name, option, length) == 0) {
            takesValue = !equals;
            return true;
        }
    }
    for (const char *option : plain) {
        if (!equals && std::strcmp(name, option) == 0) {
            takesValue = false;
            return true;
        }
    }
    return false;
}

// An option before any FILE that is neither ours nor Qt's is refused before a window or a display
// is needed. Returns the exit status when the program ends here.
std::optional<int> refuseUnknownOptions(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strcmp(arg, "--") == 0)
            break;
        if (i == 1 && std::strcmp(arg, "--screenshot") == 0)
            return std::nullopt;
        if (arg[0] != '-' || arg[1] == '\0')
            continue;
        bool takesValue = false;
        if (isQtOption(arg, takesValue)) {
            i += takesValue ? 1 : 0;
            continue;
        }
        const QString error = QStringLiteral("quorvex: unknown option '%1'\n%2\n")
                                  .arg(terminalSafeLine(decodeFileName(arg)),
                                       Usage::tryHelpText(Usage::Program::Window));
        std::fputs(error.toLocal8Bit().constData(), stderr);
        return 2;
    }
    return std::nullopt;
}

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
    // The list's details and pictures come from the background: the picture waits for them, a while.
    const FileListModel &rows = window.fileList();
    const auto settled = [&rows] {
        for (int i = 0; i < rows.count(); ++i) {
            const RowDetails &details = rows.details(i);
            if (details.Kind == RowDetails::State::Unknown ||
                (details.known() && !details.soundOnly() && details.PicturePath.isEmpty()))
                return false;
        }
        return true;
    };
    QElapsedTimer waited;
    waited.start();
    const auto wait = [] {
        QEventLoop loop;
        QTimer::singleShot(500, &loop, &QEventLoop::quit);
        loop.exec();
    };
    do
        wait();
    while (!settled() && waited.elapsed() < 20000);
    // The list reads a picture from its file when it first draws it, in the background.
    wait();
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
    if (const std::optional<int> status = answerInformationOptions(argc, argv))
        return *status;
    if (const std::optional<int> status = refuseUnknownOptions(argc, argv))
        return *status;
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
    bool filesOnly = false;
    for (int i = 1; i < argc && !screenshot; ++i) {
        if (!filesOnly && std::strcmp(argv[i], "--") == 0)
            filesOnly = true;
        else
            startFiles << decodeFileName(argv[i]);
    }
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
    // Told to end, the program ends as its window closes: the encoders stopped, a batch's
    // journal kept, the temporary folders removed.
    EndSignals endSignals;
    QObject::connect(&endSignals, &EndSignals::endRequested, &window, &TFormMain::endProgram);
    // Those of a program that was killed stay behind until now.
    SamplePreview::removeStaleFolders();
    window.show();
    QTimer::singleShot(0, &window, &TFormMain::offerUnfinishedBatch);
    return app.exec();
}
