#include "cmdargs.h"
#include "cmdconvert.h"
#include "cmdpreview.h"
#include "cmdprobe.h"
#include "cmdsample.h"
#include "commands.h"

#include "app/usage.h"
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

// What runs each command; their synopses and options are in Usage's lists.
const std::array<CliCommand, 6> commands = {{
    {"args", runArgsCommand},
    {"preview", runPreviewCommand},
    {"probe", runProbeCommand},
    {"sample", runSampleCommand},
    {"convert", runConvertCommand},
    {"script", runScriptCommand},
}};

void printHelp(QTextStream &out)
{
    out << Usage::helpText(Usage::Program::Cli);
}

// GNU style: the one line that says what is wrong, and where to read more.
int usageError(QTextStream &err, const QString &error)
{
    err << "quorvex-cli: " << terminalSafeLine(error) << '\n' << Usage::tryHelpText(Usage::Program::Cli) << Qt::endl;
    return ExitUsage;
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
        return usageError(err, unknown.isEmpty() ? parser.errorText()
                                                 : QStringLiteral("unknown option '%1%2'")
                                                       .arg(unknown.first().size() == 1 ? "-" : "--", unknown.first()));
    }
    if (parser.isSet(versionOption)) {
        out << Usage::versionText(Usage::Program::Cli) << Qt::flush;
        return ExitOk;
    }
    QStringList rest = parser.positionalArguments();
    if (parser.isSet(helpOption) && rest.isEmpty()) {
        printHelp(out);
        return ExitOk;
    }
    if (rest.isEmpty()) {
        err << "Usage: quorvex-cli COMMAND [OPTIONS] ...\n" << Usage::tryHelpText(Usage::Program::Cli) << Qt::endl;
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
    return usageError(err, QStringLiteral("unknown command '%1'").arg(name));
}
