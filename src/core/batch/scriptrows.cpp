#include "batch/scriptrows.h"

#include "batch/batchjob.h"
#include "batch/errorlog.h"
#include "batch/outputnames.h"
#include "ffmpeg/ffmpegdialect.h"
#include "ffmpeg/rowarguments.h"
#include "util/filesystem.h"

ScriptRows::ScriptRows(const BatchJob &job, const ArgumentBuilder &builder)
    : m_job(job)
    , m_builder(builder)
{
}

void ScriptRows::begin(const QString &ffmpeg, const ArgumentPieces &pieces)
{
    m_pieces = pieces;
    m_script.setEncoder(ffmpeg);
    // The script's variables hold the pieces of an input that does not tell its field order, the
    // most common kind; rows whose pieces differ (no deinterlacer, padding) write theirs out.
    m_script.setPieces(MakeRowArguments(pieces, m_builder.rowRules(), TMediaInfo(), QString(), QString()).pieces);
    if (!m_job.options.OutIn)
        m_script.setOutputFolder(RemovePathDelimiter(m_job.options.OutDir));
}

RowOutcome ScriptRows::add(int fileNo, const QString &input, QString output, const TMediaInfo &info,
                           bool audioOnly, OutputNames &names, ErrorLog &errors)
{
    QString why;
    const RowOutcome outcome = outcomeOf(names.claimName(output, why));
    if (outcome.result() != RowResult::Converted) {
        m_rows.append({fileNo, input, output, outcome});
        return outcome;
    }
    // A file the conversion would refuse gets no call; the log says why, as it would for a conversion.
    const RowArguments row = MakeRowArguments(m_pieces, m_builder.rowRules(), info, input, output);
    if (row.refused()) {
        errors.addFailure(input + QStringLiteral("\r\n") + row.refusal + QStringLiteral("\r\n"));
        const RowOutcome ended = RowOutcome::refused(row.refusal);
        m_rows.append({fileNo, input, output, ended});
        return ended;
    }
    m_script.addConversion(input, output, row.rowOptions,
                           row.fittedKbits > 0
                               ? FFmpegDialect::fittedVideoBitrate(m_job.settings.OutputFormat, row.fittedKbits)
                               : QStringList(),
                           row.pieces);
    if (m_job.settings.CreateThumb && !audioOnly) {
        m_script.addThumbnail(input, m_builder.GetThumbParamsStr(DeinterlaceFilter(info)),
                              thumbnailPath(output, m_builder.GetThumbExt(true)));
    }
    m_rows.append({fileNo, input, output, outcome});
    return outcome;
}
