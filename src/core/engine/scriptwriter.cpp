/*
 * Collects encoder calls and writes them as a script, either a Windows batch file or an sh script.
 * The add methods append to m_calls, and the calls appear in the script in that order. write()
 * picks the kind from the file name, has content() build all the bytes in memory and then saves
 * them. Both kinds put the encoder and the shared option pieces into variables at the top and
 * follow them with one line per call. A batch file can be refused because of a name it cannot
 * hold, while the shell text can quote any name.
 */
#include "engine/scriptwriter.h"

#include "engine/argumentbuilder.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <utility>

namespace {

// Adds the quotes and escapes nothing, so the text must have passed batchSafe first.
QString quoted(const QString &path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// A text the command interpreter reads back unchanged between double quotes: "%" doubled, since
// a batch file expands %NAME% even there. Empty when it cannot be done.
bool batchSafe(const QString &text, QString &safe, QString *error)
{
    // A double quote would end the quoting early and a line break would end the command, and
    // neither can be escaped inside the quotes. On refusal `safe` is left as it was, so callers
    // must not go on to use it.
    static const QRegularExpression unquotable(QStringLiteral("[\"\r\n]"));
    if (text.contains(unquotable)) {
        if (error) {
            *error = QCoreApplication::translate("ScriptWriter", "A batch file cannot name this file: %1")
                         .arg(text);
        }
        return false;
    }
    safe = text;
    // "50%.avi" becomes "50%%.avi", which the interpreter reads back as "50%.avi".
    safe.replace(QLatin1Char('%'), QLatin1String("%%"));
    return true;
}

// Single quotes keep every character literal in sh; a quote itself is closed, escaped, reopened.
QString shellQuoted(const QString &text)
{
    // "it's" becomes 'it'\''s', which sh joins into one word again.
    QString inner = text;
    inner.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// Bare when every character is harmless to sh, quoted otherwise.
QString shellWord(const QString &word)
{
    // The pattern needs at least one character, so an empty word is written as '' and still
    // reaches the encoder as an argument.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_@%+=:,./-]+$"));
    return plain.match(word).hasMatch() ? word : shellQuoted(word);
}

QString cannotCreate(const QString &fileName, const QString &reason)
{
    return QCoreApplication::translate("ScriptWriter", "Cannot create file \"%1\". %2").arg(fileName, reason);
}

// Executable for whoever may read it.
bool makeExecutable(const QString &fileName, QString *error)
{
    // Each class of user gains the execute right only where it has the read right: 0644 becomes
    // 0755 and 0600 becomes 0700.
    QFile file(fileName);
    QFileDevice::Permissions permissions = file.permissions();
    if (permissions & QFileDevice::ReadOwner)
        permissions |= QFileDevice::ExeOwner;
    if (permissions & QFileDevice::ReadGroup)
        permissions |= QFileDevice::ExeGroup;
    if (permissions & QFileDevice::ReadOther)
        permissions |= QFileDevice::ExeOther;
    if (file.setPermissions(permissions))
        return true;
    if (error)
        *error = cannotCreate(fileName, file.errorString());
    return false;
}

} // namespace

// The case of the extension does not matter, and a name without an extension gives a shell script.
ScriptWriter::Kind ScriptWriter::kindFor(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive) ? Kind::Batch : Kind::Shell;
}

// The empty second value is the thumbnail option text, which conversions do not use; their options
// come from rowOptions and the shared pieces.
void ScriptWriter::addConversion(const QString &input, const QString &output, const QStringList &rowOptions)
{
    m_calls.append({input, QString(), rowOptions, output, false});
}

// The options are kept as one text: the batch file takes it as it stands, the shell script splits
// it at blanks.
void ScriptWriter::addThumbnail(const QString &input, const QString &thumbParams, const QString &thumbnail)
{
    m_calls.append({input, thumbParams, QStringList(), thumbnail, true});
}

// `bytes` is not touched until every name has passed batchSafe, so after a failure it still holds
// what the caller passed.
bool ScriptWriter::batchContent(QByteArray &bytes, QString *error) const
{
    QString encoder;
    if (!batchSafe(m_encoder, encoder, error))
        return false;
    QStringList lines;
    // The quotes around the encoder become part of the variable's value, so %ffmpeg% expands to a
    // quoted path and blanks in it do no harm.
    lines << QStringLiteral("@echo off") << QStringLiteral("set ffmpeg=") + quoted(encoder)
          << QStringLiteral("set VCodec=") + m_pieces.VCodec << QStringLiteral("set VParams=") + m_pieces.VParams
          << QStringLiteral("set ACodec=") + m_pieces.ACodec << QStringLiteral("set AParams=") + m_pieces.AParams
          << QStringLiteral("set AdvParams=") + m_pieces.AdvParams
          << QStringLiteral("set AddParams=") + m_pieces.AddParams;
    if (!m_outputFolder.isEmpty()) {
        QString folder;
        if (!batchSafe(m_outputFolder, folder, error))
            return false;
        // mkdir reports an error for a folder that exists, hence the test before it.
        lines << QStringLiteral("if not exist ") + quoted(folder) + QStringLiteral(" mkdir ") + quoted(folder);
    }
    for (const Call &call : m_calls) {
        QString input;
        QString output;
        if (!batchSafe(call.input, input, error) || !batchSafe(call.output, output, error))
            return false;
        if (call.thumbnail) {
            lines << QStringLiteral("%ffmpeg% -y -i ") + quoted(input) + QLatin1Char(' ') + call.params
                         + QLatin1Char(' ') + quoted(output);
        } else {
            QString options;
            for (const QString &option : call.rowOptions)
                options += QLatin1Char(' ') + option;
            // FFmpeg applies options to the next file named, so the order matters: the row's
            // options, which may bring a second input, come before the pieces, and the output path
            // comes last.
            lines << QStringLiteral("%ffmpeg% -y -i ") + quoted(input) + options
                         + QStringLiteral(" %VCodec% %VParams% %ACodec% %AParams% %AdvParams% %AddParams% ")
                         + quoted(output);
        }
    }
    // Keeps the console window open after the last call, so its messages can be read.
    lines << QStringLiteral("pause");

    bytes.clear();
    for (const QString &line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return true;
}

QByteArray ScriptWriter::shellContent() const
{
    // A piece is a variable expanded unquoted when sh splits it into the same words as the
    // conversion does; otherwise (double quotes grouping words in AddParams, say) its words are
    // written out quoted in every call.
    struct Piece
    {
        QString name;
        QString text;
        // The arguments the conversion itself would pass for this piece; the script has to
        // reproduce exactly these.
        QStringList words;
        bool variable;
    };
    // These are the characters at which sh splits an unquoted variable by default. Empty parts are
    // skipped below because sh drops leading and repeated blanks too: " -b 500k" gives "-b" and
    // "500k".
    static const QRegularExpression fieldSeparators(QStringLiteral("[ \t\n]+"));
    QList<Piece> pieces = {
        {QStringLiteral("VCodec"), m_pieces.VCodec, splitAtBlanks(m_pieces.VCodec), false},
        {QStringLiteral("VParams"), m_pieces.VParams, splitAtBlanks(m_pieces.VParams), false},
        {QStringLiteral("ACodec"), m_pieces.ACodec, splitAtBlanks(m_pieces.ACodec), false},
        {QStringLiteral("AParams"), m_pieces.AParams, splitAtBlanks(m_pieces.AParams), false},
        {QStringLiteral("AdvParams"), m_pieces.AdvParams, splitAtBlanks(m_pieces.AdvParams), false},
        {QStringLiteral("AddParams"), m_pieces.AddParams, splitAdditionalParams(m_pieces.AddParams), false},
    };
    QString options;
    for (Piece &piece : pieces) {
        // With title="A B" in the text, splitting at blanks tears the quoted part in two, so the
        // lists differ and the words are written out. Two empty lists are equal, and the unquoted
        // variable then adds no argument.
        piece.variable = piece.words == piece.text.split(fieldSeparators, Qt::SkipEmptyParts);
        if (piece.variable) {
            options += QStringLiteral(" $") + piece.name;
        } else {
            for (const QString &word : std::as_const(piece.words))
                options += QLatin1Char(' ') + shellWord(word);
        }
    }

    QStringList lines;
    lines << QStringLiteral("#!/bin/sh")
          << QStringLiteral("# The option variables split into words; they must not expand to file names.")
          << QStringLiteral("set -f") << QStringLiteral("ffmpeg=") + shellQuoted(m_encoder);
    for (const Piece &piece : std::as_const(pieces)) {
        if (piece.variable)
            lines << piece.name + QLatin1Char('=') + shellQuoted(piece.text);
        else
            lines << QStringLiteral("# %1 is written out word by word in each call below.").arg(piece.name);
    }
    // -p accepts a folder that already exists, and -- keeps a name starting with "-" from being
    // read as an option.
    if (!m_outputFolder.isEmpty())
        lines << QStringLiteral("mkdir -p -- ") + shellQuoted(m_outputFolder);
    for (const Call &call : m_calls) {
        QString line = QStringLiteral("\"$ffmpeg\" -y -i ") + shellQuoted(call.input);
        if (call.thumbnail) {
            const QStringList words = splitAtBlanks(call.params);
            for (const QString &word : words)
                line += QLatin1Char(' ') + shellWord(word);
        } else {
            // Each row option stays one argument whatever blanks or quotes it contains, a title
            // for example.
            for (const QString &word : call.rowOptions)
                line += QLatin1Char(' ') + shellWord(word);
            line += options;
        }
        lines << line + QLatin1Char(' ') + shellQuoted(call.output);
    }

    QByteArray bytes;
    for (const QString &line : std::as_const(lines)) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    return bytes;
}

// Only the batch kind can fail; for a shell script `error` is left alone.
bool ScriptWriter::content(Kind kind, QByteArray &bytes, QString *error) const
{
    if (kind == Kind::Batch)
        return batchContent(bytes, error);
    bytes = shellContent();
    return true;
}

// The content is complete before the file is opened, so a refused name leaves an existing script
// as it was.
bool ScriptWriter::write(const QString &fileName, QString *error) const
{
    const Kind kind = kindFor(fileName);
    QByteArray bytes;
    if (!content(kind, bytes, error))
        return false;

    QSaveFile file(fileName);
    // QSaveFile normally writes a temporary file and renames it on commit. Where the folder does
    // not allow that, the fallback writes into the target directly, and a failure can then leave
    // it incomplete.
    file.setDirectWriteFallback(true);
    if (file.open(QIODevice::WriteOnly)) {
        // The result needs no check here: QSaveFile remembers a write error and commit() then
        // returns false.
        file.write(bytes);
        if (file.commit()) {
            // The rights can be set only now, as the script gets its final name at commit. If this
            // fails the result is false, yet the written script stays in place.
            if (kind == Kind::Shell && !makeExecutable(fileName, error))
                return false;
            return true;
        }
    }
    // Reached when either opening or committing failed; the file object holds the reason for both.
    if (error) {
        *error = cannotCreate(fileName, file.errorString());
    }
    return false;
}
