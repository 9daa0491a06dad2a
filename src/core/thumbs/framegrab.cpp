#include "thumbs/framegrab.h"

#include "thumbs/thumbnailstore.h"

#include "process/consolerunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace FrameGrab {

QStringList arguments(const QString &file, double seconds, const QString &pngPath)
{
    const QString side = QString::number(ThumbnailStore::PictureSize);
    // The encoder turns the picture as the file asks (autorotate) before the filters run.
    const QString filters = QStringLiteral("scale=trunc(iw*sar):ih,setsar=1,"
                                           "scale=min(%1\\,iw):min(%1\\,ih):force_original_aspect_ratio=decrease")
                                .arg(side);
    // "file:" keeps a name with a colon from being read as a protocol.
    return {QStringLiteral("-nostdin"),
            QStringLiteral("-hide_banner"),
            QStringLiteral("-v"),
            QStringLiteral("error"),
            QStringLiteral("-ss"),
            QString::number(seconds, 'f', 3),
            QStringLiteral("-i"),
            QStringLiteral("file:") + file,
            QStringLiteral("-map"),
            QStringLiteral("0:V:0"),
            QStringLiteral("-frames:v"),
            QStringLiteral("1"),
            QStringLiteral("-vf"),
            filters,
            QStringLiteral("-c:v"),
            QStringLiteral("png"),
            QStringLiteral("-f"),
            QStringLiteral("image2"),
            QStringLiteral("-y"),
            QStringLiteral("file:") + pngPath};
}

QByteArray grab(const QString &ffmpegPath, const QString &file, double seconds, QString *error,
                const std::function<bool()> &stopRequested)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quorvex-frame-XXXXXX"));
    if (!dir.isValid()) {
        *error = dir.errorString();
        return {};
    }
    const QString png = dir.filePath(QStringLiteral("frame.png"));
    QStringList output;
    quint32 code = 0;
    try {
        code = RunConsoleApp(ffmpegPath, arguments(file, seconds, png), &output, {}, {}, stopRequested);
    } catch (const ProcessStartError &e) {
        *error = QString::fromLocal8Bit(e.what());
        return {};
    }
    // The picture goes into a cache that other programs trust: only a whole one, from a run that
    // ended well, is kept (a stopped or killed run may leave a cut PNG behind).
    static const QByteArray pngEnd = QByteArray::fromHex("0000000049454e44ae426082");
    QFile result(png);
    if (code == 0 && !(stopRequested && stopRequested()) && result.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = result.readAll();
        if (bytes.endsWith(pngEnd))
            return bytes;
    }
    output.removeAll(QString());
    *error = output.isEmpty() ? QCoreApplication::translate("FrameGrab", "FFmpeg made no picture.") : output.last();
    return {};
}

} // namespace FrameGrab
