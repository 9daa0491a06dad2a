#include "engine/rowarguments.h"

#include "engine/ffmpegdialect.h"

#include <QCoreApplication>

namespace {

// The track option is honoured when the input has that track or its tracks are unknown.
bool hasTrack(const TMediaInfo &probe, int track)
{
    return track > 0 && (!probe.streamsKnown() || track <= probe.AudioStreams);
}

} // namespace

RowArguments MakeRowArguments(const ArgumentPieces &pieces, const RowRules &rules, const TMediaInfo &probe,
                              const QString &input, const QString &output)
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
    row.arguments = conversionArgumentVector(pieces, input, output, row.rowOptions);
    return row;
}
