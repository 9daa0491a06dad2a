// Reads what a media file holds through libavformat, in the words of the encoder's own report.
// It stays one file because every part works on the library's structures in one probe: the
// guarded reads (no pipe waited on, no nested address followed), the stream lines and the
// numbers behind the readable descriptions. Apart from the loader, only this file sees the
// library's types.

#include "ffmpeg/mediaprobe.h"

#include "ffmpeg/libavloader.h"
#include "util/rounding.h"
#include "util/sizetext.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <numeric>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int IdleIntervalMs = 10;
constexpr int ReadBufferSize = 64 * 1024;

// The nearest whole number, halves to the even neighbour, within the range of int.
int roundedInt(double value)
{
    return int(qBound(qint64(INT_MIN), roundHalfEven(value), qint64(INT_MAX)));
}

// The library's functions; only once GetMediaInfo has found them loaded.
const LibAv &libav()
{
    return *LoadLibAv();
}

// Loads the library on the first probe. The library reports damaged or unknown input on stderr
// by default; a probe answers with its result instead. When it cannot be loaded, the user is
// told once what to install.
bool libraryLoaded()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (const LibAv *functions = LoadLibAv())
            functions->av_log_set_level(AV_LOG_QUIET);
        else
            Q_EMIT MediaProbeNotice::instance().libraryMissing(MediaProbeNotice::missingText(LibAvPackage()));
    });
    return LoadLibAv() != nullptr;
}

// Splits at the commas that are not inside parentheses or brackets:
// "yuv420p(tv, bt709, progressive)" is one part.
QStringList splitTopLevel(const QString &text)
{
    QStringList parts;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('(') || c == QLatin1Char('['))
            ++depth;
        else if ((c == QLatin1Char(')') || c == QLatin1Char(']')) && depth > 0)
            --depth;
        else if (c == QLatin1Char(',') && depth == 0) {
            parts << text.mid(start, i - start);
            start = i + 1;
        }
    }
    parts << text.mid(start);
    return parts;
}

bool valid(AVRational rate)
{
    return rate.num > 0 && rate.den > 0;
}

// A rate as the report writes it: "25", "29.97", "90k", "0.0417".
QString rateText(double rate)
{
    const qint64 hundredths = std::llround(rate * 100);
    if (hundredths == 0)
        return QString::number(rate, 'f', 4);
    if (hundredths % 100 != 0)
        return QString::number(rate, 'f', 2);
    if (hundredths % (100 * 1000) != 0)
        return QString::number(rate, 'f', 0);
    return QString::number(rate / 1000, 'f', 0) + QLatin1Char('k');
}

// "hh:mm:ss.xx", rounded to hundredths as the report does.
QString durationText(int64_t duration)
{
    if (duration == AV_NOPTS_VALUE || duration < 0)
        return QStringLiteral("N/A");
    const int64_t rounded = duration <= INT64_MAX - 5000 ? duration + 5000 : duration;
    const int64_t hundredths = rounded / (AV_TIME_BASE / 100);
    const int64_t seconds = hundredths / 100;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'))
        .arg(hundredths % 100, 2, 10, QLatin1Char('0'))
        .left(MediaShortTextMax);
}

// The codec description of a stream: "Video: mpeg4 (Simple Profile) (mp4v / 0x7634706D), yuv420p, ...".
QString codecText(const AVStream *stream)
{
    char text[256] = "unknown";
    AVCodecContext *codec = libav().avcodec_alloc_context3(nullptr);
    if (codec && libav().avcodec_parameters_to_context(codec, stream->codecpar) >= 0) {
        // The encoder names a count of channels by its usual layout ("mono" for 1), as it will use it.
        if (codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC && codec->ch_layout.nb_channels > 0) {
            const int channels = codec->ch_layout.nb_channels;
            libav().av_channel_layout_uninit(&codec->ch_layout);
            libav().av_channel_layout_default(&codec->ch_layout, channels);
        }
        libav().avcodec_string(text, sizeof text, codec, 0);
    }
    libav().avcodec_free_context(&codec);
    return QString::fromUtf8(text);
}

