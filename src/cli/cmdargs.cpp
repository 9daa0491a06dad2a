#include "cmdargs.h"

#include "commandparser.h"
#include "commands.h"
#include "settingsoptions.h"

#include "app/appparams.h"
#include "app/ffmpegpath.h"
#include "app/translators.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/mediaprobe.h"
#include "ffmpeg/numbercheck.h"
#include "ffmpeg/rowarguments.h"
#include "util/filesystem.h"
#include "util/shellquote.h"
#include "util/strings.h"

#include <QDir>

int runArgsCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandParser command("args", QStringLiteral("Print the FFmpeg arguments that convert INPUT to OUTPUT."),
                          QStringLiteral("INPUT OUTPUT"));
    SettingsOptions options;
    options.addTo(command.parser());
    command.parser().addPositionalArgument(QStringLiteral("INPUT"), QStringLiteral("The file to convert."));
    command.parser().addPositionalArgument(QStringLiteral("OUTPUT"), QStringLiteral("The file to write."));
    if (const std::optional<int> status = command.parse(args, out, err))
        return *status;
    const QStringList paths = command.parser().positionalArguments();
    if (paths.size() != 2)
        return command.usageError(QString(), err);
    QString error;
    if (!options.read(command.parser(), error))
        return command.refused(error, err);

    Translators translators;
    translators.apply(options.language);
    StreamMessageSink sink(err);
    const ArgumentBuilder builder(options.settings, cliResolutionList(), sink, systemDecimalSeparator());
    for (const QString &notice : builder.notices())
        sink.note(notice);
    const std::optional<ArgumentPieces> pieces = builder.buildPieces();
    if (!pieces)
        return ExitUsage;
    // The paths as the conversion hands them to the encoder: absolute, so that the line runs
    // from any folder.
    const QString input = QDir::cleanPath(QDir::current().absoluteFilePath(paths.at(0)));
    const QString output = QDir::cleanPath(QDir::current().absoluteFilePath(paths.at(1)));
    // An input that is there is probed, as a conversion would, so that what it needs shows; any
    // other gets the arguments of an input with picture and sound.
    const TMediaInfo probe = IsRegularFile(input) ? GetMediaInfo(input, QString()) : TMediaInfo();
    const RowArguments row = MakeRowArguments(*pieces, builder.rowRules(), probe, input, output,
                                              output + QStringLiteral(".pass"));
    if (row.refused()) {
        err << terminalSafeLines(paths.at(0) + QStringLiteral(": ") + row.refusal) << Qt::endl;
        return ExitFailed;
    }
    // The encoder a conversion would start, so that the line runs as it stands.
    const TAppParams params = TAppParams::create();
    const QString found = GetFFmpegPath(params);
    const QStringList encoder{found.isEmpty() ? params.FFmpegExe : found};
    // Both passes of a fitted video.
    if (!row.firstPass.isEmpty())
        out << terminalSafeLine(shellLine(encoder + row.firstPass)) << Qt::endl;
    out << terminalSafeLine(shellLine(encoder + row.arguments)) << Qt::endl;
    return ExitOk;
}
