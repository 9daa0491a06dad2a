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

#include <cmath>

namespace PspSpace {

namespace {

constexpr double Margin = 1.10;
constexpr qint64 ThumbnailAllowance = 256 * 1024;
// Uncompressed CD sound: 44.1 kHz, 16 bits, two channels.
constexpr double WavKbits = 1411.2;

double kbits(QString text, QChar decimalSeparator)
{
    text = text.trimmed();
    if (!decimalSeparator.isNull())
        text.replace(decimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && value > 0 ? value : 0;
}

double bitrateKbits(const BatchJob &job, const ArgumentBuilder &builder)
{
    if (job.settings.OutputFormat == OutputFormat::Wav)
        return WavKbits;
    double total = builder.audioOnly() ? 0 : kbits(job.settings.VideoBitrate, job.decimalSeparator);
    if (!builder.audioDropped()) {
        const QStringList audio = ValueLists::audioBitrates();
        const int index = job.settings.AudioBitrate;
        const QString entry = index > 0 && index < audio.size() ? audio.at(index) : FFmpegDialect::autoAudioBitrate();
        total += kbits(entry, job.decimalSeparator);
    }
    return total;
}

} // namespace

qint64 expectedBytes(const BatchJob &job, const FileListModel &rows, const DurationProbe &probe)
{
    SilentSink silent;
    const ArgumentBuilder builder(job.settings, job.resolutionList, silent, job.decimalSeparator);
    const std::optional<qint64> limit = job.settings.SizeLimit ? builder.sizeLimitBytes() : std::nullopt;
    const double bitrate = bitrateKbits(job, builder);
    const qint64 start = builder.GetTimeLimitS();
    const qint64 longest = builder.GetTimeLimitD();
    qint64 total = 0;
    for (int index = 0; index < rows.count(); ++index) {
        if (!rows.isChecked(index))
            continue;
        const QString file = rows.fullPath(index);
        if (limit) {
            total += *limit + ThumbnailAllowance;
            continue;
        }
        double seconds = probe ? probe(file) : GetMediaInfo(file, QString()).DurationExact;
        if (seconds <= 0) {
            total += QFileInfo(file).size() + ThumbnailAllowance;
            continue;
        }
        if (start > 0)
            seconds = qMax(0.0, seconds - double(start));
        if (longest >= 0)
            seconds = qMin(seconds, double(longest));
        total += qint64(std::ceil(bitrate * 1000 / 8 * seconds * Margin)) + ThumbnailAllowance;
    }
    for (const PendingCopy &pending : job.pendingCopies) {
        total += qint64(FileSizeOf(pending.video));
        if (!pending.thumbnail.isEmpty())
            total += qint64(FileSizeOf(pending.thumbnail));
    }
    return total;
}

QString shortfall(qint64 needed, qint64 free, const QString &stick)
{
    if (needed <= free)
        return {};
    const auto megabytes = [](qint64 bytes) {
        return QString::number(std::ceil(double(bytes) / (1024 * 1024)), 'f', 0);
    };
    return QCoreApplication::translate("PspSpace",
                                       "The converted files will not fit on the PSP (%1): they need about %2 MB, "
                                       "the memory stick has %3 MB free.")
        .arg(stick, megabytes(needed), QString::number(std::floor(double(free) / (1024 * 1024)), 'f', 0));
}

} // namespace PspSpace
