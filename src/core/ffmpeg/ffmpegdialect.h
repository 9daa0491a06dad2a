#pragma once

#include "app/encodersettings.h"

#include <QSize>
#include <QString>
#include <QStringList>

// Every option text handed to FFmpeg by the argument builder and the thumbnail run.
// Option texts that carry a value start with a blank, as the pieces are concatenated;
// the codec texts do not. A change of encoder version should need edits here only.
namespace FFmpegDialect {

// Start of every conversion and thumbnail command line, before the quoted input path.
QString overwriteAndInput(); // "-y -i"

// Video codec of an output format with the PSP container; audio-only formats give "-vn".
QString videoCodec(OutputFormat outputFormat);
// Audio codec of an output format; empty where FFmpeg picks the codec from the container.
QString audioCodec(OutputFormat outputFormat);

QString videoBitrate(const QString &kbits); // " -b 500k"
// Rate control that keeps an output format near its asked bitrate `kbits` over the whole file;
// empty where the encoder's own does.
QString videoRateControl(OutputFormat outputFormat, int kbits);
QString frameRate(const QString &fps);      // " -r 25"
QString audioBitrate(const QString &kbits); // " -ab 96k"
QString autoAudioBitrate();                 // bitrate text used for "Auto"
// The lowest bitrate (kbit/s) the WMA encoder accepts, for every sampling rate and channel count.
int wmaMinimumBitrate();
QString samplingRate(const QString &hz);    // " -ar 44100"
QString autoSamplingRate();                 // sampling text used for "Auto"
QString audioChannels();                    // " -ac 2"
// The filter that sets the volume in per cent; empty for 100 (unchanged).
QString volumeFilter(int percent);

QString sizeLimit(qint64 bytes);      // " -fs N"
QString duration(qint64 seconds);     // " -t N"
QString startOffset(qint64 seconds);  // " -ss N"
QString scale(int width, int height); // " -s WxH"

// The screen of the PSP.
inline constexpr int PspScreenWidth = 480;
inline constexpr int PspScreenHeight = 272;
// What H.264 at level 3.0, the PSP's, carries: macroblocks (16 x 16 pixels) per picture and per
// second, and per side of the picture.
inline constexpr int H264Level30FrameMacroblocks = 1620;
inline constexpr int H264Level30MacroblockRate = 40500;
inline constexpr int H264Level30SideMacroblocks = 113; // sqrt(8 x 1620)
// The largest even size of the shape of `size` (even too) that level 3.0 carries at `fps`
// pictures a second; `size` itself when it fits.
QSize h264Level30Size(QSize size, double fps);
// The crop filter alone ("crop=..."); empty when all margins are 0.
QString cropFilter(int top, int bottom, int left, int right);
// Filters that fit the picture, shape kept, into `width` x `height`: square pixels, even sizes
// (an odd box gets bars a pixel wider). With `pad` the picture may grow to the box and black
// bars fill it; without, it is only ever made smaller.
QString fitFilter(int width, int height, bool pad);
// A deinterlacer that keeps the frame rate. With `everyFrame` each frame is taken as two fields;
// without, only the frames that say they are interlaced.
QString deinterlaceFilter(bool everyFrame);
// An audio filter that continues a shorter sound with silence to `seconds` in all; a longer
// sound passes unchanged.
QString padSoundFilter(double seconds);
// The options that take a filter chain.
inline const char *const VideoFilterOption = "-vf";
inline const char *const AudioFilterOption = "-af";

// Global tags that describe the source's container, not the recording; an audio file made from
// a video would otherwise carry them (MP4 brands as ID3 tags, say).
QString dropContainerTags();

// Row options: a silent stereo track as the second input, and the streams taken from each input.
QStringList silentAudioInput();       // -f lavfi -i anullsrc=...
QStringList mapPicture();             // -map 0:V:0 (real video, never an attached picture)
QStringList mapAudioTrack(int track); // -map 0:a:N, `track` counting from 1
QStringList mapSilentAudio();         // -map 1:a:0 -shortest
QStringList title(const QString &text); // -metadata title=TEXT (TEXT one argument, blanks and all)

// Two-pass options after the pieces: the video bitrate both passes use, and pass `pass` (1 or 2)
// with its log at `passLog` (a path prefix; the encoders add "-0.log" and the like). The first
// pass writes its file to the null device and keeps only its log. It takes the same streams and
// options as the second, so that both see the same frames: with the sound left out, a picture
// that starts after the sound would lose the repeated frames that fill its start.
QStringList fittedVideoBitrate(OutputFormat outputFormat, int kbits); // -b:v Nk and its rate control
QStringList pass(int pass, const QString &passLog);
QString nullDevice(); // /dev/null

// A sample's part of the input: where it starts (an input option, before -i) and how long it is.
QStringList inputStart(double seconds); // -ss S
QStringList outputLength(double seconds); // -t S

// Picture codec of a thumbnail format (0 JPG, 1 THM, 2 PNG, anything else BMP).
QString thumbnailCodec(int thumbFormat);
// Thumbnail options; `width`/`height` are ignored when `originalSize` is set. Otherwise the
// picture keeps its shape inside that box, black bars filling the rest. A `firstFilter` comes
// before the fitting in the picture's chain.
QString thumbnailParams(int thumbFormat, int framePos, bool originalSize, int width, int height,
                        const QString &firstFilter = QString());

} // namespace FFmpegDialect
