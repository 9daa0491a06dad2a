#include "batch/rowthumbnail.h"

#include "batch/batchjob.h"
#include "batch/errorlog.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/rowarguments.h"
#include "util/sizetext.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchDriver", text);
}

// How far before the end a thumbnail's position must lie to find a frame, in seconds.
constexpr double ThumbnailEndMargin = 0.5;

} // namespace

RowThumbnail::RowThumbnail(const BatchJob &job, const ArgumentBuilder &builder, MessageSink &messages,
                           OutputNames &names, ErrorLog &errors, Note note)
    : m_job(job)
    , m_builder(builder)
    , m_messages(messages)
    , m_names(names)
    , m_errors(errors)
    , m_note(std::move(note))
{
}

std::optional<QStringList> RowThumbnail::prepare(const QString &input, const TMediaInfo &info, const QString &output,
                                                 bool audioOnly)
{
    // Nothing to take a picture of: a sound file, or a sound result.
    if (!m_job.settings.CreateThumb || audioOnly || info.VideoStreams == 0)
        return std::nullopt;
    // A position past the end, or within its last moment, would give an empty picture (the last
    // frame starts before the end); the middle of a short clip will do.
    TEncoderSettings settings = m_job.settings;
    const double length = info.DurationExact;
    if (length > 0 && settings.ThumbFramePos >= length - ThumbnailEndMargin)
        settings.ThumbFramePos = int(length / 2);
    const ArgumentBuilder thumbBuilder(settings, m_job.resolutionList, m_messages, m_job.decimalSeparator);

    m_thumb = thumbnailPath(output, m_builder.GetThumbExt(true));
    const QString wanted = m_thumb;
    QString why;
    m_decision = m_names.claimName(m_thumb, why);
    if (m_decision == OutputNames::Decision::Failed) {
        m_errors.addFailure(why + QStringLiteral("\r\n"));
        return std::nullopt;
    }
    if (m_decision == OutputNames::Decision::Skipped) {
        m_note(tr("The thumbnail %1 exists and was kept.").arg(wanted));
        return std::nullopt;
    }
    QString error;
    if (!m_work.create(m_thumb, &error)) {
        m_errors.addFailure(tr("Cannot write a file in the folder of %1: %2").arg(m_thumb, error)
                            + QStringLiteral("\r\n"));
        return std::nullopt;
    }
    // The picture is taken as clean as the conversion's: deinterlaced where that needs it.
    const QString params = thumbBuilder.GetThumbParamsStr(DeinterlaceFilter(info));
    return thumbnailArgumentVector(input, params, m_work.path());
}

void RowThumbnail::ended(quint32 code, const QStringList &said)
{
    const QString text = said.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QString error;
    if (code != 0) {
        m_errors.addFailure(ErrorLog::failureText(code, text));
    } else if (FileSizeOf(m_work.path()) == 0) {
        m_errors.addFailure(tr("The thumbnail %1 came out empty.").arg(m_thumb) + QStringLiteral("\r\n") + text);
    } else {
        const bool replace = m_decision == OutputNames::Decision::Overwritten;
        switch (m_work.commit(m_thumb, replace, &error)) {
        case WorkFile::Commit::Done:
            m_made = m_thumb;
            if (m_decision == OutputNames::Decision::Renamed)
                m_note(tr("The thumbnail is %1, as its name was taken.").arg(m_thumb));
            break;
        case WorkFile::Commit::Taken:
            // Another program took the name meanwhile; what it wrote is kept.
            m_note(tr("The thumbnail %1 exists and was kept.").arg(m_thumb));
            break;
        case WorkFile::Commit::Failed:
            m_errors.addFailure(tr("Cannot name the result %1: %2").arg(m_thumb, error) + QStringLiteral("\r\n"));
            break;
        }
    }
}

void RowThumbnail::notStarted(const QString &why)
{
    m_errors.addFailure(m_thumb + QStringLiteral("\r\n") + why + QStringLiteral("\r\n"));
}
