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

} // namespace LavfiClips