// The stream's line as the encoder's report words it.
QString streamLine(const AVFormatContext *context, unsigned index)
{
    const AVStream *stream = context->streams[index];
    QString line = QStringLiteral("Stream #0:%1").arg(index);
    if (context->iformat->flags & AVFMT_SHOW_IDS)
        line += QStringLiteral("[0x%1]").arg(stream->id, 0, 16);
    if (const AVDictionaryEntry *language = libav().av_dict_get(stream->metadata, "language", nullptr, 0))
        line += QLatin1Char('(') + QString::fromUtf8(language->value) + QLatin1Char(')');
    line += QStringLiteral(": ") + codecText(stream);

    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        QStringList rates;
        if (valid(stream->avg_frame_rate))
            rates << rateText(av_q2d(stream->avg_frame_rate)) + QStringLiteral(" fps");
        if (valid(stream->r_frame_rate))
            rates << rateText(av_q2d(stream->r_frame_rate)) + QStringLiteral(" tbr");
        if (valid(stream->time_base))
            rates << rateText(1 / av_q2d(stream->time_base)) + QStringLiteral(" tbn");
        if (!rates.isEmpty())
            line += QStringLiteral(", ") + rates.join(QStringLiteral(", "));
    }
    for (int flag = 1; flag > 0 && flag <= stream->disposition; flag <<= 1) {
        if (!(stream->disposition & flag))
            continue;
        if (const char *name = libav().av_disposition_to_string(flag))
            line += QStringLiteral(" (") + QString::fromUtf8(name).replace(QLatin1Char('_'), QLatin1Char(' '))
                    + QLatin1Char(')');
    }
    return line.left(MediaStreamTextMax);
}

// What every read of one probe answers to: the caller's idle and stop hooks and the time limit.
class ProbeGuard
{
public:
    ProbeGuard(const std::function<void()> &idle, const std::function<bool()> &stopRequested)
        : m_idle(idle), m_stopRequested(stopRequested)
    {
        m_sinceStart.start();
        m_sinceIdle.start();
    }

    // Keeps the caller's window alive; true once the caller wants the probe to end or its time is up.
    bool stopped()
    {
        if (m_idle && m_sinceIdle.elapsed() >= IdleIntervalMs) {
            m_idle();
            m_sinceIdle.restart();
        }
        if (!m_stopped)
            m_stopped = m_sinceStart.hasExpired(MediaProbeTimeLimitMs) || (m_stopRequested && m_stopRequested());
        return m_stopped;
    }

    static int interrupted(void *opaque) { return static_cast<ProbeGuard *>(opaque)->stopped() ? 1 : 0; }

private:
    std::function<void()> m_idle;
    std::function<bool()> m_stopRequested;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceIdle;
    bool m_stopped = false;
};

// What the library reads through: a descriptor opened without waiting, so that a named pipe
// without writer keeps the caller's idle function running and can be given up.
class Source
{
public:
    enum Kind { Probed, Nested };

