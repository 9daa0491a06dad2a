#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QString>
#include <QThread>

#include <unistd.h>

// A PSP's memory stick in USB mode: a FAT image (mkfs.vfat, Debian package dosfstools) with a PSP
// folder at its root, mounted for the lifetime of the object. The kernel mounts it where it has
// vfat and this runs as root; otherwise fusefat does, in user space, as a child of this process
// (so that pull() can take the stick away as an unplugged one goes). `path()` is empty when the
// machine can do neither. The label is never "PSP": fusefat shows the label as a file.
class FatStick
{
public:
    FatStick(const QString &folder, int megabytes, const QString &name = QStringLiteral("stick"))
    {
        m_image = folder + QLatin1Char('/') + name + QStringLiteral(".img");
        m_mount = folder + QLatin1Char('/') + name;
        QFile file(m_image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) * 1024 * 1024))
            return;
        file.close();
        QDir().mkpath(m_mount);
        if (!run(QStringLiteral("mkfs.vfat"), {QStringLiteral("-n"), QStringLiteral("MEMSTICK"), m_image}))
            return;
        m_kernel = ::getuid() == 0 && kernelHasVfat();
        if (mount())
            QDir(m_mount).mkdir(QStringLiteral("PSP"));
    }
    ~FatStick() { unmount(); }
    FatStick(const FatStick &) = delete;
    FatStick &operator=(const FatStick &) = delete;

    QString path() const { return m_mounted ? m_mount : QString(); }
    bool userSpace() const { return !m_kernel; }

    // The stick is gone as if unplugged: the file system's driver ends without flushing and every
    // further access fails. Only for a user-space mount; false otherwise.
    bool pull()
    {
        if (m_kernel || !m_mounted)
            return false;
        m_driver.kill();
        m_driver.waitForFinished();
        run(fusermount(), {QStringLiteral("-u"), QStringLiteral("-z"), m_mount});
        m_mounted = false;
        return true;
    }

    // Plugged in again after pull(), as it was left.
    bool remount() { return !m_mounted && mount(); }

    // Flushes everything to the image by unmounting and mounting again.
    bool cycle()
    {
        unmount();
        return mount();
    }

private:
    static bool kernelHasVfat()
    {
        QFile filesystems(QStringLiteral("/proc/filesystems"));
        return filesystems.open(QIODevice::ReadOnly) && filesystems.readAll().contains("\tvfat\n");
    }

    bool mount()
    {
        if (m_kernel) {
            m_mounted = run(QStringLiteral("mount"),
                            {QStringLiteral("-t"), QStringLiteral("vfat"), QStringLiteral("-o"),
                             QStringLiteral("loop,utf8"), m_image, m_mount});
            return m_mounted;
        }
        const QString fusefat = program(QStringLiteral("fusefat"));
        if (fusefat.isEmpty() || !QFile::exists(QStringLiteral("/dev/fuse")))
            return false;
        // fusefat reports every step it takes.
        m_driver.setStandardOutputFile(QProcess::nullDevice());
        m_driver.setStandardErrorFile(QProcess::nullDevice());
        m_driver.start(fusefat, {QStringLiteral("-f"), QStringLiteral("-o"), QStringLiteral("rw+"), m_image, m_mount});
        if (!m_driver.waitForStarted())
            return false;
        const QString root = QFileInfo(m_mount).canonicalFilePath();
        for (QDeadlineTimer deadline(10000); !deadline.hasExpired(); QThread::msleep(20)) {
            if (m_driver.state() != QProcess::Running)
                return false;
            QStorageInfo volume(root);
            volume.refresh();
            if (volume.rootPath() == root) {
                m_mounted = true;
                return true;
            }
        }
        return false;
    }

    void unmount()
    {
        if (m_mounted) {
            if (m_kernel)
                run(QStringLiteral("umount"), {m_mount});
            else
                run(fusermount(), {QStringLiteral("-u"), m_mount});
        }
        m_mounted = false;
        if (m_driver.state() != QProcess::NotRunning && !m_driver.waitForFinished(10000)) {
            m_driver.kill();
            m_driver.waitForFinished();
        }
    }

    // FUSE 3 names its helper fusermount3; FUSE 2, which fusefat pulls in, fusermount.
    static QString fusermount()
    {
        return program(QStringLiteral("fusermount3")).isEmpty() ? QStringLiteral("fusermount")
                                                                : QStringLiteral("fusermount3");
    }

    // The tools live in /sbin, which a test's PATH may lack.
    static QString program(const QString &name)
    {
        const QString found = QStandardPaths::findExecutable(name);
        if (!found.isEmpty())
            return found;
        return QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    }
    static bool run(const QString &name, const QStringList &arguments)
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

    QString m_image;
    QString m_mount;
    QProcess m_driver;
    bool m_kernel = false;
    bool m_mounted = false;
};
