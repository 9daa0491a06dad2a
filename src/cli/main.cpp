#include "cmdargs.h"
#include "cmdconvert.h"
#include "cmdpreview.h"
#include "cmdprobe.h"
#include "commands.h"

#include "util/filenamebytes.h"

#include <QCoreApplication>

#include <array>
#include <csignal>
#include <cstdio>

namespace {

const std::array<CliCommand, 5> commands = {{
    {"args", "args [SETTINGS] INPUT OUTPUT  print the FFmpeg arguments that convert INPUT to OUTPUT",
     runArgsCommand},
    {"preview", "preview [SETTINGS]            print the command-line preview (placeholders for the files)",
     runPreviewCommand},
    {"probe", "probe FILE [--ffmpeg PATH]    print the duration, frame rate and streams the encoder reports",
     runProbeCommand},
    {"convert", "convert [SETTINGS] [OUTPUT] FILE...   convert the files (OUTPUT: --out-dir DIR,\n"
                "        --if-exists rename|overwrite|skip, --ffmpeg PATH, --list F.lst)",
     runConvertCommand},
    {"script", "script [SETTINGS] [OUTPUT] --to FILE.bat|FILE.sh FILE...   write the conversion as a script",
     runScriptCommand},
}};

void printHelp(QTextStream &out)
{
    out << "Usage: quorvex-cli COMMAND [OPTIONS] ...\n\nCommands:\n";
    for (const CliCommand &command : commands)
        out << "  " << command.synopsis << "\n";
    out << "\nSettings options (args, preview, convert, script):\n"
           "  --profile FILE             load an encoder profile over the defaults\n"
           "  --set SECTION/Key=VALUE    set one profile key (repeatable, after --profile)\n"
           "  --lang en|pl               language of messages\n";
}

} // namespace

int main(int argc, char *argv[])
{
    // A launcher may start us with SIGCHLD ignored; ended children would then vanish
    // uncollected and every encoder run would lose its exit code.
    std::signal(SIGCHLD, SIG_DFL);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvex-cli"));
    QTextStream out(stdout);
    QTextStream err(stderr);

    // File names are bytes: take them from argv so that a name that is not UTF-8 stays recognisable.
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << decodeFileName(argv[i]);
    if (args.isEmpty()) {
        printHelp(err);
        return ExitUsage;
    }
    const QString name = args.takeFirst();
    if (name == QLatin1String("--help") || name == QLatin1String("-h") || name == QLatin1String("help")) {
        printHelp(out);
        return ExitOk;
    }
    for (const CliCommand &command : commands) {
        if (name == QLatin1String(command.name))
            return command.run(args, out, err);
    }
    err << "quorvex-cli: unknown command '" << name << "'\n\n";
    printHelp(err);
    return ExitUsage;
}
