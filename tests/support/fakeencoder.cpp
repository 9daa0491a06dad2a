/*
 * Writes a shell script that plays the encoder, reads back the process id its child leaves in a
 * file, and looks in /proc to see whether that process still runs.
 */
#include "fakeencoder.h"

#include "testfiles.h"

#include <QFile>

QString writeFakeEncoder(const QString &path, const QString &body)
{
    QString script = QStringLiteral("#!/bin/sh\n") + body;
    script.replace(QStringLiteral("@CHILD@"), QLatin1Char('\'') + QStringLiteral(QUORVEX_TEST_CHILD_PATH) + QLatin1Char('\''));
    writeFileBytes(path, script.toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

qint64 readPidFile(const QString &file)
{
    return readFileBytes(file).trimmed().toLongLong();
}

bool processRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The command name may itself hold ')', so the search runs from the end: "7 (a) b) S 1" gives
    // 'S'.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z' && text.at(close + 2) != 'X';
}
