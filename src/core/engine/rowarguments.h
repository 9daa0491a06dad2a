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
    QStringList arguments;

    bool refused() const { return !refusal.isEmpty(); }
};

// For an MP4 format: an input without moving pictures (sound only, or sound with cover art) is
// refused; an input without sound, or any input with "Do not copy audio stream", gets a silent
// stereo track so the player finds the sound track it needs; a chosen audio track is taken when
// the input has it (FFmpeg chooses otherwise). For the audio formats only the track choice applies.
RowArguments MakeRowArguments(const ArgumentPieces &pieces, const RowRules &rules, const TMediaInfo &probe,
                              const QString &input, const QString &output);
