#include "script/scriptwriter.h"

#include "ffmpeg/argumentbuilder.h"
#include "util/filesystem.h"
#include "util/shellquote.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>

#include <utility>

namespace {

// The fixed openings of the forms, by which a script written here is recognised.
constexpr char ShellOpening[] = "#!/bin/sh\n"
                                "# The option variables split into words; they must not expand to file names.\n"
                                "set -f";
constexpr char ParallelOpening[]
    = "#!/bin/sh\n"
      "# Runs the conversions through GNU parallel: on this machine one job per core; with\n"
      "# QUORVEX_HOSTS=FILE (a GNU parallel sshlogin file) on the machines listed there, which\n"
      "# need ffmpeg and rsync. Each input is sent to its machine and the results come back.\n"
      "set -f";
// A batch file's first lines start so, in this order.
const char *const BatchOpening[] = {"@echo off", "set ffmpeg=\"", "set VCodec=", "set VParams=", "set ACodec=",
                                    "set AParams=", "set AdvParams=", "set AddParams="};

// Enough of a script to hold its opening lines, however long the options in them are.
constexpr qint64 OpeningBytesMax = 1 << 16;

bool hasBatchOpening(QByteArrayView bytes)
{
    for (const char *start : BatchOpening) {
        const qsizetype end = bytes.indexOf("\r\n");
        if (end < 0 || !bytes.first(end).startsWith(start))
            return false;
        bytes = bytes.sliced(end + 2);
    }
    return true;
}

// A file name or a variable's text, quoted whatever it holds.
QString shellQuoted(const QString &text)
{
    return shellArgument(text, Quoting::Always);
}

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

// "DIR/./NAME": GNU parallel sends and brings back such a path as NAME in the remote work folder.
QString transferPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral("./") + path;
    return path.left(slash + 1) + QStringLiteral("./") + path.mid(slash + 1);
}

QString cannotCreate(const QString &fileName, const QString &reason)
{
    return QCoreApplication::translate("ScriptWriter", "Cannot create file \"%1\". %2").arg(fileName, reason);
}

// Executable for whoever may read it.
bool makeExecutable(const QString &fileName, QString *error)
{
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

ScriptWriter::Kind ScriptWriter::kindFor(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".bat"), Qt::CaseInsensitive) ? Kind::Batch : Kind::Shell;
}

void ScriptWriter::addConversion(const QString &input, const QString &output, const QStringList &rowOptions,
                                 const QStringList &fitOptions, const std::optional<ArgumentPieces> &pieces)
{
    m_calls.append({input, QString(), rowOptions, output, false, fitOptions, pieces});
}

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

QString ScriptWriter::shellPieceWords(const Call &call, const QList<Piece> &pieces) const
{
    const ArgumentPieces &own = piecesOf(call);
    const QList<QString ArgumentPieces::*> members = {&ArgumentPieces::VCodec,  &ArgumentPieces::VParams,
                                                      &ArgumentPieces::ACodec,  &ArgumentPieces::AParams,
                                                      &ArgumentPieces::AdvParams, &ArgumentPieces::AddParams};
    QString text;
    for (qsizetype i = 0; i < pieces.size() && i < members.size(); ++i) {
        const Piece &piece = pieces.at(i);
        if (piece.variable && own.*members.at(i) == piece.text) {
            text += QStringLiteral(" $") + piece.name;
            continue;
        }
        const QStringList words = members.at(i) == &ArgumentPieces::AddParams ? splitAdditionalParams(own.*members.at(i))
                                                                              : splitAtBlanks(own.*members.at(i));
        for (const QString &word : words)
            text += QLatin1Char(' ') + shellArgument(word);
    }
    return text;
}

void ScriptWriter::addThumbnail(const QString &input, const QString &thumbParams, const QString &thumbnail)
{
    m_calls.append({input, thumbParams, QStringList(), thumbnail, true, {}, {}});
}

