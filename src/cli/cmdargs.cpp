#include "cmdargs.h"

#include "commandparser.h"
#include "commands.h"
#include "settingsoptions.h"

#include "app/translators.h"
#include "engine/argumentbuilder.h"
#include "engine/ffmpegdialect.h"
#include "engine/mediaprobe.h"
#include "engine/numbercheck.h"
#include "engine/rowarguments.h"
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
    const RowRules rules = builder.rowRules();
    if (builder.fitsWholeVideo()) {
        // The bitrate of a fitted video comes from the input's length: both passes are shown.
        const TMediaInfo probe = GetMediaInfo(paths.at(0), QString());
        const RowArguments row = MakeRowArguments(*pieces, rules, probe, paths.at(0), paths.at(1));
        if (row.refused())
            return command.refused(paths.at(0) + QStringLiteral(": ") + row.refusal, err);
        const QStringList fit = FFmpegDialect::fittedVideoBitrate(rules.outputFormat, row.fittedKbits);
        const QString log = paths.at(1) + QStringLiteral(".pass");
        out << terminalSafeLines(conversionArguments(*pieces, paths.at(0), FFmpegDialect::nullDevice(),
                                                     row.rowOptions,
                                                     fit + FFmpegDialect::pass(1, log) + FFmpegDialect::firstPassOnly()))
            << Qt::endl
            << terminalSafeLines(conversionArguments(*pieces, paths.at(0), paths.at(1), row.rowOptions,
                                                     fit + FFmpegDialect::pass(2, log)))
            << Qt::endl;
        return ExitOk;
    }
    // No probe: the row options of an input with picture and sound.
    const RowArguments row = MakeRowArguments(*pieces, rules, TMediaInfo(), paths.at(0), paths.at(1));
    out << terminalSafeLines(conversionArguments(*pieces, paths.at(0), paths.at(1), row.rowOptions)) << Qt::endl;
    return ExitOk;
}
