#include "ffmpeg/cmdlinepreview.h"

#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/ffmpegdialect.h"
#include "ffmpeg/rowarguments.h"

#include <QCoreApplication>

QString CmdLinePreviewText(const ArgumentBuilder &builder)
{
    ArgumentPieces pieces = builder.buildAllPieces();
    for (QString *piece : {&pieces.VParams, &pieces.AParams, &pieces.AdvParams}) {
        if (*piece == ArgumentBuilder::errorPiece())
            piece->clear();
    }

    // No file is probed: the options shown are those of an input with picture and sound.
    const QString input = QStringLiteral("<input_file>");
    const QString output = QStringLiteral("<output_file>");
    const RowArguments row = MakeRowArguments(pieces, builder.rowRules(), TMediaInfo(), input, output);
    pieces = row.pieces;
    const QString blank = QStringLiteral(" ");
    QString start = FFmpegDialect::overwriteAndInput() + blank + input + blank;
    for (const QString &option : row.rowOptions)
        start += option + blank;
    start += pieces.VCodec + blank + pieces.VParams + blank + pieces.ACodec + blank + pieces.AParams + blank
        + pieces.AdvParams + blank + pieces.AddParams + blank;
    QString text;
    if (builder.fitsWholeVideo()) {
        // The bitrate comes from each file's length, so it is named rather than shown.
        const QString fit = QStringLiteral("-b:v <") + QCoreApplication::translate("CmdLinePreview", "bitrate for the size limit")
            + QStringLiteral("> -passlogfile <pass_log> ");
        text = start + fit + QStringLiteral("-pass 1 ") + FFmpegDialect::nullDevice() + QLatin1Char('\n') + start
            + fit + QStringLiteral("-pass 2 ") + output;
    } else {
        text = start + output;
    }
    // One pass, so runs of four or more blanks are shortened but not all collapsed.
    text.replace(QStringLiteral("   "), blank);
    text.replace(QStringLiteral("  -pass "), QStringLiteral(" -pass "));
    return text;
}

QString CmdLinePreviewTitle()
{
    return QCoreApplication::translate("CmdLinePreview", "FFmpeg command-line parameters");
}
