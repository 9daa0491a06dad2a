/*
 * Moves whole files between disk and byte arrays in one call, so tests can compare contents
 * directly.
 */
#include "testfiles.h"

#include <QFile>
#include <QTest>

QByteArray readFileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure QVERIFY returns from this helper alone; the caller runs on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray engineFixture(const QString &name)
{
    QFile file(QStringLiteral(QUORVEX_SOURCE_DIR "/tests/core/ffmpeg/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}