    Source(ProbeGuard &guard, Kind kind) : m_guard(guard), m_kind(kind) {}
    ~Source()
    {
        if (m_io) {
            libav().av_freep(&m_io->buffer);
            libav().avio_context_free(&m_io);
        }
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Source(const Source &) = delete;
    Source &operator=(const Source &) = delete;

    // A file the probed one refers to must be a regular file: a device or a named pipe there
    // would be read without end.
    bool open(const char *path)
    {
        m_fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat status {};
        if (m_fd < 0 || ::fstat(m_fd, &status) != 0)
            return false;
        m_seekable = S_ISREG(status.st_mode);
        if (m_kind == Nested && !m_seekable)
            return false;
        auto *buffer = static_cast<unsigned char *>(libav().av_malloc(ReadBufferSize));
        if (!buffer)
            return false;
        m_io = libav().avio_alloc_context(buffer, ReadBufferSize, 0, this, &Source::read, nullptr,
                                  m_seekable ? &Source::seek : nullptr);
        if (!m_io) {
            libav().av_free(buffer);
            return false;
        }
        m_io->seekable = m_seekable ? AVIO_SEEKABLE_NORMAL : 0;
        return true;
    }

    AVIOContext *io() const { return m_io; }

    // The source behind a context made here; nullptr for a context the library made.
    static Source *behind(const AVIOContext *io)
    {
        return io->read_packet == &Source::read ? static_cast<Source *>(io->opaque) : nullptr;
    }
    bool isNested() const { return m_kind == Nested; }

private:
    static int read(void *opaque, uint8_t *buffer, int size)
    {
        auto *self = static_cast<Source *>(opaque);
        for (;;) {
            pollfd ready{self->m_fd, POLLIN, 0};
            const int polled = ::poll(&ready, 1, IdleIntervalMs);
            if (polled < 0 && errno != EINTR)
                return AVERROR(errno);
            if (polled > 0) {
                const ssize_t got = ::read(self->m_fd, buffer, size_t(size));
                if (got > 0)
                    return int(got);
                if (got == 0)
                    return AVERROR_EOF;
                if (errno != EAGAIN && errno != EINTR)
                    return AVERROR(errno);
            }
            if (self->m_guard.stopped())
                return AVERROR_EXIT;
        }
    }

    static int64_t seek(void *opaque, int64_t offset, int whence)
    {
        auto *self = static_cast<Source *>(opaque);
        if (whence == AVSEEK_SIZE) {
            struct stat status {};
            return ::fstat(self->m_fd, &status) == 0 ? int64_t(status.st_size) : AVERROR(errno);
        }
        const off_t at = ::lseek(self->m_fd, off_t(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : int64_t(at);
    }

    ProbeGuard &m_guard;
    const Kind m_kind;
    int m_fd = -1;
    bool m_seekable = false;
    AVIOContext *m_io = nullptr;
};

// The local path a nested address names: an absolute path, bare or after "file:". Playlists
// name their parts relative to the probed file, which the library resolves against its
// absolute path; every other address (a network one above all) names no local file.
const char *localPath(const char *url)
{
    const char *path = std::strncmp(url, "file:", 5) == 0 ? url + 5 : url;
    return path[0] == '/' ? path : nullptr;
}

// How the demuxers reach the files a probed file refers to (the parts of a playlist, say):
// only local regular files, read like the probed file itself, are opened.
int openNested(AVFormatContext *context, AVIOContext **io, const char *url, int flags, AVDictionary ** /*options*/)
{
    auto *guard = static_cast<ProbeGuard *>(context->opaque);
    const char *path = localPath(url);
    if (!guard || !path || (flags & AVIO_FLAG_WRITE))
        return AVERROR(EPERM);
    auto source = std::make_unique<Source>(*guard, Source::Nested);
    if (!source->open(path))
        return AVERROR(EPERM);
    *io = source.release()->io();
    return 0;
}

int closeNested(AVFormatContext * /*context*/, AVIOContext *io)
{
    Source *source = Source::behind(io);
    if (!source)
        return libav().avio_close(io);
    // The probed file's own source belongs to GetMediaInfo.
    if (source->isNested())
        delete source;
    return 0;
}

// The concatenation demuxer opens its parts with the library's own file protocol, past
// openNested: a named pipe among them blocks it beyond any stop request or time limit. A list
// of parts is no film; the probe leaves it unread.
bool opensPartsItself(const AVInputFormat *format)
{
    return std::strcmp(format->name, "concat") == 0;
}

FieldOrder fieldOrder(AVFieldOrder order)
{
    switch (order) {
    case AV_FIELD_PROGRESSIVE:
        return FieldOrder::Progressive;
    case AV_FIELD_TT:
    case AV_FIELD_BB:
    case AV_FIELD_TB:
    case AV_FIELD_BT:
        return FieldOrder::Interlaced;
    case AV_FIELD_UNKNOWN:
        break;
    }
    return FieldOrder::Unknown;
}

// A stream's own length in seconds; 0 when unknown. Matroska keeps no length per stream in its
// headers, only the DURATION tag its writers add.
double streamDuration(const AVStream *stream)
{
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && valid(stream->time_base))
        return double(stream->duration) * av_q2d(stream->time_base);
    if (const AVDictionaryEntry *tag = libav().av_dict_get(stream->metadata, "DURATION", nullptr, 0)) {
        int64_t microseconds = 0;
        if (libav().av_parse_time(&microseconds, tag->value, 1) == 0 && microseconds > 0)
            return double(microseconds) / AV_TIME_BASE;
    }
    return 0;
}

// The demuxers that read picture files: "png_pipe", "jpeg_pipe", ..., "image2" for a named
// picture file, and GIF, whose file is a still or an animation.
bool readsPictureFiles(const AVInputFormat *format)
{
    const char *name = format->name;
    const size_t length = std::strlen(name);
    return std::strcmp(name, "image2") == 0 || std::strcmp(name, "gif") == 0
        || (length > 5 && std::strcmp(name + length - 5, "_pipe") == 0);
}

// A picture demuxer also reads a run of pictures glued together (a stream of JPEGs, say): the
// input is a still when its picture stream holds a single packet.
bool holdsOnePicture(AVFormatContext *context, int stream)
{
    AVPacket *packet = libav().av_packet_alloc();
    if (!packet)
        return false;
    int pictures = 0;
    while (pictures < 2 && libav().av_read_frame(context, packet) >= 0) {
        if (packet->stream_index == stream)
            ++pictures;
        libav().av_packet_unref(packet);
    }
    libav().av_packet_free(&packet);
    return pictures == 1;
}

// The layouts a person knows by name (side or back surround alike); others are told by their count of channels.
QString channelLayoutName(const AVChannelLayout &layout)
{
    if (layout.order != AV_CHANNEL_ORDER_NATIVE && layout.order != AV_CHANNEL_ORDER_UNSPEC)
        return {};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        // The encoder takes an unnamed count as its usual layout.
        switch (layout.nb_channels) {
        case 1: return QStringLiteral("mono");
        case 2: return QStringLiteral("stereo");
        default: return {};
        }
    }
    static const struct
    {
        uint64_t mask;
        const char *name;
    } names[] = {
        {AV_CH_LAYOUT_MONO, "mono"},          {AV_CH_LAYOUT_STEREO, "stereo"},
        {AV_CH_LAYOUT_2POINT1, "2.1"},        {AV_CH_LAYOUT_SURROUND, "3.0"},
        {AV_CH_LAYOUT_QUAD, "quad"},          {AV_CH_LAYOUT_5POINT0, "5.0"},
        {AV_CH_LAYOUT_5POINT0_BACK, "5.0"},   {AV_CH_LAYOUT_5POINT1, "5.1"},
        {AV_CH_LAYOUT_5POINT1_BACK, "5.1"},   {AV_CH_LAYOUT_7POINT1, "7.1"},
    };
    for (const auto &known : names) {
        if (layout.u.mask == known.mask)
            return QString::fromLatin1(known.name);
    }
    return {};
}

// The chroma subsampling of a pixel format as people write it.
QString chromaText(const AVPixFmtDescriptor *format)
{
    if (format->flags & AV_PIX_FMT_FLAG_RGB)
        return QStringLiteral("RGB");
    if (format->nb_components < 3)
        return QStringLiteral("4:0:0");
    const int w = format->log2_chroma_w;
    const int h = format->log2_chroma_h;
    if (w == 0 && h == 0)
        return QStringLiteral("4:4:4");
    if (w == 1 && h == 0)
        return QStringLiteral("4:2:2");
    if (w == 1 && h == 1)
        return QStringLiteral("4:2:0");
    if (w == 2 && h == 0)
        return QStringLiteral("4:1:1");
    if (w == 2 && h == 2)
        return QStringLiteral("4:1:0");
    return {};
}

// The turn a stream's display matrix asks for, to the nearest quarter; 0 without one.
int rotationOf(const AVStream *stream)
{
#if LIBAVFORMAT_VERSION_MAJOR < 61
    const AVPacketSideData *sideData = stream->side_data;
    const int sideDataCount = stream->nb_side_data;
#else
    const AVPacketSideData *sideData = stream->codecpar->coded_side_data;
    const int sideDataCount = stream->codecpar->nb_coded_side_data;
#endif
    for (int i = 0; i < sideDataCount; ++i) {
        if (sideData[i].type != AV_PKT_DATA_DISPLAYMATRIX || sideData[i].size < int(9 * sizeof(int32_t)))
            continue;
        // As av_display_rotation_get reads it: 16.16 fixed-point entries, the angle of the first column.
        int32_t matrix[9];
        std::memcpy(matrix, sideData[i].data, sizeof matrix);
        const double a = matrix[0] / 65536.0;
        const double b = matrix[1] / 65536.0;
        const double c = matrix[3] / 65536.0;
        const double d = matrix[4] / 65536.0;
        const double scaleX = std::hypot(a, c);
        const double scaleY = std::hypot(b, d);
        if (scaleX == 0 || scaleY == 0)
            return 0;
        const double degrees = -std::atan2(b / scaleY, a / scaleX) * 180 / M_PI;
        const int quarter = int(std::lround(degrees / 90.0)) % 4;
        return (quarter + 4) % 4 * 90;
    }
    return 0;
}

TStreamDescription describeStream(const AVStream *stream)
{
    const AVCodecParameters *codec = stream->codecpar;
    TStreamDescription d;
    switch (codec->codec_type) {
    case AVMEDIA_TYPE_VIDEO: d.Kind = StreamKind::Video; break;
    case AVMEDIA_TYPE_AUDIO: d.Kind = StreamKind::Audio; break;
    case AVMEDIA_TYPE_SUBTITLE: d.Kind = StreamKind::Subtitle; break;
    default: break;
    }
    if (const AVCodecDescriptor *descriptor = libav().avcodec_descriptor_get(codec->codec_id)) {
        d.CodecName = QString::fromUtf8(descriptor->name);
        if (descriptor->long_name)
            d.CodecLongName = QString::fromUtf8(descriptor->long_name);
    }
    d.AttachedPicture = (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) != 0;
    d.BitRate = codec->bit_rate > 0 ? codec->bit_rate : 0;
    if (const AVDictionaryEntry *language = libav().av_dict_get(stream->metadata, "language", nullptr, 0)) {
        d.Language = QString::fromUtf8(language->value).trimmed();
        if (d.Language == QLatin1String("und"))
            d.Language.clear();
    }
    if (d.Kind == StreamKind::Video) {
        d.Width = qMax(0, codec->width);
        d.Height = qMax(0, codec->height);
        const AVRational sar = valid(stream->sample_aspect_ratio) ? stream->sample_aspect_ratio
                               : valid(codec->sample_aspect_ratio) ? codec->sample_aspect_ratio
                                                                   : AVRational{1, 1};
        const int64_t num = int64_t(d.Width) * sar.num;
        const int64_t den = int64_t(d.Height) * sar.den;
        const int64_t common = num > 0 && den > 0 ? std::gcd(num, den) : 0;
        if (common > 0 && num / common <= INT_MAX && den / common <= INT_MAX) {
            d.AspectNum = int(num / common);
            d.AspectDen = int(den / common);
        }
        d.Rotation = rotationOf(stream);
        d.Fps = valid(stream->avg_frame_rate) ? av_q2d(stream->avg_frame_rate)
                : valid(stream->r_frame_rate) ? av_q2d(stream->r_frame_rate)
                                              : 0;
        if (const AVPixFmtDescriptor *format = libav().av_pix_fmt_desc_get(AVPixelFormat(codec->format))) {
            d.BitDepth = format->comp[0].depth;
            d.Chroma = chromaText(format);
        }
    } else if (d.Kind == StreamKind::Audio) {
        d.Channels = qMax(0, codec->ch_layout.nb_channels);
        d.ChannelLayout = channelLayoutName(codec->ch_layout);
        d.SampleRate = qMax(0, codec->sample_rate);
    }
    return d;
}

struct InputCloser
{
    void operator()(AVFormatContext *context) const { libav().avformat_close_input(&context); }
};

void fillFromStreams(const AVFormatContext *context, TMediaInfo &info)
{
    info.DurationText = durationText(context->duration);
    if (context->duration != AV_NOPTS_VALUE && context->duration > 0)
        info.DurationExact = double(context->duration) / AV_TIME_BASE;
    double start = 0;
    if (context->start_time != AV_NOPTS_VALUE) {
        start = double(context->start_time) / AV_TIME_BASE;
        info.StartSec = roundedInt(start);
    }
    info.Duration = roundedInt(qMax(0.0, info.DurationExact - start));

    for (unsigned index = 0; index < context->nb_streams; ++index) {
        const AVStream *stream = context->streams[index];
        const QString line = streamLine(context, index);
        if (index < unsigned(MediaStreamsMax)) {
            info.Streams[index] = {true, line};
            info.StreamDescriptions << describeStream(stream);
        }
        switch (stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            // Cover art is one still picture: its codec and rate say nothing about the film.
            if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC) {
                ++info.AttachedPictures;
                break;
            }
            if (info.VideoStreams == 0) {
                info.PictureFields = fieldOrder(stream->codecpar->field_order);
                info.PictureDuration = streamDuration(stream);
                info.StillPicture = stream->nb_frames == 1;
            }
            ++info.VideoStreams;
            info.VideoCodec = splitTopLevel(line.section(QStringLiteral("Video: "), 1)).constFirst().trimmed().left(
                MediaShortTextMax);
            info.Fps = valid(stream->avg_frame_rate) ? av_q2d(stream->avg_frame_rate)
                       : valid(stream->r_frame_rate) ? av_q2d(stream->r_frame_rate)
                                                     : 0;
            break;
        case AVMEDIA_TYPE_AUDIO:
            ++info.AudioStreams;
            if (info.AudioTracks.size() < MediaStreamsMax) {
                info.AudioTracks << line;
                info.AudioDurations << streamDuration(stream);
            }
            break;
        default:
            break;
        }
    }
    info.StreamCount = int(qMin<unsigned>(context->nb_streams, INT_MAX));
    if (const AVDictionaryEntry *title = libav().av_dict_get(context->metadata, "title", nullptr, 0))
        info.Title = QString::fromUtf8(title->value);
    info.EstFrames = roundedInt(info.Duration * info.Fps);
}

} // namespace

