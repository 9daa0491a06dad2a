// The GNU parallel form of ScriptWriter.

#include "script/scriptforms.h"
#include "script/scriptwriter.h"


namespace {

// "DIR/./NAME": GNU parallel sends and brings back such a path as NAME in the remote work folder.
QString transferPath(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral("./") + path;
    return path.left(slash + 1) + QStringLiteral("./") + path.mid(slash + 1);
}

} // namespace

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
            QStringList options = call.rowOptions;
            for (const QStringList &words : pieceArguments(piecesOf(call)))
                options << words;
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
    lines << QLatin1String(ScriptOpenings::ParallelOpening);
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
