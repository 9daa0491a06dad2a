/*
 * Estimates how many bytes a batch's results will take on the stick and words the message when
 * they do not fit. Tally counts at once the rows whose size can be worked out and lists the
 * others, whose durations the caller must find and pass to add(). expectedBytes() does that on the
 * calling thread, PspSpaceEstimate on a worker that owns its Tally and sends the sum back through
 * the event loop. Each run of the estimate has its own stop flag, which also tells its result from
 * that of an earlier run.
 */
#include "psp/pspspace.h"

#include "app/valuelists.h"
#include "batch/batchdriver.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/ffmpegdialect.h"
#include "ffmpeg/mediaprobe.h"
#include "model/filelistmodel.h"
#include "psp/silentsink.h"
#include "util/sizetext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <cmath>

namespace PspSpace {

namespace {

constexpr double Margin = 1.10;
constexpr qint64 ThumbnailAllowance = 256 * 1024;
// Uncompressed CD sound: 44.1 kHz, 16 bits, two channels.
constexpr double WavKbits = 1411.2;

// With ',' as separator "768,5" gives 768.5. Text that is no number, zero or negative gives 0, so
// it adds nothing to the sum.
double kbits(QString text, QChar decimalSeparator)
{
    text = text.trimmed();
    if (!decimalSeparator.isNull())
        text.replace(decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value > 0 ? value : 0;
}

// Kilobits per second of video and audio together, 768 and 128 giving 896; a stream the builder
// leaves out counts 0.
double bitrateKbits(const BatchJob &job, const ArgumentBuilder &builder)
{
    if (job.settings.OutputFormat == OutputFormat::Wav)
        return WavKbits;
    double total = builder.audioOnly() ? 0 : kbits(job.settings.VideoBitrate, job.decimalSeparator);
    if (!builder.audioDropped()) {
        const QStringList audio = ValueLists::audioBitrates();
        const int index = job.settings.AudioBitrate;
        // Index 0 and an index outside the list both fall back to the automatic bitrate.
        const QString entry = index > 0 && index < audio.size() ? audio.at(index) : FFmpegDialect::autoAudioBitrate();
        total += kbits(entry, job.decimalSeparator);
    }
    return total;
}

} // namespace

Tally::Tally(const BatchJob &job, const FileListModel &rows)
{
    SilentSink silent;
    const ArgumentBuilder builder(job.settings, job.resolutionList, silent, job.decimalSeparator);
    const std::optional<qint64> limit = job.settings.SizeLimit ? builder.sizeLimitBytes() : std::nullopt;
    // The rate and the time limits have to be set before the loop, because add() reads them.
    m_kbits = bitrateKbits(job, builder);
    m_start = builder.GetTimeLimitS();
    m_longest = builder.GetTimeLimitD();
    for (int index = 0; index < rows.count(); ++index) {
        if (!rows.isChecked(index))
            continue;
        const QString file = rows.fullPath(index);
        const RowDetails &details = rows.details(index);
        // A size limit settles the row without its duration, so such rows are never put up for
        // probing.
        if (limit)
            m_bytes += *limit + ThumbnailAllowance;
        else if (details.Kind == RowDetails::State::Unknown)
            m_unprobed << file;
        else
            add(file, details.known() ? details.Duration : 0);
    }
    for (const PendingCopy &pending : job.pendingCopies) {
        m_bytes += qint64(FileSizeOf(pending.video));
        if (!pending.thumbnail.isEmpty())
            m_bytes += qint64(FileSizeOf(pending.thumbnail));
    }
}

// At 896 kbit/s, 100 seconds give 11.2 million bytes, 12.32 million with the margin and about
// 12.58 million with the thumbnail.
void Tally::add(const QString &file, double seconds)
{
    if (seconds <= 0) {
        m_bytes += QFileInfo(file).size() + ThumbnailAllowance;
        return;
    }
    // The start is taken off before the length is capped: 150 s with start 60 and limit 120 leave
    // 90 s, where the other order would leave 60. A start past the end leaves 0.
    if (m_start > 0)
        seconds = qMax(0.0, seconds - double(m_start));
    // A negative value means no limit.
    if (m_longest >= 0)
        seconds = qMin(seconds, double(m_longest));
    m_bytes += qint64(std::ceil(m_kbits * 1000 / 8 * seconds * Margin)) + ThumbnailAllowance;
}

qint64 expectedBytes(const BatchJob &job, const FileListModel &rows, const DurationProbe &probe)
{
    Tally tally(job, rows);
    for (const QString &file : tally.unprobed())
        tally.add(file, probe ? probe(file) : GetMediaInfo(file, QString()).DurationExact);
    return tally.bytes();
}

QString shortfall(qint64 needed, qint64 free, const QString &stick)
{
    if (needed <= free)
        return {};
    // The need is rounded up and the free space down, so the message cannot show two equal
    // numbers: 10.2 MB needed and 10.1 MB free read as 11 and 10.
    const auto megabytes = [](qint64 bytes) {
        return QString::number(std::ceil(double(bytes) / (1024 * 1024)), 'f', 0);
    };
    return QCoreApplication::translate("PspSpace",
                                       "The converted files will not fit on the PSP (%1): they need about %2 MB, "
                                       "the memory stick has %3 MB free.")
        .arg(stick, megabytes(needed), QString::number(std::floor(double(free) / (1024 * 1024)), 'f', 0));
}

} // namespace PspSpace

PspSpaceEstimate::PspSpaceEstimate(QObject *parent)
    : QObject(parent)
{
}

PspSpaceEstimate::~PspSpaceEstimate()
{
    // The worker's function uses this object, so it has to end first.
    stop();
}

void PspSpaceEstimate::start(const BatchJob &job, const FileListModel &rows, PspSpace::DurationProbe probe)
{
    stop();
    // A new flag for each run, shared by the probe, the worker and the queued result; reusing one
    // would revive a run that was stopped.
    auto stopping = std::make_shared<std::atomic<bool>>(false);
    m_stopping = stopping;
    if (!probe) {
        probe = [stopping](const QString &file) {
            return GetMediaInfo(file, QString(), {}, [stopping] { return stopping->load(); }).DurationExact;
        };
    }
    // The Tally is built here on the calling thread, so the worker never touches the job or the
    // list model.
    m_thread.reset(QThread::create([this, tally = PspSpace::Tally(job, rows), probe, stopping]() mutable {
        for (const QString &file : tally.unprobed()) {
            if (stopping->load())
                return;
            tally.add(file, probe(file));
        }
        const qint64 bytes = tally.bytes();
        QMetaObject::invokeMethod(
            this,
            [this, bytes, stopping] {
                // A stopped estimate's result may still have been on its way.
                if (stopping != m_stopping || stopping->load())
                    return;
                // The worker posts this just before it returns, so it may still be running. It is
                // cleared before the signal, so that a slot sees isRunning() false and may start
                // the next estimate.
                m_thread->wait();
                m_thread.reset();
                Q_EMIT estimated(bytes);
            },
            Qt::QueuedConnection);
    }));
    m_thread->start();
}

// Blocks until the worker has ended. The flag is set before the wait, so the worker leaves before
// its next file; with no run going on, nothing happens.
void PspSpaceEstimate::stop()
{
    if (m_stopping)
        m_stopping->store(true);
    if (m_thread) {
        m_thread->wait();
        m_thread.reset();
    }
}
