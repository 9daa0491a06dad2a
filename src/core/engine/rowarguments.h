#pragma once

#include "engine/argumentbuilder.h"
#include "engine/mediaprobe.h"

#include <QString>
#include <QStringList>

// The arguments of one row: the batch's pieces plus what this input needs, decided from its
// probe. A probe that names no streams (not run, as in script mode or the preview, or a file the
// encoder cannot read) decides nothing: the row gets the arguments of an input with sound.
struct RowArguments
{
    // Why the row is not converted (in the interface language); empty when it is.
    QString refusal;
    // The options that stand between the input path and the pieces: a second input and the
    // streams taken from each input. Empty when FFmpeg's own choice of streams is right.
    QStringList rowOptions;
    // The whole argument vector for running the encoder without a shell; empty when refused.
    // With the whole video fitted into the size limit, the second of two passes.
    QStringList arguments;
    // The first pass of a fitted video (it writes only the pass log); empty for one pass.
    QStringList firstPass;
    // The video bitrate of a fitted video in kbit/s; 0 when not fitted.
    int fittedKbits = 0;

    bool refused() const { return !refusal.isEmpty(); }
};

// For an MP4 format: an input without moving pictures (sound only, or sound with cover art) is
// refused; an input without sound, or any input with "Do not copy audio stream", gets a silent
// stereo track so the player finds the sound track it needs; a chosen audio track is taken when
// the input has it (FFmpeg chooses otherwise). For the audio formats only the track choice applies.
//
// With the whole video fitted into the size limit, the video bitrate comes from the limit and
// the probed length, in two passes that keep their log at `passLog`. An input whose length is
// unknown, or for which the limit leaves less than FitVideoKbitsMin, is refused.
RowArguments MakeRowArguments(const ArgumentPieces &pieces, const RowRules &rules, const TMediaInfo &probe,
                              const QString &input, const QString &output, const QString &passLog = QString());

// Below this the picture is mush, so a size limit that leaves less is refused.
inline constexpr int FitVideoKbitsMin = 64;

// The picture's share of a size limit, for the part of `probe` that `rules` convert.
struct SizeFit
{
    double seconds = 0; // the length converted; 0 when unknown
    int videoKbits = 0; // what the limit leaves for the picture (may be below the minimum)

    bool known() const { return seconds > 0; }
    bool fits() const { return known() && videoKbits >= FitVideoKbitsMin; }
};
SizeFit FitWholeVideo(const RowRules &rules, const TMediaInfo &probe);

// Why `probe` cannot be fitted into the size limit (in the interface language), or empty.
QString FitProblem(const RowRules &rules, const TMediaInfo &probe);
