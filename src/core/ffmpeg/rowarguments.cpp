#include "ffmpeg/rowarguments.h"

#include "ffmpeg/ffmpegdialect.h"
#include "util/strings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringView>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

// A sound track this much shorter than the picture is continued with silence; a smaller gap is
// the usual unevenness of the ends.
constexpr double SoundGapPadded = 0.5; // seconds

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

// The length of the sound the output takes; without a chosen track FFmpeg chooses one, so the
// shortest stands for it (the padding leaves a longer one as it is).
double soundDuration(const TMediaInfo &probe, int track)
{
    if (track > 0)
        return track <= probe.AudioDurations.size() ? probe.AudioDurations.at(track - 1) : 0;
    double shortest = 0;
    for (const double duration : probe.AudioDurations) {
        if (duration <= 0)
            return 0;
        shortest = shortest > 0 ? qMin(shortest, duration) : duration;
    }
    return shortest;
}

// The filter that continues a sound track clearly shorter than the picture to the picture's
// end; empty when the sound needs none or the lengths are unknown.
QString soundPadding(const TMediaInfo &probe, const RowRules &rules)
{
    const double sound = soundDuration(probe, hasTrack(probe, rules.audioTrack) ? rules.audioTrack : 0);
    if (sound <= 0 || probe.PictureDuration - sound <= SoundGapPadded)
        return QString();
    return FFmpegDialect::padSoundFilter(probe.PictureDuration);
}

// `text` cut to at most `bytes` bytes of UTF-8, after its last whole character (a letter with
// its accents, a surrogate pair) that fits.
QString cutToBytes(const QString &text, qsizetype bytes)
{
    if (text.size() * 3 <= bytes)
        return text;
    // Every UTF-16 unit takes at least one byte, so the cut lies within the first `bytes` units;
    // one more tells whether the last of them ends a character.
    const QString head = text.left(bytes + 1);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, head);
    qsizetype cut = 0;
    qsizetype used = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
        used += QStringView(head).sliced(cut, next - cut).toUtf8().size();
        if (used > bytes)
            break;
        cut = next;
    }
    return head.left(cut);
}

// The source's title tag, else the file's name without its extension; on one line, and cut to
// TitleBytesMax: the tag comes from the file, and the system refuses to start a program with a
// longer argument than 128 KiB.
QString titleOf(const TMediaInfo &probe, const QString &input)
{
    QString title = probe.Title;
    for (QChar &c : title) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    title = cutToBytes(title.trimmed(), TitleBytesMax).trimmed();
    return title.isEmpty() ? QFileInfo(input).completeBaseName() : title;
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

QString DeinterlaceFilter(const TMediaInfo &probe)
{
    switch (probe.PictureFields) {
    case FieldOrder::Interlaced:
        return FFmpegDialect::deinterlaceFilter(true);
    case FieldOrder::Progressive:
        return QString();
    case FieldOrder::Unknown:
        break;
    }
    // The frames themselves say whether they are interlaced; the rest pass unchanged.
    return FFmpegDialect::deinterlaceFilter(false);
}

RowArguments MakeRowArguments(const ArgumentPieces &pieces, const RowRules &rules, const TMediaInfo &probe,
                              const QString &input, const QString &output, const QString &passLog)
{
    RowArguments row;
    row.pieces = pieces;
    const bool known = probe.streamsKnown();
    if (rules.pspOutput) {
        if (known && probe.VideoStreams == 0) {
            row.refusal = QCoreApplication::translate("RowArguments", "no picture to convert");
            return row;
        }
        if (known && probe.StillPicture) {
            row.refusal = QCoreApplication::translate("RowArguments", "a still picture, not a video");
            return row;
        }
        if (rules.audioDropped || (known && probe.AudioStreams == 0)) {
            row.rowOptions << FFmpegDialect::silentAudioInput() << FFmpegDialect::mapPicture()
                           << FFmpegDialect::mapSilentAudio();
        } else {
            if (hasTrack(probe, rules.audioTrack))
                row.rowOptions << FFmpegDialect::mapPicture() << FFmpegDialect::mapAudioTrack(rules.audioTrack);
            // After the volume change, in the same chain.
            if (const QString padding = soundPadding(probe, rules); !padding.isEmpty())
                row.pieces.AFilters.append(padding);
        }
        // Before the crop and the scaling, which would mix the two fields of each frame.
        if (const QString deinterlace = DeinterlaceFilter(probe); !deinterlace.isEmpty())
            row.pieces.VFilters.prepend(deinterlace);
        // The user's own title among the additional parameters comes later and wins.
        row.rowOptions << FFmpegDialect::title(titleOf(probe, input));
    } else if (hasTrack(probe, rules.audioTrack)) {
        row.rowOptions << FFmpegDialect::mapAudioTrack(rules.audioTrack);
    }
    if (rules.pspOutput && rules.fitBytes > 0) {
        row.refusal = FitProblem(rules, probe);
        if (row.refused())
            return row;
        // A generous limit on a short file would ask more than any encoder setting allows.
        row.fittedKbits = qMin(FitWholeVideo(rules, probe).videoKbits, ArgumentBuilder::MaxVideoBitrate);
        const QStringList bitrate = FFmpegDialect::fittedVideoBitrate(rules.outputFormat, row.fittedKbits);
        row.firstPass = conversionArgumentVector(row.pieces, input, FFmpegDialect::nullDevice(), row.rowOptions,
                                                 bitrate + FFmpegDialect::pass(1, passLog));
        row.arguments = conversionArgumentVector(row.pieces, input, output, row.rowOptions,
                                                 bitrate + FFmpegDialect::pass(2, passLog));
        return row;
    }
    row.arguments = conversionArgumentVector(row.pieces, input, output, row.rowOptions);
    return row;
}

SampleArguments MakeSampleArguments(const ArgumentPieces &pieces, const RowRules &rules, const TMediaInfo &probe,
                                    const QString &input, const QString &output)
{
    SampleArguments sample;
    sample.row = MakeRowArguments(pieces, rules, probe, input, output);
    if (sample.row.refused())
        return sample;
    const double length = qMax(0.0, probe.DurationExact);
    sample.seconds = length > 0 ? qMin(SampleSeconds, length) : SampleSeconds;
    sample.start = qMax(0.0, (length - sample.seconds) / 2);
    QStringList tail = FFmpegDialect::outputLength(sample.seconds);
    if (sample.row.fittedKbits > 0)
        tail = FFmpegDialect::fittedVideoBitrate(rules.outputFormat, sample.row.fittedKbits) + tail;
    QStringList arguments = conversionArgumentVector(sample.row.pieces, input, output, sample.row.rowOptions, tail);
    // Seeking on the input is quick; the offset of the output's clock stays at 0.
    arguments = FFmpegDialect::inputStart(sample.start) + arguments;
    sample.row.arguments = arguments;
    sample.row.firstPass.clear();
    return sample;
}
