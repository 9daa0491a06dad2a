#include "cmdargs.h"

#include "commandparser.h"
#include "commands.h"
#include "settingsoptions.h"

#include "app/translators.h"
#include "engine/argumentbuilder.h"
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
    // No probe: the row options of an input with picture and sound.
    const RowArguments row = MakeRowArguments(*pieces, builder.rowRules(), TMediaInfo(), paths.at(0), paths.at(1));
    out << terminalSafeLines(conversionArguments(*pieces, paths.at(0), paths.at(1), row.rowOptions)) << Qt::endl;
    return ExitOk;
}