bool ScriptWriter::batchContent(QByteArray &bytes, QString *error) const
{
    QString encoder;
    if (!batchSafe(m_encoder, Quoting::Always, encoder, error))
        return false;
    QStringList lines;
    lines << QStringLiteral("@echo off") << QStringLiteral("set ffmpeg=") + encoder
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

QList<ScriptWriter::Piece> ScriptWriter::shellPieces() const
{
    // A piece is a variable expanded unquoted when sh splits it into the same words as the
    // conversion does; otherwise (double quotes grouping words in AddParams, say) its words are
    // written out quoted in every call.
    static const QRegularExpression fieldSeparators(QStringLiteral("[ \t\n]+"));
    QList<Piece> pieces = {
        {QStringLiteral("VCodec"), m_pieces.VCodec, splitAtBlanks(m_pieces.VCodec), false},
        {QStringLiteral("VParams"), m_pieces.VParams, splitAtBlanks(m_pieces.VParams), false},
        {QStringLiteral("ACodec"), m_pieces.ACodec, splitAtBlanks(m_pieces.ACodec), false},
        {QStringLiteral("AParams"), m_pieces.AParams, splitAtBlanks(m_pieces.AParams), false},
        {QStringLiteral("AdvParams"), m_pieces.AdvParams, splitAtBlanks(m_pieces.AdvParams), false},
        {QStringLiteral("AddParams"), m_pieces.AddParams, splitAdditionalParams(m_pieces.AddParams), false},
    };
    for (Piece &piece : pieces)
        piece.variable = piece.words == piece.text.split(fieldSeparators, Qt::SkipEmptyParts);
    return pieces;
}

QByteArray ScriptWriter::shellContent() const
{
    const QList<Piece> pieces = shellPieces();

    QStringList lines;
    lines << QLatin1String(ShellOpening) << QStringLiteral("ffmpeg=") + shellQuoted(m_encoder);
    for (const Piece &piece : std::as_const(pieces)) {
        if (piece.variable)
            lines << piece.name + QLatin1Char('=') + shellQuoted(piece.text);
        else
            lines << QStringLiteral("# %1 is written out word by word in each call below.").arg(piece.name);
    }
    if (!m_outputFolder.isEmpty())
        lines << QStringLiteral("mkdir -p -- ") + shellQuoted(m_outputFolder);
    for (const Call &call : m_calls) {
        QString line = QStringLiteral("\"$ffmpeg\" -y -i ") + shellQuoted(call.input);
        if (call.thumbnail) {
            const QStringList words = splitAtBlanks(call.params);
            for (const QString &word : words)
                line += QLatin1Char(' ') + shellArgument(word);
        } else {
            for (const QString &word : call.rowOptions)
                line += QLatin1Char(' ') + shellArgument(word);
            line += shellPieceWords(call, pieces);
        }
        if (!call.thumbnail && !call.fitOptions.isEmpty()) {
            for (const QString &word : call.fitOptions)
                line += QLatin1Char(' ') + shellArgument(word);
            line += QStringLiteral(" -passlogfile \"$log\"");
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
        bytes += '\n';
    }
    return bytes;
}

QByteArray ScriptWriter::parallelContent() const
{
    // One job a conversion, with the thumbnail of the same input that follows it.
    struct Job
    {
        QString input;
        QString output;
        QStringList rowOptions;
        QString thumbnail;
        QString thumbParams;
        QStringList fitOptions;
    };
    QList<Job> jobs;
    for (const Call &call : m_calls) {
        if (!call.thumbnail) {
            // The row's options, then its pieces: the job's arguments between input and output.
            const ArgumentPieces &pieces = piecesOf(call);
            QStringList options = call.rowOptions;
            for (const QString *piece : {&pieces.VCodec, &pieces.VParams, &pieces.ACodec, &pieces.AParams,
                                         &pieces.AdvParams})
                options << splitAtBlanks(*piece);
            options << splitAdditionalParams(pieces.AddParams);
            jobs.append({call.input, call.output, options, QString(), QString(), call.fitOptions});
        }
        else if (!jobs.isEmpty() && jobs.last().input == call.input && jobs.last().thumbnail.isEmpty()) {
            jobs.last().thumbnail = call.output;
            jobs.last().thumbParams = call.params;
        }
    }
    bool thumbnails = false;
    bool fitted = false;
    for (const Job &job : std::as_const(jobs)) {
        thumbnails = thumbnails || !job.thumbnail.isEmpty();
        fitted = fitted || !job.fitOptions.isEmpty();
    }

    // The job, run by sh with: encoder, input, output, options[, thumbnail, its parameters][,
    // fitted bitrate]. The options (the row's own, then its pieces) come as words quoted for sh (a
    // title may hold blanks and quotes), which eval makes the job's arguments; the thumbnail
    // parameters and the fitted bitrate are the program's own and hold no blank, so they are
    // split unquoted.
    const int fields = (thumbnails ? 5 : 3) + (fitted ? 1 : 0);
    const QString conversion = QStringLiteral("\"$ff\" -y -i \"$input\" \"$@\"");
    QStringList job = {
        QStringLiteral("set -f"),
        // No braces: parallel would take "{N}" for one of its own replacement strings.
        QStringLiteral("ff=$1 input=$2 output=$3 thumb=$5 thumbparams=$6 fit=$%1").arg(fields + 1),
        QStringLiteral("[ -x \"$ff\" ] || ff=ffmpeg"),
        QStringLiteral("eval \"set -- $4\""),
    };
    if (fitted) {
        // A job without a fitted bitrate runs once.
        job << QStringLiteral("if [ -n \"$fit\" ]; then")
            << QStringLiteral("  log=\"${TMPDIR:-/tmp}/quorvex-pass-$$\"")
            << QStringLiteral("  ") + conversion + QStringLiteral(" $fit -passlogfile \"$log\" -pass 1 /dev/null &&")
            << QStringLiteral("    ") + conversion + QStringLiteral(" $fit -passlogfile \"$log\" -pass 2 \"$output\"; status=$?")
            << QStringLiteral("  rm -f -- \"$log-0.log\" \"$log-0.log.mbtree\"")
            << QStringLiteral("else")
            << QStringLiteral("  ") + conversion + QStringLiteral(" \"$output\"; status=$?")
            << QStringLiteral("fi");
    } else {
        job << conversion + QStringLiteral(" \"$output\"; status=$?");
    }
    if (thumbnails)
        job << QStringLiteral("[ -z \"$thumb\" ] || \"$ff\" -y -i \"$input\" $thumbparams \"$thumb\" || status=1");
    job << QStringLiteral("exit $status");

    QString localArgs;
    QString remoteArgs;
    for (int field = 1; field <= fields; ++field) {
        // The row options, thumbnail parameters and fitted bitrate are no paths. A path is
        // DIR/./NAME: here it becomes DIR/NAME again, on another machine NAME in the job's work folder.
        const bool path = field == 1 || field == 2 || (thumbnails && field == 4);
        localArgs += path ? QStringLiteral(" {=%1 s:^(.*)/\\./:$1/:s =}").arg(field) : QStringLiteral(" {%1}").arg(field);
        remoteArgs += path ? QStringLiteral(" {=%1 s:^.*/\\./:./:s =}").arg(field) : QStringLiteral(" {%1}").arg(field);
    }
    const QString run = QStringLiteral("sh -c ") + shellQuoted(job.join(QLatin1Char('\n'))) + QStringLiteral(" sh ")
                        + shellQuoted(m_encoder);
    QString returns = QStringLiteral("--return {2}");
    if (thumbnails)
        returns += QStringLiteral(" --return {4}");

    QStringList lines;
    lines << QLatin1String(ParallelOpening);
    if (!m_outputFolder.isEmpty())
        lines << QStringLiteral("mkdir -p -- ") + shellQuoted(m_outputFolder);
    lines << QStringLiteral("# Input, output, row options[, thumbnail, its parameters][, fitted bitrate] of each job.")
          << QStringLiteral("records() {");
    if (jobs.isEmpty())
        lines << QStringLiteral("  :");
    else
        lines << QStringLiteral("  printf '%s\\0' \\");
    for (qsizetype i = 0; i < jobs.size(); ++i) {
        const Job &row = jobs.at(i);
        QStringList record = {shellQuoted(transferPath(row.input)), shellQuoted(transferPath(row.output)),
                              shellQuoted(shellLine(row.rowOptions))};
        if (thumbnails) {
            record << shellQuoted(row.thumbnail.isEmpty() ? QString() : transferPath(row.thumbnail))
                   << shellQuoted(splitAtBlanks(row.thumbParams).join(QLatin1Char(' ')));
        }
        if (fitted)
            record << shellQuoted(row.fitOptions.join(QLatin1Char(' ')));
        lines << QStringLiteral("    ") + record.join(QLatin1Char(' ')) + (i + 1 < jobs.size() ? QStringLiteral(" \\")
                                                                                              : QString());
    }
    lines << QStringLiteral("}");
    if (!jobs.isEmpty()) {
        lines << QStringLiteral("if [ -n \"${QUORVEX_HOSTS:-}\" ]; then")
              << QStringLiteral("  # Newer rsync would take parallel's quoting of remote names literally.")
              << QStringLiteral("  RSYNC_OLD_ARGS=1")
              << QStringLiteral("  export RSYNC_OLD_ARGS")
              << QStringLiteral("  records | parallel --will-cite -0 -N%1 --sshloginfile \"$QUORVEX_HOSTS\" --workdir ... \\")
                     .arg(fields)
              << QStringLiteral("    --transferfile {1} %1 --cleanup \\").arg(returns)
              << QStringLiteral("    ") + shellQuoted(run + remoteArgs)
              << QStringLiteral("else")
              << QStringLiteral("  records | parallel --will-cite -0 -N%1 --jobs 100% \\").arg(fields)
              << QStringLiteral("    ") + shellQuoted(run + localArgs)
              << QStringLiteral("fi");
    }

    QByteArray bytes;
    for (const QString &line : std::as_const(lines)) {
        bytes += line.toUtf8();
        bytes += '\n';
    }
    return bytes;
}

bool ScriptWriter::content(Kind kind, QByteArray &bytes, QString *error) const
{
    switch (kind) {
    case Kind::Batch:
        return batchContent(bytes, error);
    case Kind::Shell:
        bytes = shellContent();
        return true;
    case Kind::Parallel:
        bytes = parallelContent();
        return true;
    }
    return false;
}

bool ScriptWriter::isScript(const QString &fileName)
{
    if (!IsRegularFile(fileName))
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.read(OpeningBytesMax);
    return bytes.startsWith(QByteArray(ShellOpening) + "\nffmpeg=")
           || bytes.startsWith(QByteArray(ParallelOpening) + '\n') || hasBatchOpening(bytes);
}

ScriptWriter::Target ScriptWriter::checkTarget(const QString &fileName, const QStringList &inputs)
{
    for (const QString &input : inputs) {
        if (SameFile(fileName, input))
            return Target::Input;
    }
    return !PathTaken(fileName) || isScript(fileName) ? Target::Writable : Target::Foreign;
}

bool ScriptWriter::write(const QString &fileName, Kind kind, QString *error) const
{
    for (const Call &call : m_calls) {
        if (SameFile(fileName, call.input)) {
            if (error) {
                *error = cannotCreate(
                    fileName, QCoreApplication::translate("ScriptWriter", "It is one of the files to convert."));
            }
            return false;
        }
    }
    QByteArray bytes;
    if (!content(kind, bytes, error))
        return false;

    QSaveFile file(fileName);
    file.setDirectWriteFallback(true);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        if (file.commit()) {
            if (kind != Kind::Batch && !makeExecutable(fileName, error))
                return false;
            return true;
        }
    }
    if (error) {
        *error = cannotCreate(fileName, file.errorString());
    }
    return false;
}
