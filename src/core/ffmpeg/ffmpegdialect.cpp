#include "ffmpeg/ffmpegdialect.h"

#include <cmath>

namespace FFmpegDialect {

namespace {

// The PSP plays only the Main profile of H.264, at level 3.0 and 4:2:0, and its decoder keeps
// at most 3 reference frames: the B-pyramid would need a fourth.
const char *const h264Video =
    "-vcodec libx264 -profile:v main -level 3.0 -pix_fmt yuv420p -x264-params ref=3:b-pyramid=none";
const char *const pspContainer = " -f psp";
// MPEG-4 Simple Profile, which has no B-frames. A key frame every 250 pictures (10 s at 25/s)
// instead of FFmpeg's 12 leaves most bits to the other pictures; choices by rate and distortion
// (block modes, quantiser and coded blocks per macroblock, trellis quantisation), four motion
// vectors per block, AC prediction, and a wider motion search compared on transformed differences
// spend them where they show.
const char *const mpeg4Video = "-vcodec mpeg4 -bf 0 -g 250 -mbd rd -mpv_flags +qp_rd+cbp_rd -trellis 1 -flags +mv4+aic"
                               " -cmp satd -subcmp satd -precmp satd -dia_size 3 -pre_dia_size 3 -last_pred 3";

} // namespace

QString overwriteAndInput()
{
    return QStringLiteral("-y -i");
}

QString videoCodec(OutputFormat outputFormat)
{
    // The PSP container always: a file without the source's sound gets a silent track instead
    // (see rowarguments.h), as the player wants one picture and one sound track.
    const QString container = QString::fromLatin1(pspContainer);
    switch (outputFormat) {
    case OutputFormat::Mp4Mpeg4:
        return QString::fromLatin1(mpeg4Video) + container;
    case OutputFormat::Mp4H264:
        return QString::fromLatin1(h264Video) + container;
    case OutputFormat::Mp3:
    case OutputFormat::Aac:
    case OutputFormat::M4a:
    case OutputFormat::Wma:
    case OutputFormat::Wav:
        return QStringLiteral("-vn");
    }
    Q_UNREACHABLE();
}

QString audioCodec(OutputFormat outputFormat)
{
    switch (outputFormat) {
    case OutputFormat::Mp3:
        return QStringLiteral("-acodec libmp3lame");
    case OutputFormat::Aac:
        return QStringLiteral("-acodec aac");
    case OutputFormat::Wma:
        return QStringLiteral("-acodec wmav2");
    case OutputFormat::Mp4Mpeg4:
    case OutputFormat::Mp4H264:
    case OutputFormat::M4a:
    case OutputFormat::Wav:
        return QString();
    }
    Q_UNREACHABLE();
}

QString videoBitrate(const QString &kbits)
{
    return QStringLiteral(" -b ") + kbits + QLatin1Char('k');
}

QString videoRateControl(OutputFormat outputFormat, int kbits)
{
    // Left alone, the mpeg4 encoder's rate control spends a second's worth of bits on the first
    // picture and then tolerates 4 Mbit of excess, which a short or hard file never pays back.
    // A buffer of two seconds' worth that starts half a second full caps the first pictures, and
    // a tolerance of half a second's worth holds the whole file near the asked rate; the ceiling
    // of twice the rate only keeps the buffer's model honest.
    if (outputFormat != OutputFormat::Mp4Mpeg4)
        return QString();
    auto bits = [](qint64 kbits) { return QString::number(kbits) + QLatin1Char('k'); };
    const qint64 rate = kbits;
    return QStringLiteral(" -maxrate ") + bits(2 * rate) + QStringLiteral(" -bufsize ") + bits(2 * rate)
        + QStringLiteral(" -rc_init_occupancy ") + bits(qMax<qint64>(1, rate / 2)) + QStringLiteral(" -bt ")
        + bits(qMax<qint64>(1, rate / 2));
}

QString frameRate(const QString &fps)
{
    return QStringLiteral(" -r ") + fps;
}

QString audioBitrate(const QString &kbits)
{
    return QStringLiteral(" -ab ") + kbits + QLatin1Char('k');
}

QString autoAudioBitrate()
{
    return QStringLiteral("96");
}

int wmaMinimumBitrate()
{
    return 24;
}

QString samplingRate(const QString &hz)
{
    return QStringLiteral(" -ar ") + hz;
}

QString autoSamplingRate()
{
    return QStringLiteral("44100");
}

QString audioChannels()
{
    return QStringLiteral(" -ac 2");
}

QString volumeFilter(int percent)
{
    if (percent == 100)
        return QString();
    // A plain decimal with "." whatever the locale: 150 -> 1.5, 33 -> 0.33, 5 -> 0.05.
    const qint64 magnitude = percent < 0 ? -qint64(percent) : qint64(percent);
    QString factor = QString::number(magnitude / 100);
    if (const qint64 hundredths = magnitude % 100) {
        QString fraction = QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'));
        if (fraction.endsWith(QLatin1Char('0')))
            fraction.chop(1);
        factor += QLatin1Char('.') + fraction;
    }
    if (percent < 0)
        factor.prepend(QLatin1Char('-'));
    return QStringLiteral("volume=") + factor;
}

QString sizeLimit(qint64 bytes)
{
    return QStringLiteral(" -fs ") + QString::number(bytes);
}

QString duration(qint64 seconds)
{
    return QStringLiteral(" -t ") + QString::number(seconds);
}

QString startOffset(qint64 seconds)
{
    return QStringLiteral(" -ss ") + QString::number(seconds);
}

QString scale(int width, int height)
{
    return QStringLiteral(" -s %1x%2").arg(width).arg(height);
}

namespace {

int macroblocks(int pixels)
{
    return (pixels + 15) / 16;
}

bool fitsLevel30(int width, int height, int frameMacroblocks)
{
    const int across = macroblocks(width);
    const int down = macroblocks(height);
    return across <= H264Level30SideMacroblocks && down <= H264Level30SideMacroblocks
        && across * down <= frameMacroblocks;
}

} // namespace

QSize h264Level30Size(QSize size, double fps)
{
    int frameMacroblocks = H264Level30FrameMacroblocks;
    if (fps > 0)
        frameMacroblocks = qMin(frameMacroblocks, int(H264Level30MacroblockRate / fps));
    if (fitsLevel30(size.width(), size.height(), frameMacroblocks))
        return size;
    // Narrower by two pixels at a time, the height following the shape, until it fits.
    for (int width = size.width() - size.width() % 2; width >= 2; width -= 2) {
        const double exactHeight = double(width) * size.height() / size.width();
        const int height = qMax(2, 2 * int(std::lround(exactHeight / 2)));
        if (fitsLevel30(width, height, frameMacroblocks))
            return QSize(width, height);
    }
    return QSize(2, 2);
}

QString cropFilter(int top, int bottom, int left, int right)
{
    if (top == 0 && bottom == 0 && left == 0 && right == 0)
        return QString();
    return QStringLiteral("crop=iw-%1-%2:ih-%3-%4:%1:%3").arg(left).arg(right).arg(top).arg(bottom);
}

QString fitFilter(int width, int height, bool pad)
{
    // The first scale makes the pixels square (a no-op when they are), so that the second keeps
    // the shape the picture is shown in; force_divisible_by rounds the fitted size down to even.
    const QString squarePixels = QStringLiteral("scale='iw*sar':ih,setsar=1");
    const QString box = pad ? QStringLiteral("%1:%2").arg(width).arg(height)
                            : QStringLiteral("w='min(iw,%1)':h='min(ih,%2)'").arg(width).arg(height);
    QString filter = squarePixels + QStringLiteral(",scale=") + box
        + QStringLiteral(":force_original_aspect_ratio=decrease:force_divisible_by=2");
    if (pad)
        filter += QStringLiteral(",pad=%1:%2:(ow-iw)/2:(oh-ih)/2").arg(width).arg(height);
    return filter + QStringLiteral(",setsar=1");
}

QString deinterlaceFilter(bool everyFrame)
{
    // bwdif would otherwise send a frame for each field, doubling the rate.
    const QString filter = QStringLiteral("bwdif=mode=send_frame");
    return everyFrame ? filter : filter + QStringLiteral(":deint=interlaced");
}

QString padSoundFilter(double seconds)
{
    return QStringLiteral("apad=whole_dur=") + QString::number(seconds, 'f', 3);
}

QString dropContainerTags()
{
    // An empty value removes the tag; bitexact keeps the muxer from naming itself as "encoder".
    return QStringLiteral(" -metadata major_brand= -metadata minor_version= -metadata compatible_brands="
                          " -fflags +bitexact");
}

QStringList silentAudioInput()
{
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("anullsrc=channel_layout=stereo:sample_rate=44100")};
}

