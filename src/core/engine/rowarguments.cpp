#include "engine/rowarguments.h"

#include "engine/ffmpegdialect.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// A sound track this much shorter than the picture is continued with silence; a smaller gap is
// the usual unevenness of the ends.
constexpr double SoundGapPadded = 0.5; // seconds

// The track option is honoured when the input has that track or its tracks are unknown.
bool hasTrack(const TMediaInfo &probe, int track)
{
    return track > 0 && (!probe.streamsKnown() || track <= probe.AudioStreams);
}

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

// The source's title tag, else the file's name without its extension; on one line.
QString titleOf(const TMediaInfo &probe, const QString &input)
{
    QString title = probe.Title;
    for (QChar &c : title) {
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    title = title.trimmed();
    return title.isEmpty() ? QFileInfo(input).completeBaseName() : title;
}

} // namespace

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
                              const QString &input, const QString &output)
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
            row.pieces.AParams = FFmpegDialect::withFilter(row.pieces.AParams, FFmpegDialect::AudioFilterOption,
                                                           soundPadding(probe, rules), true);
        }
        // Before the crop and the scaling, which would mix the two fields of each frame.
        row.pieces.AdvParams = FFmpegDialect::withFilter(row.pieces.AdvParams, FFmpegDialect::VideoFilterOption,
                                                         DeinterlaceFilter(probe));
        // The user's own title among the additional parameters comes later and wins.
        row.rowOptions << FFmpegDialect::title(titleOf(probe, input));
    } else if (hasTrack(probe, rules.audioTrack)) {
        row.rowOptions << FFmpegDialect::mapAudioTrack(rules.audioTrack);
    }
    row.arguments = conversionArgumentVector(row.pieces, input, output, row.rowOptions);
    return row;
}
