#include "ffmpeg/cmdlinepreview.h"

#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/ffmpegdialect.h"
#include "ffmpeg/rowarguments.h"
#include "util/shellquote.h"

#include <QCoreApplication>

QString CmdLinePreviewText(const ArgumentBuilder &builder)
{
    ArgumentPieces pieces = builder.buildAllPieces();
    // A refused piece is left out, and with it the filter chain that ends it.
    if (pieces.AParams == ArgumentBuilder::errorPiece())
        pieces.AFilters.clear();
    if (pieces.AdvParams == ArgumentBuilder::errorPiece())
        pieces.VFilters.clear();
    for (QString *piece : {&pieces.VParams, &pieces.AParams, &pieces.AdvParams}) {
        if (*piece == ArgumentBuilder::errorPiece())
            piece->clear();
    }

    // No file is probed: the options shown are those of an input with picture and sound. Its
    // length is unknown, so a fitted video's bitrate is named rather than shown.
    const QString input = QStringLiteral("<input_file>");
    const QString output = QStringLiteral("<output_file>");
    RowRules rules = builder.rowRules();
    rules.fitBytes = 0;
    const RowArguments row = MakeRowArguments(pieces, rules, TMediaInfo(), input, output);
    // The arguments between the paths, written as for the shell; the paths are the placeholders.
    const QStringList &arguments = row.arguments;
    const qsizetype inputAt = arguments.indexOf(QStringLiteral("-i")) + 1;
    QStringList words;
    for (qsizetype i = 0; i + 1 < arguments.size(); ++i)
        words << (i == inputAt ? input : shellArgument(arguments.at(i)));
    const QString start = words.join(QLatin1Char(' ')) + QLatin1Char(' ');
    if (!builder.fitsWholeVideo())
        return start + output;
    const QString fit = QStringLiteral("-b:v <") + QCoreApplication::translate("CmdLinePreview", "bitrate for the size limit")
        + QStringLiteral("> -passlogfile <pass_log> ");
    return start + fit + QStringLiteral("-pass 1 ") + FFmpegDialect::nullDevice() + QLatin1Char('\n') + start + fit
        + QStringLiteral("-pass 2 ") + output;
}

QString CmdLinePreviewTitle()
{
    return QCoreApplication::translate("CmdLinePreview", "FFmpeg command-line parameters");
}
