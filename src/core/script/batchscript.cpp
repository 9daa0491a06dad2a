// The Windows batch file form of ScriptWriter.

#include "script/scriptforms.h"
#include "script/scriptwriter.h"

#include "util/shellquote.h"

#include <QCoreApplication>


namespace {

// `text` as a batch file names it (see batchArgument); false, with a message in `error`, when
// it cannot.
bool batchSafe(const QString &text, Quoting quoting, QString &safe, QString *error)
{
    // No value means the text cannot be written in a batch file at all. `safe` is then left as it
    // was, so callers must test the result before using it.
    const std::optional<QString> argument = batchArgument(text, quoting);
    if (!argument) {
        if (error) {
            *error = QCoreApplication::translate("ScriptWriter", "A batch file cannot name this file: %1")
                         .arg(text);
        }
        return false;
    }
    safe = *argument;
    return true;
}

} // namespace

// Builds the piece part of one call. The text begins with a blank and also ends with one, so the
// caller can append the output or the two-pass options directly.
bool ScriptWriter::batchPieces(const Call &call, QString &text, QString *error) const
{
    const QList<QStringList> own = pieceArguments(piecesOf(call));
    const QList<QStringList> batch = pieceArguments(m_pieces);
    // Paired by index with the lists from pieceArguments(), so the order here, the order there and
    // the "set" lines in batchContent() must agree.
    const char *const names[] = {"VCodec", "VParams", "ACodec", "AParams", "AdvParams", "AddParams"};
    text.clear();
    for (qsizetype i = 0; i < own.size(); ++i) {
        // AddParams is set as typed, so only the same text stands for it.
        const bool same = i + 1 < own.size() ? own.at(i) == batch.at(i)
                                             : piecesOf(call).AddParams == m_pieces.AddParams;
        if (same) {
            text += QStringLiteral(" %") + QLatin1String(names[i]) + QLatin1Char('%');
            continue;
        }
        // The row differs from the batch in this piece, so its own words go into the call, quoted
        // where needed. A piece without words adds nothing, which switches the batch's piece off
        // for this row.
        for (const QString &word : own.at(i)) {
            QString safe;
            if (!batchSafe(word, Quoting::WhereNeeded, safe, error))
                return false;
            text += QLatin1Char(' ') + safe;
        }
    }
    text += QLatin1Char(' ');
    return true;
}
// Gives up at the first name or word that a batch file cannot hold. The lines are gathered apart
// and `bytes` is touched only at the end, so a failure leaves it unchanged.
bool ScriptWriter::batchContent(QByteArray &bytes, QString *error) const
{
    QString encoder;
    if (!batchSafe(m_encoder, Quoting::Always, encoder, error))
        return false;
    QStringList lines;
    const QList<QStringList> words = pieceArguments(m_pieces);
    // These eight lines must keep the order and spelling of ScriptOpenings::BatchOpening, by which
    // isScript() knows the file again. The encoder is quoted whatever it holds, since that opening
    // expects a double quote right after "set ffmpeg=".
    lines << QLatin1String(ScriptOpenings::BatchOpening[0]) << QStringLiteral("set ffmpeg=") + encoder
          << QStringLiteral("set VCodec=") + words.at(0).join(QLatin1Char(' '))
          << QStringLiteral("set VParams=") + words.at(1).join(QLatin1Char(' '))
          << QStringLiteral("set ACodec=") + words.at(2).join(QLatin1Char(' '))
          << QStringLiteral("set AParams=") + words.at(3).join(QLatin1Char(' '))
          << QStringLiteral("set AdvParams=") + words.at(4).join(QLatin1Char(' '))
          << QStringLiteral("set AddParams=") + m_pieces.AddParams;
    if (!m_outputFolder.isEmpty()) {
        QString folder;
        if (!batchSafe(m_outputFolder, Quoting::Always, folder, error))
            return false;
        lines << QStringLiteral("if not exist ") + folder + QStringLiteral(" mkdir ") + folder;
    }
    for (const Call &call : m_calls) {
        QString input;
        QString output;
        if (!batchSafe(call.input, Quoting::Always, input, error)
            || !batchSafe(call.output, Quoting::Always, output, error))
            return false;
        // Thumbnail parameters go in as one unquoted string, which the blanks in it divide into
        // options.
        if (call.thumbnail) {
            lines << QStringLiteral("%ffmpeg% -y -i ") + input + QLatin1Char(' ') + call.params
                         + QLatin1Char(' ') + output;
        } else {
            QString options;
            for (const QString &option : call.rowOptions) {
                QString safe;
                if (!batchSafe(option, Quoting::WhereNeeded, safe, error))
                    return false;
                options += QLatin1Char(' ') + safe;
            }
            QString pieces;
            if (!batchPieces(call, pieces, error))
                return false;
            const QString start = QStringLiteral("%ffmpeg% -y -i ") + input + options + pieces;
            if (call.fitOptions.isEmpty()) {
                lines << start + output;
            } else {
                // The number of lines so far makes the log name unique within the script, because
                // the list only grows. Without an output folder, a fitted first call gets 8, after
                // the eight opening lines; a fitted call right behind it gets 11, as each such
                // call adds three lines.
                const QString log = QStringLiteral("\"%TEMP%\\quorvex-pass-%1\"").arg(lines.size());
                const QString fit = call.fitOptions.join(QLatin1Char(' ')) + QStringLiteral(" -passlogfile ") + log;
                // "if not errorlevel 1" holds for an exit code below 1, so the second pass is
                // skipped when the first one fails. The "del" line runs either way. chopped(1)
                // takes off the closing quote so that the suffix lands inside the quotes:
                // "…pass-8" becomes "…pass-8-0.log". "2>nul" hides the complaint about a log that
                // was not made.
                lines << start + fit + QStringLiteral(" -pass 1 NUL")
                      << QStringLiteral("if not errorlevel 1 ") + start + fit + QStringLiteral(" -pass 2 ")
                             + output
                      << QStringLiteral("del ") + log.chopped(1) + QStringLiteral("-0.log\" ") + log.chopped(1)
                             + QStringLiteral("-0.log.mbtree\" 2>nul");
            }
        }
    }
    // Keeps the console window open after a start by double click, so the encoder's last messages
    // can be read.
    lines << QStringLiteral("pause");

    bytes.clear();
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        // hasBatchOpening() looks for exactly this line end; with a bare line feed the script
        // would not be recognised later.
        bytes += "\r\n";
    }
    return true;
}
