/*
 * Turns probed stream descriptions into text for people: a heading for each stream and a line of
 * facts joined by commas. readableStreams() counts and numbers the headings and gets each line
 * from readableStreamText(), which begins with the codec's name and adds parts that depend on the
 * stream's kind. Values that are zero or empty are left out, so a sparse probe gives a shorter
 * line instead of gaps. The words are looked up in the "StreamText" translation context, and
 * fractions follow the default locale.
 */
#include "ffmpeg/streamtext.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QStringList>

#include <cmath>

namespace {

// A number with at most two decimals, trailing zeros dropped: "25", "29.97", "44.1".
QString shortNumber(double value)
{
    // Rounding comes first, since 'g' counts significant digits and not decimals: 23.976 becomes
    // 23.98, and 25 stays "25" because 'g' drops trailing zeros.
    return QLocale().toString(std::round(value * 100) / 100, 'g', 15);
}

// The names people know codecs by; the library's long name serves for the rest.
QString codecName(const TStreamDescription &stream)
{
    // The keys are FFmpeg's short codec names and must match exactly, in lower case.
    static const QHash<QString, QString> known = {
        {QStringLiteral("h264"), QStringLiteral("H.264")},
        {QStringLiteral("hevc"), QStringLiteral("H.265")},
        {QStringLiteral("mpeg4"), QStringLiteral("MPEG-4 Part 2")},
        {QStringLiteral("mpeg2video"), QStringLiteral("MPEG-2")},
        {QStringLiteral("mpeg1video"), QStringLiteral("MPEG-1")},
        {QStringLiteral("vp8"), QStringLiteral("VP8")},
        {QStringLiteral("vp9"), QStringLiteral("VP9")},
        {QStringLiteral("av1"), QStringLiteral("AV1")},
        {QStringLiteral("mjpeg"), QStringLiteral("Motion JPEG")},
        {QStringLiteral("aac"), QStringLiteral("AAC")},
        {QStringLiteral("mp3"), QStringLiteral("MP3")},
        {QStringLiteral("mp2"), QStringLiteral("MP2")},
        {QStringLiteral("ac3"), QStringLiteral("AC-3")},
        {QStringLiteral("eac3"), QStringLiteral("E-AC-3")},
        {QStringLiteral("dts"), QStringLiteral("DTS")},
        {QStringLiteral("opus"), QStringLiteral("Opus")},
        {QStringLiteral("vorbis"), QStringLiteral("Vorbis")},
        {QStringLiteral("flac"), QStringLiteral("FLAC")},
        {QStringLiteral("subrip"), QStringLiteral("SubRip")},
        {QStringLiteral("ass"), QStringLiteral("ASS")},
        {QStringLiteral("ssa"), QStringLiteral("SSA")},
        {QStringLiteral("webvtt"), QStringLiteral("WebVTT")},
        {QStringLiteral("mov_text"), QStringLiteral("MP4 Timed Text")},
        {QStringLiteral("dvd_subtitle"), QStringLiteral("DVD")},
        {QStringLiteral("dvb_subtitle"), QStringLiteral("DVB")},
        {QStringLiteral("hdmv_pgs_subtitle"), QStringLiteral("Blu-ray PGS")},
    };
    if (const auto it = known.constFind(stream.CodecName); it != known.cend())
        return *it;
    // Raw sound has one codec name for each sample format, such as pcm_s16le and pcm_s24le; they
    // share one name here.
    if (stream.CodecName.startsWith(QLatin1String("pcm_")))
        return QStringLiteral("PCM");
    // A long name may list alternatives: of "A / B / C" only "A" is kept.
    if (!stream.CodecLongName.isEmpty())
        return stream.CodecLongName.section(QStringLiteral(" / "), 0, 0);
    return stream.CodecName.isEmpty() ? QCoreApplication::translate("StreamText", "unknown codec") : stream.CodecName;
}

// The layout counts for more than the number of channels: six channels with the layout "5.1" read
// "5.1", and without a layout "6 channels".
QString channelsText(const TStreamDescription &stream)
{
    // A single channel can only be mono, but two channels without a layout stay "2 channels", as
    // nothing says that they are a stereo pair.
    if (stream.ChannelLayout == QLatin1String("mono") || (stream.ChannelLayout.isEmpty() && stream.Channels == 1))
        return QCoreApplication::translate("StreamText", "mono");
    if (stream.ChannelLayout == QLatin1String("stereo"))
        return QCoreApplication::translate("StreamText", "stereo");
    if (!stream.ChannelLayout.isEmpty())
        return stream.ChannelLayout;
    // An empty text makes soundParts() leave the entry out.
    if (stream.Channels <= 0)
        return {};
    return QCoreApplication::translate("StreamText", "%n channels", nullptr, stream.Channels);
}

QStringList pictureParts(const TStreamDescription &stream)
{
    QStringList parts;
    // The aspect ratio is attached to the size, so without a size it is not shown either.
    if (stream.Width > 0 && stream.Height > 0) {
        QString size = QStringLiteral("%1x%2").arg(stream.Width).arg(stream.Height);
        if (stream.AspectNum > 0 && stream.AspectDen > 0)
            size += QStringLiteral(" (%1:%2)").arg(stream.AspectNum).arg(stream.AspectDen);
        parts << size;
    }
    // Cover art has no rate worth telling.
    if (stream.Fps > 0 && !stream.AttachedPicture)
        parts << frameRateText(stream.Fps);
    // Depth and chroma form a single entry, joined by a space and not by the comma that separates
    // the others. Either may stand alone.
    QStringList format;
    if (stream.BitDepth > 0)
        format << QCoreApplication::translate("StreamText", "%1-bit").arg(stream.BitDepth);
    if (!stream.Chroma.isEmpty())
        format << stream.Chroma;
    if (!format.isEmpty())
        parts << format.join(QLatin1Char(' '));
    return parts;
}

QStringList soundParts(const TStreamDescription &stream)
{
    QStringList parts;
    if (const QString channels = channelsText(stream); !channels.isEmpty())
        parts << channels;
    // Dividing by 1000.0 keeps the fraction: 44100 gives 44.1, where whole numbers would give 44.
    if (stream.SampleRate > 0)
        parts << QCoreApplication::translate("StreamText", "%1 kHz").arg(shortNumber(stream.SampleRate / 1000.0));
    return parts;
}

QString headingOf(StreamKind kind, bool attachedPicture)
{
    // Asked before the kind, because cover art is a video stream and would be headed "Video".
    if (attachedPicture)
        return QCoreApplication::translate("StreamText", "Cover picture");
    switch (kind) {
    case StreamKind::Video: return QCoreApplication::translate("StreamText", "Video");
    case StreamKind::Audio: return QCoreApplication::translate("StreamText", "Audio");
    case StreamKind::Subtitle: return QCoreApplication::translate("StreamText", "Subtitles");
    // Leaves the switch for the "Data" heading below. Without a default label, a compiler can
    // point out a kind that was added and not handled.
    case StreamKind::Other: break;
    }
    return QCoreApplication::translate("StreamText", "Data");
}

} // namespace

