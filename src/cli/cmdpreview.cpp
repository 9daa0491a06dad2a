/*
 * Parses the settings options, builds the encoder arguments from them and prints the command-line
 * preview to `out`. Messages go to `err` through one sink, and its count decides the exit status.
 */
#include "cmdpreview.h"

#include "commandparser.h"
#include "commands.h"
#include "settingsoptions.h"

#include "app/translators.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/cmdlinepreview.h"
#include "ffmpeg/numbercheck.h"

int runPreviewCommand(const QStringList &args, QTextStream &out, QTextStream &err)
{
    CommandParser command("preview",
                          QStringLiteral("Print the command-line preview, with placeholders for the files."),
                          QString());
    SettingsOptions options;
    options.addTo(command.parser());
    if (const std::optional<int> status = command.parse(args, out, err))
        return *status;
    // Only settings are accepted here, so a stray file name ends in a usage error instead of being
    // ignored.
    if (!command.parser().positionalArguments().isEmpty())
        return command.usageError(QString(), err);
    QString error;
    if (!options.read(command.parser(), error))
        return command.refused(error, err);

    Translators translators;
    // Applied before the builder exists, so that the notices it makes can come out in the chosen
    // language.
    translators.apply(options.language);
    StreamMessageSink sink(err);
    const ArgumentBuilder builder(options.settings, cliResolutionList(), sink, systemDecimalSeparator());
    for (const QString &notice : builder.notices())
        sink.note(notice);
    // Like the window, the preview shows what could be built; a refused value still fails the run.
    out << CmdLinePreviewText(builder) << Qt::endl;
    return sink.count() == 0 ? ExitOk : ExitUsage;
}