QStringList mapPicture()
{
    return {QStringLiteral("-map"), QStringLiteral("0:V:0")};
}

QStringList mapAudioTrack(int track)
{
    return {QStringLiteral("-map"), QStringLiteral("0:a:%1").arg(track - 1)};
}

QStringList mapSilentAudio()
{
    return {QStringLiteral("-map"), QStringLiteral("1:a:0"), QStringLiteral("-shortest")};
}

QStringList fittedVideoBitrate(OutputFormat outputFormat, int kbits)
{
    // The rate control of the asked bitrate, in the pieces, would cap the fitted one.
    return QStringList{QStringLiteral("-b:v"), QString::number(kbits) + QLatin1Char('k')}
        + videoRateControl(outputFormat, kbits).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

QStringList pass(int pass, const QString &passLog)
{
    return {QStringLiteral("-pass"), QString::number(pass), QStringLiteral("-passlogfile"), passLog};
}

QString nullDevice()
{
    return QStringLiteral("/dev/null");
}

QStringList inputStart(double seconds)
{
    return {QStringLiteral("-ss"), QString::number(seconds, 'f', 3)};
}

QStringList outputLength(double seconds)
{
    return {QStringLiteral("-t"), QString::number(seconds, 'f', 3)};
}

QStringList title(const QString &text)
{
    return {QStringLiteral("-metadata"), QStringLiteral("title=") + text};
}

QString thumbnailCodec(int thumbFormat)
{
    switch (thumbFormat) {
    case 0:
    case 1:
        return QStringLiteral("mjpeg");
    case 2:
        return QStringLiteral("png");
    default:
        return QStringLiteral("bmp");
    }
}

QString thumbnailParams(int thumbFormat, int framePos, bool originalSize, int width, int height,
                        const QString &firstFilter)
{
    QString params = QStringLiteral("-vcodec ") + thumbnailCodec(thumbFormat) + QStringLiteral(" -ss ")
        + QString::number(framePos) + QStringLiteral(" -an -r 1 -vframes 1 -f rawvideo ");
    QStringList chain;
    if (!firstFilter.isEmpty())
        chain << firstFilter;
    if (!originalSize)
        chain << fitFilter(width, height, true);
    if (!chain.isEmpty())
        params += QLatin1String(VideoFilterOption) + QLatin1Char(' ') + chain.join(QLatin1Char(','));
    return params;
}

} // namespace FFmpegDialect
