// The Windows batch file form of ScriptWriter.

#include "script/scriptforms.h"
#include "script/scriptwriter.h"

#include "util/shellquote.h"

#include <QCoreApplication>

#include <utility>

namespace {

// `text` as a batch file names it (see batchArgument); false, with a message in `error`, when
// it cannot.
bool batchSafe(const QString &text, Quoting quoting, QString &safe, QString *error)
{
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

bool ScriptWriter::batchPieces(const Call &call, QString &text, QString *error) const
{
    const ArgumentPieces &own = piecesOf(call);
    const QList<std::pair<const char *, QString ArgumentPieces::*>> names = {
        {"VCodec", &ArgumentPieces::VCodec},     {"VParams", &ArgumentPieces::VParams},
        {"ACodec", &ArgumentPieces::ACodec},     {"AParams", &ArgumentPieces::AParams},
        {"AdvParams", &ArgumentPieces::AdvParams}, {"AddParams", &ArgumentPieces::AddParams}};
    text.clear();
    for (const auto &[name, member] : names) {
        if (own.*member == m_pieces.*member) {
            text += QStringLiteral(" %") + QLatin1String(name) + QLatin1Char('%');
        } else {
            const QStringList words = member == &ArgumentPieces::AddParams ? splitAdditionalParams(own.*member)
                                                                            : splitAtBlanks(own.*member);
            for (const QString &word : words) {
                QString safe;
                if (!batchSafe(word, Quoting::WhereNeeded, safe, error))
                    return false;
                text += QLatin1Char(' ') + safe;
            }
        }
    }
    text += QLatin1Char(' ');
    return true;
}
bool ScriptWriter::batchContent(QByteArray &bytes, QString *error) const
{
    QString encoder;
    if (!batchSafe(m_encoder, Quoting::Always, encoder, error))
        return false;
    QStringList lines;
    lines << QLatin1String(ScriptOpenings::BatchOpening[0]) << QStringLiteral("set ffmpeg=") + encoder
          << QStringLiteral("set VCodec=") + m_pieces.VCodec << QStringLiteral("set VParams=") + m_pieces.VParams
          << QStringLiteral("set ACodec=") + m_pieces.ACodec << QStringLiteral("set AParams=") + m_pieces.AParams
          << QStringLiteral("set AdvParams=") + m_pieces.AdvParams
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
                const QString log = QStringLiteral("\"%TEMP%\\quorvex-pass-%1\"").arg(lines.size());
                const QString fit = call.fitOptions.join(QLatin1Char(' ')) + QStringLiteral(" -passlogfile ") + log;
                lines << start + fit + QStringLiteral(" -pass 1 NUL")
                      << QStringLiteral("if not errorlevel 1 ") + start + fit + QStringLiteral(" -pass 2 ")
                             + output
                      << QStringLiteral("del ") + log.chopped(1) + QStringLiteral("-0.log\" ") + log.chopped(1)
                             + QStringLiteral("-0.log.mbtree\" 2>nul");
            }
        }
    }
    lines << QStringLiteral("pause");

    bytes.clear();
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return true;
}