MediaProbeNotice &MediaProbeNotice::instance()
{
    static MediaProbeNotice notice;
    return notice;
}

QString MediaProbeNotice::missingText(const QString &package)
{
    return QCoreApplication::translate("MediaProbe", "The media probe needs %1 (FFmpeg's libraries); install it to "
                                                     "read video details.")
        .arg(package);
}

TMediaInfo GetMediaInfo(const QString &file, const QString & /*ffmpegPath*/, const std::function<void()> &idle,
                        const std::function<bool()> &stopRequested)
{
    TMediaInfo info;
    info.FileName = file;
    info.FileSize = FileSizeOf(file);
    if (file.isEmpty() || !libraryLoaded())
        return info;

    ProbeGuard guard(idle, stopRequested);
    Source source(guard, Source::Probed);
    const QByteArray path = QFile::encodeName(QFileInfo(file).absoluteFilePath());
    if (!source.open(path.constData()))
        return info;
    // The name only hints at the format: the data comes through `source`, so a name such as
    // "concat:a|b" or "pipe:0" stays a file name.
    const AVInputFormat *format = nullptr;
    if (libav().av_probe_input_buffer2(source.io(), &format, path.constData(), nullptr, 0, 0) < 0
        || opensPartsItself(format))
        return info;
    AVFormatContext *opened = libav().avformat_alloc_context();
    if (!opened)
        return info;
    opened->pb = source.io();
    opened->opaque = &guard;
    opened->interrupt_callback = {&ProbeGuard::interrupted, &guard};
    opened->io_open = &openNested;
    opened->io_close2 = &closeNested;
    // Should a demuxer still open a file past openNested, it reaches local files at most, as the
    // encoder allows an input read from a file.
    AVDictionary *options = nullptr;
    libav().av_dict_set(&options, "protocol_whitelist", "file", 0);
    // On failure the context is freed.
    const int openResult = libav().avformat_open_input(&opened, path.constData(), format, &options);
    libav().av_dict_free(&options);
    if (openResult < 0)
        return info;
    const std::unique_ptr<AVFormatContext, InputCloser> context(opened);
    if (libav().avformat_find_stream_info(context.get(), nullptr) < 0 && guard.stopped())
        return info;
    fillFromStreams(context.get(), info);
    if (info.VideoStreams == 1 && !info.StillPicture && readsPictureFiles(context->iformat)) {
        const int picture = libav().av_find_best_stream(context.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        info.StillPicture = picture >= 0 && holdsOnePicture(context.get(), picture);
    }
    return info;
}
