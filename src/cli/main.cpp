#include "cmdargs.h"
#include "cmdconvert.h"
#include "cmdpreview.h"
#include "cmdprobe.h"
#include "cmdsample.h"
#include "commands.h"

#include "app/version.h"
#include "ffmpeg/mediaprobe.h"
#include "util/filenamebytes.h"
#include "util/strings.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

const std::array<CliCommand, 6> commands = {{
    {"args", "args [SETTINGS] INPUT OUTPUT  print the FFmpeg arguments that convert INPUT to OUTPUT",
     runArgsCommand},
    {"preview", "preview [SETTINGS]            print the command-line preview (placeholders for the files)",
     runPreviewCommand},
    {"probe", "probe FILE [--ffmpeg PATH]    print the duration, frame rate and streams of a media file",
     runProbeCommand},
    {"sample", "sample FILE [SETTINGS] --to OUT.mp4\n"
               "                                convert ten seconds from the middle of FILE with the settings",
     runSampleCommand},
    {"convert", "convert [SETTINGS] [OUTPUT] FILE...\n"
                "                                convert the files\n"
                "  convert --resume              continue the batch that a killed run left unfinished",
     runConvertCommand},
    {"script", "script [SETTINGS] [OUTPUT] --to FILE.bat|FILE.sh [--for bat|sh|parallel] [--force] FILE...\n"
               "                                write the conversion as a script instead of running it;\n"
               "                                --for parallel runs it through GNU parallel, on the\n"
               "                                machines of the sshlogin file $QUORVEX_HOSTS when set;\n"
               "                                an existing FILE that is not such a script is replaced\n"
               "                                only with --force, one of the files to convert never",
     runScriptCommand},
}};

// The layout suits help2man, which makes the manual page from it.
void printHelp(QTextStream &out)
{
    out << "Usage: quorvex-cli COMMAND [OPTIONS] ...\n"
           "  or:  quorvex-cli COMMAND --help\n"
           "  or:  quorvex-cli --version\n"
           "Converts video files for the PSP with FFmpeg, or extracts their sound tracks.\n\n"
           "Commands:\n";
    for (const CliCommand &command : commands)
        out << "  " << command.synopsis << "\n";
    out << "\nSettings options (args, preview, convert, script):\n"
           "  --profile FILE                load an encoder profile over the defaults\n"
           "  --set SECTION/Key=VALUE       set one profile key (repeatable, after --profile)\n"
           "  --lang en|pl                  language of messages\n"
           "\nOutput options (convert, script):\n"
           "  --out-dir DIR                 write the output files into DIR\n"
           "  --if-exists rename|overwrite|skip\n"
           "                                what to do with an output file that exists already\n"
           "  --ffmpeg PATH                 the FFmpeg program to run\n"
           "  --list F.lst                  add the files of a saved file list (repeatable)\n"
           "\nAn option's value may follow it as the next argument or after '=' (--lang=pl).\n"
           "\nExit status: 0 success, 1 a failed or aborted file, 2 bad usage or a refused setting,\n"
           "3 convert --resume found no unfinished batch.\n";
}

const CliCommand *findCommand(const QString &name)
{
    for (const CliCommand &command : commands) {
        if (name == QLatin1String(command.name))
            return &command;
    }
    return nullptr;
}

// Qt's own messages may quote a file name; they are printed safe for a terminal like the rest.
void printQtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = terminalSafeLines(qFormatLogMessage(type, context, message)).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
    std::fflush(stderr);
    if (type == QtFatalMsg)
        std::abort();
}

} // namespace

int main(int argc, char *argv[])
{
    qInstallMessageHandler(printQtMessage);
    // A launcher may start us with SIGCHLD ignored; ended children would then vanish
    // uncollected and every encoder run would lose its exit code.
    std::signal(SIGCHLD, SIG_DFL);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvex-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVEX_VERSION_STRING));
    QTextStream out(stdout);
    QTextStream err(stderr);
    // A command that probes a file without FFmpeg's libraries installed says once what is missing.
    QObject::connect(&MediaProbeNotice::instance(), &MediaProbeNotice::libraryMissing, &app,
                     [&err](const QString &text) { err << terminalSafeLines(text) << Qt::endl; });

    // File names are bytes: take them from argv so that a name that is not UTF-8 stays recognisable.
    QStringList args{QStringLiteral("quorvex-cli")};
    for (int i = 1; i < argc; ++i)
        args << decodeFileName(argv[i]);

    // The options before the command; everything from the command on is the command's own.
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption versionOption(QStringLiteral("version"));
    parser.addOption(helpOption);
    parser.addOption(versionOption);
    if (!parser.parse(args)) {
        const QStringList unknown = parser.unknownOptionNames();
        err << "quorvex-cli: "
            << terminalSafeLine(unknown.isEmpty() ? parser.errorText()
                                                  : QStringLiteral("unknown option '%1%2'")
                                                        .arg(unknown.first().size() == 1 ? "-" : "--", unknown.first()))
            << "\n\n";
        printHelp(err);
        return ExitUsage;
    }
    if (parser.isSet(versionOption)) {
        out << "quorvex-cli " << QUORVEX_VERSION_STRING << Qt::endl;
        return ExitOk;
    }
    QStringList rest = parser.positionalArguments();
    if (parser.isSet(helpOption) && rest.isEmpty()) {
        printHelp(out);
        return ExitOk;
    }
    if (rest.isEmpty()) {
        printHelp(err);
        return ExitUsage;
    }
    QString name = rest.takeFirst();
    // "help" alone is the program's help; "help COMMAND" and "--help COMMAND" that command's help.
    if (name == QLatin1String("help") || parser.isSet(helpOption)) {
        if (name == QLatin1String("help")) {
            if (rest.isEmpty()) {
                printHelp(out);
                return ExitOk;
            }
            name = rest.takeFirst();
        }
        rest = {QStringLiteral("--help")};
    }
    if (const CliCommand *command = findCommand(name))
        return command->run(rest, out, err);
    err << "quorvex-cli: unknown command '" << terminalSafeLine(name) << "'\n\n";
    printHelp(err);
    return ExitUsage;
}
