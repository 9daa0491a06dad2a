#include "engine/rowarguments.h"

#include "engine/ffmpegdialect.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// The track option is honoured when the input has that track or its tracks are unknown.
bool hasTrack(const TMediaInfo &probe, int track)
{
    return track > 0 && (!probe.streamsKnown() || track <= probe.AudioStreams);
}

// An MP4 file spends a little on its sample tables and headers besides the streams: a
// share of the size, and about 8 kbit/s for the tables at common frame and sample rates.
constexpr double ContainerShare = 0.03;
constexpr double ContainerKbits = 8;
// A silent track (no sound in the input, or "Do not copy audio stream") costs the AAC encoder
// about 2 kbit/s whatever bitrate is asked for.
constexpr int SilentTrackKbits = 4;

QString clockText(double seconds)
{
    const qint64 whole = qint64(seconds + 0.5);
    return whole >= 3600 ? QStringLiteral("%1:%2:%3")
                               .arg(whole / 3600)
                               .arg(whole / 60 % 60, 2, 10, QLatin1Char('0'))
                               .arg(whole % 60, 2, 10, QLatin1Char('0'))
                         : QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

} // namespace

SizeFit FitWholeVideo(const RowRules &rules, const TMediaInfo &probe)
{
    SizeFit fit;
    double seconds = probe.DurationExact - double(rules.fitStart);
    if (rules.fitDuration > 0)
        seconds = qMin(seconds, double(rules.fitDuration));
    if (probe.DurationExact <= 0 || seconds <= 0)
        return fit;
    fit.seconds = seconds;
    const double totalKbits = double(rules.fitBytes) * 8 * (1 - ContainerShare) / seconds / 1000;
    const bool silent = rules.audioDropped || (probe.streamsKnown() && probe.AudioStreams == 0);
    const int audioKbits = silent ? SilentTrackKbits : rules.fitAudioKbits;
    fit.videoKbits = int(std::floor(totalKbits - audioKbits - ContainerKbits));
    return fit;
}

QString FitProblem(const RowRules &rules, const TMediaInfo &probe)
{
    const SizeFit fit = FitWholeVideo(rules, probe);
    if (!fit.known()) {
        return QCoreApplication::translate("RowArguments",
                                           "its length is unknown, so it cannot be fitted into the size limit");
    }
    if (!fit.fits()) {
        return QCoreApplication::translate("RowArguments",
                                           "the size limit leaves %1 kbit/s for its %2 of picture; at least %3 "
                                           "kbit/s are needed")
            .arg(qMax(0, fit.videoKbits))
            .arg(clockText(fit.seconds))
            .arg(FitVideoKbitsMin);
    }
    return QString();
}

RowArguments MakeRowArguments(const ArgumentPieces &pieces, const RowRules &rules, const TMediaInfo &probe,
                              const QString &input, const QString &output, const QString &passLog)
{
    RowArguments row;
    const bool known = probe.streamsKnown();
    if (rules.pspOutput) {
        if (known && probe.VideoStreams == 0) {
            row.refusal = QCoreApplication::translate("RowArguments", "no picture to convert");
            return row;
        }
        if (rules.audioDropped || (known && probe.AudioStreams == 0)) {
            row.rowOptions << FFmpegDialect::silentAudioInput() << FFmpegDialect::mapPicture()
                           << FFmpegDialect::mapSilentAudio();
        } else if (hasTrack(probe, rules.audioTrack)) {
            row.rowOptions << FFmpegDialect::mapPicture() << FFmpegDialect::mapAudioTrack(rules.audioTrack);
        }
    } else if (hasTrack(probe, rules.audioTrack)) {
        row.rowOptions << FFmpegDialect::mapAudioTrack(rules.audioTrack);
    }
    if (rules.pspOutput && rules.fitBytes > 0) {
        row.refusal = FitProblem(rules, probe);
        if (row.refused())
            return row;
        row.fittedKbits = FitWholeVideo(rules, probe).videoKbits;
        const QStringList bitrate = FFmpegDialect::fittedVideoBitrate(rules.outputFormat, row.fittedKbits);
        row.firstPass = conversionArgumentVector(pieces, input, FFmpegDialect::nullDevice(), row.rowOptions,
                                                 bitrate + FFmpegDialect::pass(1, passLog)
                                                     + FFmpegDialect::firstPassOnly());
        row.arguments = conversionArgumentVector(pieces, input, output, row.rowOptions,
                                                 bitrate + FFmpegDialect::pass(2, passLog));
        return row;
    }
    row.arguments = conversionArgumentVector(pieces, input, output, row.rowOptions);
    return row;
}
