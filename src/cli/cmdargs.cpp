#include "cmdargs.h"

#include "commandparser.h"
#include "commands.h"
#include "settingsoptions.h"

#include "app/translators.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/ffmpegdialect.h"
#include "ffmpeg/mediaprobe.h"
#include "ffmpeg/numbercheck.h"
#include "ffmpeg/rowarguments.h"
#include "util/filesystem.h"
#include "util/strings.h"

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
    // An input that is there is probed, as a conversion would, so that what it needs shows; any
    // other gets the arguments of an input with picture and sound.
    const QString &input = paths.at(0);
    const TMediaInfo probe = IsRegularFile(input) ? GetMediaInfo(input, QString()) : TMediaInfo();
    const RowArguments row = MakeRowArguments(*pieces, builder.rowRules(), probe, input, paths.at(1));
    if (row.refused()) {
        err << terminalSafeLines(input + QStringLiteral(": ") + row.refusal) << Qt::endl;
        return ExitFailed;
    }
    if (row.fittedKbits > 0) {
        // Both passes of a fitted video.
        const QStringList fit = FFmpegDialect::fittedVideoBitrate(builder.rowRules().outputFormat, row.fittedKbits);
        const QString log = paths.at(1) + QStringLiteral(".pass");
        out << terminalSafeLines(conversionArguments(row.pieces, input, FFmpegDialect::nullDevice(), row.rowOptions,
                                                     fit + FFmpegDialect::pass(1, log)))
            << Qt::endl;
        out << terminalSafeLines(conversionArguments(row.pieces, input, paths.at(1), row.rowOptions,
                                                     fit + FFmpegDialect::pass(2, log)))
            << Qt::endl;
        return ExitOk;
    }
    out << terminalSafeLines(conversionArguments(row.pieces, input, paths.at(1), row.rowOptions)) << Qt::endl;
    return ExitOk;
}