QString languageName(const QString &tag)
{
    // The languages met most often in films; QLocale knows the other names in English only.
    static const QHash<int, const char *> names = {
        {int(QLocale::English), QT_TRANSLATE_NOOP("StreamText", "English")},
        {int(QLocale::Polish), QT_TRANSLATE_NOOP("StreamText", "Polish")},
        {int(QLocale::German), QT_TRANSLATE_NOOP("StreamText", "German")},
        {int(QLocale::French), QT_TRANSLATE_NOOP("StreamText", "French")},
        {int(QLocale::Spanish), QT_TRANSLATE_NOOP("StreamText", "Spanish")},
        {int(QLocale::Italian), QT_TRANSLATE_NOOP("StreamText", "Italian")},
        {int(QLocale::Portuguese), QT_TRANSLATE_NOOP("StreamText", "Portuguese")},
        {int(QLocale::Russian), QT_TRANSLATE_NOOP("StreamText", "Russian")},
        {int(QLocale::Ukrainian), QT_TRANSLATE_NOOP("StreamText", "Ukrainian")},
        {int(QLocale::Czech), QT_TRANSLATE_NOOP("StreamText", "Czech")},
        {int(QLocale::Japanese), QT_TRANSLATE_NOOP("StreamText", "Japanese")},
        {int(QLocale::Chinese), QT_TRANSLATE_NOOP("StreamText", "Chinese")},
        {int(QLocale::Korean), QT_TRANSLATE_NOOP("StreamText", "Korean")},
    };
    // The tag is trimmed and put in lower case for the lookup only; an unknown one is returned
    // just as the file has it.
    const QLocale::Language language = QLocale::codeToLanguage(tag.trimmed().toLower());
    if (language == QLocale::AnyLanguage || language == QLocale::C)
        return tag;
    // The table holds the untranslated words and the translation happens at each call, so the
    // static table stays right when the language changes. A language not in it yields a null
    // pointer and falls through to QLocale's name.
    if (const char *name = names.value(int(language)))
        return QCoreApplication::translate("StreamText", name);
    return QLocale::languageToString(language);
}

QString readableStreamText(const TStreamDescription &stream)
{
    // The codec stands first for every kind. Subtitles and data get nothing more than a language
    // after it.
    QStringList parts{codecName(stream)};
    if (stream.Kind == StreamKind::Video)
        parts << pictureParts(stream);
    else if (stream.Kind == StreamKind::Audio)
        parts << soundParts(stream);
    // Shown for sound only, rounded to whole kbit/s: 127,999 bit/s reads 128.
    if (stream.BitRate > 0 && stream.Kind == StreamKind::Audio)
        parts << QCoreApplication::translate("StreamText", "%1 kbit/s").arg(std::llround(stream.BitRate / 1000.0));
    if (!stream.Language.isEmpty())
        parts << languageName(stream.Language);
    return parts.join(QStringLiteral(", "));
}

QList<ReadableStream> readableStreams(const TMediaInfo &info)
{
    // Gives each kind two neighbouring numbers, 2k for ordinary streams and 2k + 1 for cover art,
    // so covers are counted apart. A file with one film picture and one cover gets "Video" and
    // "Cover picture", both without a number.
    const auto key = [](const TStreamDescription &s) { return int(s.Kind) * 2 + (s.AttachedPicture ? 1 : 0); };
    // The totals need a pass of their own: the first of two sound tracks must already be headed
    // "Audio 1" before the second is reached.
    QHash<int, int> total;
    for (const TStreamDescription &stream : info.StreamDescriptions)
        ++total[key(stream)];
    QHash<int, int> seen;
    QList<ReadableStream> result;
    for (const TStreamDescription &stream : info.StreamDescriptions) {
        QString heading = headingOf(stream.Kind, stream.AttachedPicture);
        const int number = ++seen[key(stream)];
        if (total.value(key(stream)) > 1)
            heading = QStringLiteral("%1 %2").arg(heading).arg(number);
        result.append({heading, readableStreamText(stream)});
    }
    return result;
}

// Does not check for a missing rate; pictureParts() calls it only with a rate above 0.
QString frameRateText(double fps)
{
    return QCoreApplication::translate("StreamText", "%1 fps").arg(shortNumber(fps));
}
