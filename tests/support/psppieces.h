#pragma once

#include "ffmpeg/argumentbuilder.h"

// The pieces of a default conversion to an MP4 the PSP plays, as a script row takes them.
inline ArgumentPieces pspPieces()
{
    ArgumentPieces pieces;
    pieces.VCodec = QStringLiteral("-vcodec mpeg4 -f psp");
    pieces.VParams = QStringLiteral("-b 500k -r 25");
    pieces.AParams = QStringLiteral("-ab 96k -ar 44100 -ac 2");
    return pieces;
}
