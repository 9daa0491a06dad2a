#pragma once

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// Small generated media files for tests that run the real encoder.
namespace LavfiClips {

// An AVI of `seconds` seconds: a 160x120 test picture at 25 frames/s (mpeg4) and, unless
// `silent`, a sine tone (PCM). Returns whether the encoder made it.
inline bool make(const QString &path, int seconds = 1, bool silent = false)
{
    const QString duration = QString::number(seconds);
    QStringList args = {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                        QStringLiteral("lavfi"), QStringLiteral("-i"),
                        QStringLiteral("testsrc=size=160x120:rate=25:duration=") + duration};
    if (!silent)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=duration=") + duration << QStringLiteral("-c:a") << QStringLiteral("pcm_s16le");
    args << QStringLiteral("-c:v") << QStringLiteral("mpeg4") << path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0 && QFile::exists(path);
}

// ffprobe's answer for one entry of the first stream of the selected kind ("v" or "a"), e.g.
// probe(file, "v", "codec_name"); empty when there is none.
inline QString probe(const QString &path, const QString &stream, const QString &entry)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
                  {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"), stream + QStringLiteral(":0"),
                   QStringLiteral("-show_entries"), QStringLiteral("stream=") + entry, QStringLiteral("-of"),
                   QStringLiteral("default=nw=1:nk=1"), path});
    ffprobe.waitForFinished(60000);
    return QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed();
}

// The first bytes of a file.
inline QByteArray head(const QString &path, int bytes)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// The title the PSP lists: the title entry (type 1, UTF-16) of the file's "USMT" box, which
// ffprobe does not read.
inline QString pspTitle(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    auto number = [&bytes](qsizetype at, int size) {
        quint32 value = 0;
        for (int i = 0; i < size; ++i)
            value = value << 8 | quint8(bytes.at(at + i));
        return value;
    };
    for (qsizetype at = bytes.indexOf("USMT"); at >= 0; at = bytes.indexOf("USMT", at + 1)) {
        const qsizetype table = at + 16; // past the box's 16-byte identifier
        if (bytes.mid(table + 4, 4) != "MTDT")
            continue;
        const quint32 entries = number(table + 8, 2);
        qsizetype entry = table + 10;
        for (quint32 i = 0; i < entries && entry + 10 <= bytes.size(); ++i) {
            const quint32 size = number(entry, 2);
            if (size < 10 || entry + size > bytes.size())
                break;
            if (number(entry + 2, 4) == 1) {
                const QByteArray text = bytes.mid(entry + 10, size - 10);
                QString title;
                for (qsizetype c = 0; c + 1 < text.size(); c += 2)
                    title += QChar(ushort(quint8(text.at(c)) << 8 | quint8(text.at(c + 1))));
                while (title.endsWith(QChar(0)))
                    title.chop(1);
                return title;
            }
            entry += size;
        }
    }
    return {};
}

} // namespace LavfiClips
