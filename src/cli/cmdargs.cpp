#include "cmdargs.h"

#include "commands.h"
#include "settingsoptions.h"

#include "app/translators.h"
#include "engine/argumentbuilder.h"
#include "engine/numbercheck.h"
#include "engine/rowarguments.h"

int runArgsCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    SettingsOptions options;
    QString error;
    QStringList paths;
    if (!options.parse(args, error) || !positionalArguments(options.remaining, paths, error)) {
        err << "quorvex-cli args: " << error << Qt::endl;
        return ExitUsage;
    }
    if (paths.size() != 2) {
        err << "Usage: quorvex-cli args [SETTINGS] INPUT OUTPUT" << Qt::endl;
        return ExitUsage;
    }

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
    out << conversionArguments(*pieces, paths.at(0), paths.at(1), row.rowOptions) << Qt::endl;
    return ExitOk;
}
