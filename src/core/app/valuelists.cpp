/*
 * Builds the lists of choices for encoder settings and output options, afresh on each call.
 * Settings store positions in these lists, so moving an entry or inserting one before others
 * changes what a stored number selects. Translated entries are looked up at the time of the call,
 * the rest come back as written. Only the resolution list can depend on a file:
 * LoadResolutionList() puts two fixed entries first, then adds either the parsed lines or the
 * built-in sizes.
 */
#include "app/valuelists.h"

#include "util/strings.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace ValueLists {

namespace {

// Has to equal the context literal inside the QT_TRANSLATE_NOOP marks below; a lookup under
// another context finds nothing and hands back the English text.
const char *const Context = "ValueLists";

const char *const CustomText = QT_TRANSLATE_NOOP("ValueLists", "Custom");
const char *const FFmpegTrackText = QT_TRANSLATE_NOOP("ValueLists", "FFmpeg's choice");

const char *const OutputExistsTexts[] = {
    QT_TRANSLATE_NOOP("ValueLists", "Rename file"),
    QT_TRANSLATE_NOOP("ValueLists", "Overwrite it"),
    QT_TRANSLATE_NOOP("ValueLists", "Skip file"),
};

const char *const AfterConversionTexts[] = {
    QT_TRANSLATE_NOOP("ValueLists", "Do nothing"),
    QT_TRANSLATE_NOOP("ValueLists", "Close application"),
    QT_TRANSLATE_NOOP("ValueLists", "Power off the computer"),
    QT_TRANSLATE_NOOP("ValueLists", "Copy to the PSP"),
};

// N is deduced from the array, so a text added to a table reaches its list without a count to
// update.
template<std::size_t N>
QStringList translated(const char *const (&texts)[N])
{
    QStringList list;
    list.reserve(int(N));
    for (const char *text : texts)
        list << QCoreApplication::translate(Context, text);
    return list;
}

} // namespace

QStringList outputFormats()
{
    return {QStringLiteral("MP4 (MPEG-4 / AAC)"), QStringLiteral("MP4 (H.264 / AAC)"),
            QStringLiteral("MP3 - audio"),        QStringLiteral("AAC - audio"),
            QStringLiteral("M4A - audio"),        QStringLiteral("WMA - audio"),
            QStringLiteral("WAV - audio")};
}

QStringList videoBitrates()
{
    // Entry i is (i + 1) * 50, so position 9 gives 500, which DefaultVideoBitrateIndex relies on.
    QStringList list;
    for (int kbps = 50; kbps <= 1500; kbps += 50)
        list << QString::number(kbps);
    return list;
}

QStringList frameRates()
{
    // Not in numeric order: sorting would swap 24 and 23.976, and with them the meaning of
    // positions 2 and 3.
    return {QStringLiteral("12.5"), QStringLiteral("14.985"), QStringLiteral("24"),
            QStringLiteral("23.976"), QStringLiteral("25"), QStringLiteral("29.97"),
            QStringLiteral("30")};
}

QStringList audioBitrates()
{
    return {QStringLiteral("Auto"), QStringLiteral("16"),  QStringLiteral("24"),
            QStringLiteral("32"),   QStringLiteral("40"),  QStringLiteral("48"),
            QStringLiteral("56"),   QStringLiteral("64"),  QStringLiteral("80"),
            QStringLiteral("96"),   QStringLiteral("112"), QStringLiteral("128"),
            QStringLiteral("160"),  QStringLiteral("192"), QStringLiteral("224"),
            QStringLiteral("256"),  QStringLiteral("320")};
}

QStringList samplingRates()
{
    return {QStringLiteral("Auto"),  QStringLiteral("11025"), QStringLiteral("16000"),
            QStringLiteral("22050"), QStringLiteral("24000"), QStringLiteral("32000"),
            QStringLiteral("44100"), QStringLiteral("48000")};
}

QStringList sizeLimitUnits()
{
    return {QStringLiteral("KB"), QStringLiteral("MB")};
}

QStringList thumbFormats()
{
    return {QStringLiteral("JPG"), QStringLiteral("THM"), QStringLiteral("PNG"),
            QStringLiteral("BMP")};
}

QStringList builtInResolutions()
{
    // The number of entries has to match BuiltInResolutionCount. In the full list they sit two
    // places further on: 320 x 240 is position 2, 1920 x 1080 position 19.
    return {QStringLiteral("320 x 240 - QVGA"),   QStringLiteral("368 x 208 - QVGA"),
            QStringLiteral("480 x 272 - QVGA"),   QStringLiteral("720 x 480 - QVGA"),
            QStringLiteral("640 x 480 - VGA"),    QStringLiteral("128 x 96 - SQCIF"),
            QStringLiteral("176 x 144 - QCIF"),   QStringLiteral("352 x 288 - CIF"),
            QStringLiteral("704 x 576 - 4CIF"),   QStringLiteral("160 x 120 - QQVGA"),
            QStringLiteral("800 x 600 - SVGA"),   QStringLiteral("1024 x 768 - XGA"),
            QStringLiteral("1600 x 1200 - UXGA"), QStringLiteral("320 x 200 - CGA"),
            QStringLiteral("640 x 350 - EGA"),    QStringLiteral("852 x 480 - HD480"),
            QStringLiteral("1280 x 720 - HD720"), QStringLiteral("1920 x 1080 - HD1080")};
}

QString autoResolutionText()
{
    return QStringLiteral("Auto");
}

QString customResolutionText()
{
    return QCoreApplication::translate(Context, CustomText);
}

QStringList audioTracks()
{
    // With the translated entry at 0, a position equals the track number it names.
    QStringList list{QCoreApplication::translate(Context, FFmpegTrackText)};
    for (int track = 1; track <= AudioTrackMax; ++track)
        list << QString::number(track);
    return list;
}

QStringList outputExistsList()
{
    return translated(OutputExistsTexts);
}

QStringList afterConversionList()
{
    return translated(AfterConversionTexts);
}

QStringList LoadResolutionList(const QString &file)
{
    // These two come first, in this order, to sit at ResolutionAuto and ResolutionCustom.
    QStringList list{autoResolutionText(), customResolutionText()};

    QFile input(file);
    // A missing file is the normal case; an unreadable one (a folder, no permission) must not
    // leave the list half built, so both get the built-in entries.
    if (file.isEmpty() || !input.open(QIODevice::ReadOnly)) {
        list << builtInResolutions();
        return list;
    }

    // A file that opens but has no usable line adds nothing, not even the built-in entries.
    list << ParseResolutionList(input.readAll());
    return list;
}

QStringList ParseResolutionList(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Decoding drops a leading UTF-8 byte order mark, which would otherwise stick to the first
    // line and hide a "//" there.
    const QString text = decoder(bytes);
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList entries;
    for (const QString &line : text.split(lineBreak)) {
        // Trimming precedes both tests, so an indented "//" line is skipped too. The lines " 480 x
        // 272 ", "// old" and "" yield the single entry "480 x 272"; repeated entries are kept.
        const QString entry = Trim(line);
        if (entry.isEmpty() || entry.startsWith(QLatin1String("//")))
            continue;
        entries << entry;
    }
    return entries;
}

} // namespace ValueLists
