#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// One run of quorvex-cli: its exit status (-1 when it did not end normally in time) and what it
// wrote to each stream.
struct CliRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// `folder`: the current folder it runs in; empty: this program's.
inline CliRun runCli(const QStringList &args, int timeoutMs = 120000, const QString &folder = QString())
{
    QProcess cli;
    cli.setWorkingDirectory(folder);
    cli.start(QStringLiteral(QUORVEX_CLI_PATH), args);
    const bool ended = cli.waitForFinished(timeoutMs);
    return {ended && cli.exitStatus() == QProcess::NormalExit ? cli.exitCode() : -1,
            QString::fromUtf8(cli.readAllStandardOutput()), QString::fromUtf8(cli.readAllStandardError())};
}
