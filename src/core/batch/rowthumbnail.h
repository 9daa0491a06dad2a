#pragma once

#include "batch/outputnames.h"
#include "ffmpeg/mediaprobe.h"
#include "util/workfile.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

struct BatchJob;
class ArgumentBuilder;
class ErrorLog;
class MessageSink;

// The thumbnail of one converted row: its name claimed by the batch's rule, the arguments of its
// run, and its file put in place once the run ended. What goes wrong is logged as a failure of
// the batch; what the user should know of a kept or renamed thumbnail goes to `note`.
class RowThumbnail
{
public:
    using Note = std::function<void(const QString &text)>;

    // All must outlive this object.
    RowThumbnail(const BatchJob &job, const ArgumentBuilder &builder, MessageSink &messages, OutputNames &names,
                 ErrorLog &errors, Note note);

    // The run's arguments for the result `output` of `input`, probed as `info`, or nothing when
    // the row gets no thumbnail.
    std::optional<QStringList> prepare(const QString &input, const TMediaInfo &info, const QString &output,
                                       bool audioOnly);
    // The run ended with `code`, having said `said`.
    void ended(quint32 code, const QStringList &said);
    // The run could not start, for the reason `why`.
    void notStarted(const QString &why);
    // The thumbnail once it has its name; empty when the row got none.
    QString made() const { return m_made; }

private:
    const BatchJob &m_job;
    const ArgumentBuilder &m_builder;
    MessageSink &m_messages;
    OutputNames &m_names;
    ErrorLog &m_errors;
    Note m_note;

    QString m_thumb;
    WorkFile m_work;
    // How the name was chosen: as it was, numbered, or over an existing file.
    OutputNames::Decision m_decision = OutputNames::Decision::AsAsked;
    QString m_made;
};
