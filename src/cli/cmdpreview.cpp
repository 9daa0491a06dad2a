#include "cmdpreview.h"

#include "commands.h"
#include "settingsoptions.h"

#include "app/translators.h"
#include "engine/argumentbuilder.h"
#include "engine/cmdlinepreview.h"
#include "engine/numbercheck.h"

int runPreviewCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    SettingsOptions options;
    QString error;
    QStringList positional;
    if (!options.parse(args, error) || !positionalArguments(options.remaining, positional, error)) {
        err << "quorvex-cli preview: " << error << Qt::endl;
        return ExitUsage;
    }
    if (!positional.isEmpty()) {
        err << "Usage: quorvex-cli preview [SETTINGS]" << Qt::endl;
        return ExitUsage;
    }

    Translators translators;
    translators.apply(options.language);
    StreamMessageSink sink(err);
    const ArgumentBuilder builder(options.settings, cliResolutionList(), sink, systemDecimalSeparator());
    for (const QString &notice : builder.notices())
        sink.note(notice);
    // Like the window, the preview shows what could be built; a refused value still fails the run.
    out << CmdLinePreviewText(builder) << Qt::endl;
    return sink.count() == 0 ? ExitOk : ExitUsage;
}
