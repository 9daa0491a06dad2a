#pragma once

#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/mediaprobe.h"

#include <QString>
#include <QStringList>

// The arguments of one row: the batch's pieces plus what this input needs, decided from its
// probe. A probe that names no streams (not run, as in script mode or the preview, or a file the
// encoder cannot read) decides little: the row gets the arguments of an input with sound whose
// field order is unknown, titled after the input's name.
struct RowArguments
{
    // Why the row is not converted (in the interface language); empty when it is.
    QString refusal;
    // The options that stand between the input path and the pieces: a second input, the streams
    // taken from each input (none when FFmpeg's own choice is right) and the output's title.
    QStringList rowOptions;
    // The batch's pieces with this input's filters added: the deinterlacer first in the picture's
    // chain, the padding of a short sound track last in the sound's.
    ArgumentPieces pieces;
    // The whole argument vector for running the encoder without a shell; empty when refused.
    // With the whole video fitted into the size limit, the second of two passes.
    QStringList arguments;
    // The first pass of a fitted video (it writes only the pass log); empty for one pass.
    QStringList firstPass;
    // The video bitrate of a fitted video in kbit/s; 0 when not fitted.
    int fittedKbits = 0;

    bool refused() const { return !refusal.isEmpty(); }
};

// For an MP4 format: an input without moving pictures (sound only, or sound with cover art) or
// whose only picture is a still is refused; an input without sound, or any input with "Do not
// copy audio stream", gets a silent stereo track so the player finds the sound track it needs; a
// chosen audio track is taken when the input has it (FFmpeg chooses otherwise); a sound track
// clearly shorter than the picture is continued with silence to the picture's end; an interlaced
// picture is deinterlaced (see DeinterlaceFilter); the output is titled with the source's title
// (as much of it as fits into TitleBytesMax), else the input's name without extension, for the
// player's list. For the audio formats only the track choice applies.
//
// With the whole video fitted into the size limit, the video bitrate comes from the limit and
// the probed length, in two passes that keep their log at `passLog`. An input whose length is
// unknown, or for which the limit leaves less than FitVideoKbitsMin, is refused.
RowArguments MakeRowArguments(const ArgumentPieces &pieces, const RowRules &rules, const TMediaInfo &probe,
                              const QString &input, const QString &output, const QString &passLog = QString());

// The deinterlacer for an input's picture: every frame of a stream that says it is interlaced,
// none for one that says it is progressive, and, when it does not say (or was not probed), the
// frames that are marked interlaced, which costs next to nothing on the others.
QString DeinterlaceFilter(const TMediaInfo &probe);

// The longest title the output gets from the source's tag, in bytes of UTF-8.
inline constexpr qsizetype TitleBytesMax = 1024;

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

// A sample of the conversion: SampleSeconds from the middle of the input (the whole input when it
// is shorter), converted with the row's own arguments into `output` in one pass. A fitted video
// keeps the bitrate fitted for the whole file, so that the sample shows what the file will be.
inline constexpr double SampleSeconds = 10;
struct SampleArguments
{
    RowArguments row;
    double start = 0;   // seconds into the input
    double seconds = 0; // the sample's length; 0 when the input's length is unknown
};
SampleArguments MakeSampleArguments(const ArgumentPieces &pieces, const RowRules &rules, const TMediaInfo &probe,
                                    const QString &input, const QString &output);
