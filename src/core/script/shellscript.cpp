// The POSIX shell script form of ScriptWriter.

#include "script/scriptforms.h"
#include "script/scriptwriter.h"


#include <QRegularExpression>

// Gives the pieces of one call, each word led by a blank and none at the end. Words are compared,
// not typed text, so a row whose AddParams differs only in its spacing can still use $AddParams.
QString ScriptWriter::shellPieceWords(const Call &call, const QList<Piece> &pieces) const
{
    const QList<QStringList> own = pieceArguments(piecesOf(call));
    QString text;
    for (qsizetype i = 0; i < pieces.size() && i < own.size(); ++i) {
        const Piece &piece = pieces.at(i);
        // A piece that is no variable is spelled out even when the row's words equal the batch's,
        // because the script then defines nothing under that name.
        if (piece.variable && own.at(i) == piece.words) {
            text += QStringLiteral(" $") + piece.name;
            continue;
        }
        for (const QString &word : own.at(i))
            text += QLatin1Char(' ') + shellArgument(word);
    }
    return text;
}
QList<ScriptWriter::Piece> ScriptWriter::shellPieces() const
{
    // A piece is a variable expanded unquoted when sh splits it into the same words as the
    // conversion does; otherwise (quotes grouping words in AddParams, say) its words are written
    // out quoted in every call. AddParams is held as typed, the others as their words.
    static const QRegularExpression fieldSeparators(QStringLiteral("[ \t\n]+"));
    // Matched to `names` by index, so both must keep the same order.
    const QList<QStringList> words = pieceArguments(m_pieces);
    const QStringList names = {QStringLiteral("VCodec"),  QStringLiteral("VParams"),   QStringLiteral("ACodec"),
                               QStringLiteral("AParams"), QStringLiteral("AdvParams"), QStringLiteral("AddParams")};
    QList<Piece> pieces;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString text = names.at(i) == QLatin1String("AddParams") ? m_pieces.AddParams
                                                                        : words.at(i).join(QLatin1Char(' '));
        // Splits the text as an unquoted expansion would with sh's default separators and compares
        // the result with the real words. A single word "a b" fails, since its text comes apart as
        // "a" and "b", and is therefore quoted in the calls. An empty text matches an empty word
        // list, and the variable then expands to no argument.
        pieces.append({names.at(i), text, words.at(i), words.at(i) == text.split(fieldSeparators, Qt::SkipEmptyParts)});
    }
    return pieces;
}
QByteArray ScriptWriter::shellContent() const
{
    const QList<Piece> pieces = shellPieces();

    QStringList lines;
    // The encoder's line must come straight after the opening, because isScript() looks for
    // "ffmpeg=" there.
    lines << QLatin1String(ScriptOpenings::ShellOpening) << QStringLiteral("ffmpeg=") + shellQuoted(m_encoder);
    for (const Piece &piece : std::as_const(pieces)) {
        if (piece.variable)
            lines << piece.name + QLatin1Char('=') + shellQuoted(piece.text);
        else
            lines << QStringLiteral("# %1 is written out word by word in each call below.").arg(piece.name);
    }
    if (!m_outputFolder.isEmpty())
        lines << QStringLiteral("mkdir -p -- ") + shellQuoted(m_outputFolder);
    for (const Call &call : m_calls) {
        // The path to the encoder is expanded inside double quotes, unlike the piece variables, so
        // blanks in it do not split it.
        QString line = QStringLiteral("\"$ffmpeg\" -y -i ") + shellQuoted(call.input);
        if (call.thumbnail) {
            // The parameters are one string, so they are split first and then quoted one by one;
            // quoted whole, they would reach the encoder as a single argument.
            const QStringList words = splitAtBlanks(call.params);
            for (const QString &word : words)
                line += QLatin1Char(' ') + shellArgument(word);
        } else {
            for (const QString &word : call.rowOptions)
                line += QLatin1Char(' ') + shellArgument(word);
            line += shellPieceWords(call, pieces);
        }
        // A fitted bitrate takes two passes with the same options and the same log. "&&" ties the
        // second pass to the success of the first, while "rm" is a line of its own and clears up
        // after a failure too.
        if (!call.thumbnail && !call.fitOptions.isEmpty()) {
            for (const QString &word : call.fitOptions)
                line += QLatin1Char(' ') + shellArgument(word);
            line += QStringLiteral(" -passlogfile \"$log\"");
            // $$ is the script's process number, which keeps scripts running side by side apart.
            // Calls within one script share the name, which works because they run one after
            // another and the log is removed before the next call.
            lines << QStringLiteral("log=\"${TMPDIR:-/tmp}/quorvex-pass-$$\"")
                  << line + QStringLiteral(" -pass 1 /dev/null &&")
                  << QStringLiteral("  ") + line + QStringLiteral(" -pass 2 ") + shellQuoted(call.output)
                  << QStringLiteral("rm -f -- \"$log-0.log\" \"$log-0.log.mbtree\"");
            continue;
        }
        lines << line + QLatin1Char(' ') + shellQuoted(call.output);
    }

    QByteArray bytes;
    for (const QString &line : std::as_const(lines)) {
        bytes += line.toUtf8();
        // The last line gets its line feed too. The opening is a single entry in `lines` that
        // already holds its inner line breaks.
        bytes += '\n';
    }
    return bytes;
}
