#pragma once

#include "batch/rowoutcome.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/mediaprobe.h"
#include "script/scriptwriter.h"

#include <QList>
#include <QString>

struct BatchJob;
class ErrorLog;
class OutputNames;

// The script a batch writes in place of converting: the encoder call (and thumbnail) of each
// row, decided as a conversion would decide it, and the rows as they are reported once the
// script is written.
class ScriptRows
{
public:
    struct Row
    {
        int fileNo;
        QString input;
        QString output;
        RowOutcome outcome;
    };

    // All must outlive this object.
    ScriptRows(const BatchJob &job, const ArgumentBuilder &builder);

    // The script calls `ffmpeg` with `pieces`.
    void begin(const QString &ffmpeg, const ArgumentPieces &pieces);
    // Adds the calls of row `fileNo` for `input`, probed as `info`, whose result would be
    // `output`; returns the row's outcome. A row the conversion would refuse or skip gets no call.
    RowOutcome add(int fileNo, const QString &input, QString output, const TMediaInfo &info, bool audioOnly,
                OutputNames &names, ErrorLog &errors);

    const ScriptWriter &writer() const { return m_script; }
    const QList<Row> &rows() const { return m_rows; }

private:
    const BatchJob &m_job;
    const ArgumentBuilder &m_builder;
    ArgumentPieces m_pieces;
    ScriptWriter m_script;
    QList<Row> m_rows;
};
