#pragma once

#include <QString>

// Every option text handed to FFmpeg by the argument builder and the thumbnail run.
// Option texts that carry a value start with a blank, as the pieces are concatenated;
// the codec texts do not. A change of encoder version should need edits here only.
namespace FFmpegDialect {

// Start of every conversion and thumbnail command line, before the quoted input path.
QString overwriteAndInput(); // "-y -i"

// Video codec of an output format (0..6); audio-only formats give "-vn".
QString videoCodec(int outputFormat, bool audioDropped);
// Audio codec of an output format; empty where FFmpeg picks the codec from the container.
QString audioCodec(int outputFormat);
QString dropAudio(); // "-an"

QString videoBitrate(const QString &kbits); // " -b 500k"
QString frameRate(const QString &fps);      // " -r 25"
QString audioBitrate(const QString &kbits); // " -ab 96k"
QString autoAudioBitrate();                 // bitrate text used for "Auto"
// The lowest bitrate (kbit/s) the WMA encoder accepts, for every sampling rate and channel count.
int wmaMinimumBitrate();
QString samplingRate(const QString &hz);    // " -ar 44100"
QString autoSamplingRate();                 // sampling text used for "Auto"
QString audioChannels();                    // " -ac 2"
// Volume in per cent, 100 = unchanged (empty text).
QString volume(int percent);

QString sizeLimit(qint64 bytes);      // " -fs N"
QString duration(qint64 seconds);     // " -t N"
QString startOffset(qint64 seconds);  // " -ss N"
QString scale(int width, int height); // " -s WxH"
// Margins cut from the picture; empty when all are 0.
QString crop(int top, int bottom, int left, int right);

// Picture codec of a thumbnail format (0 JPG, 1 THM, 2 PNG, anything else BMP).
QString thumbnailCodec(int thumbFormat);
// Thumbnail options; `width`/`height` are ignored when `originalSize` is set.
QString thumbnailParams(int thumbFormat, int framePos, bool originalSize, int width, int height);

} // namespace FFmpegDialect
