/*
 * Joins the builder's argument pieces into one FFmpeg command line for display, with placeholders
 * for the file names, and supplies a translated title.
 */
#include "engine/cmdlinepreview.h"

#include "engine/argumentbuilder.h"
#include "engine/ffmpegdialect.h"

#include <QCoreApplication>

QString CmdLinePreviewText(const ArgumentBuilder &builder)
{
    ArgumentPieces pieces = builder.buildAllPieces();
    // Only these three are compared with the error marker; a match becomes empty, so the marker
    // stays out of the text.
    for (QString *piece : {&pieces.VParams, &pieces.AParams, &pieces.AdvParams}) {
        if (*piece == ArgumentBuilder::errorPiece())
            piece->clear();
    }

    const QString blank = QStringLiteral(" ");
    QString text = FFmpegDialect::overwriteAndInput() + QStringLiteral(" <input_file> ") + pieces.VCodec + blank
        + pieces.VParams + blank + pieces.ACodec + blank + pieces.AParams + blank + pieces.AdvParams + blank
        + pieces.AddParams + QStringLiteral(" <output_file>");
    // One pass, so runs of four or more blanks are shortened but not all collapsed.
    text.replace(QStringLiteral("   "), blank);
    // A single empty piece leaves two blanks, too few for the replacement above; they are closed
    // up only before -pass.
    text.replace(QStringLiteral("  -pass "), QStringLiteral(" -pass "));
    return text;
}

QString CmdLinePreviewTitle()
{
    return QCoreApplication::translate("CmdLinePreview", "FFmpeg command-line parameters");
}
