#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// One picture of a video made by the encoder: the frame at `seconds`, its pixels made square and
// its rotation applied, scaled down (never up) to fit 128x128, as a PNG file.
namespace FrameGrab {

QStringList arguments(const QString &file, double seconds, const QString &pngPath);

// Runs the encoder at `ffmpegPath` (a child process that dies with this program) into a private
// temporary folder and returns the PNG file's bytes; empty, with `error` set to the encoder's last
// message, when it made none. Blocks the calling thread; `stopRequested` ends the child early.
QByteArray grab(const QString &ffmpegPath, const QString &file, double seconds, QString *error,
                const std::function<bool()> &stopRequested = {});

} // namespace FrameGrab
