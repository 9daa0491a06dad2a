#pragma once

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

// The programs the tests' memory sticks are made and mounted with.
namespace MountTools {

// The tools live in /sbin, which a test's PATH may lack.
inline QString program(const QString &name)
{
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// Runs `name` and says whether it ran and succeeded.
inline bool run(const QString &name, const QStringList &arguments)
{
    const QString path = program(name);
    if (path.isEmpty())
        return false;
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(path, arguments);
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Unmounts a user-space mount with the FUSE 3 tool or, where only FUSE 2 is installed, its
// predecessor; `lazy` detaches it even while it is busy or its driver is gone.
inline bool fuseUnmount(const QString &mount, bool lazy = false)
{
    QStringList arguments{QStringLiteral("-u")};
    if (lazy)
        arguments << QStringLiteral("-z");
    arguments << mount;
    for (const QString &tool : {QStringLiteral("fusermount3"), QStringLiteral("fusermount")}) {
        if (!program(tool).isEmpty())
            return run(tool, arguments);
    }
    return false;
}

} // namespace MountTools
