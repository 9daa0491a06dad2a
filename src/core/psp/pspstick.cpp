/*
 * Picks out the mounted volumes that can serve as a PSP's storage and describes them for the user.
 * One path filters the system's volume list and silently drops what does not fit; the other checks
 * a single mount point and gives the reason for the first test it fails. Both ask for a writable
 * FAT volume with a PSP folder, and both build the result through stickOf(), which leaves
 * udisksBlock empty.
 */
#include "psp/pspstick.h"

#include "util/filesystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cmath>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PspStick", text);
}

// vfat and msdos from the kernel, fuse.fusefat and the like from user space; exFAT is not what
// the PSP reads.
bool isFat(const QByteArray &type)
{
    // "exfat" contains "fat" too, hence the second test: "vfat" passes, "exfat" does not.
    const QByteArray lower = type.toLower();
    return lower.contains("fat") && !lower.contains("exfat");
}

// Hidden and system folders are listed as well, because a folder's FAT attributes do not matter
// here. A root that cannot be listed counts as having no PSP folder.
bool hasPspFolder(const QString &root)
{
    // FAT ignores case; a FUSE driver may not.
    for (const QString &name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (name.compare(QLatin1String("PSP"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

PspStick stickOf(const QStorageInfo &volume)
{
    PspStick stick;
    stick.mountPoint = volume.rootPath();
    stick.name = volume.name().isEmpty() ? QString::fromLocal8Bit(volume.device()) : volume.name();
    stick.freeBytes = volume.bytesAvailable();
    stick.totalBytes = volume.bytesTotal();
    return stick;
}

} // namespace

QString PspStick::description() const
{
    // Rounded down, so the text does not promise more room than there is: 1.9 MB free shows as 1.
    return tr("%1 (%2), %3 MB free")
        .arg(name, mountPoint, QString::number(std::floor(double(freeBytes) / (1024 * 1024)), 'f', 0));
}

QList<PspStick> mountedPspSticks()
{
    QList<PspStick> sticks;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !volume.isReadOnly() && isFat(volume.fileSystemType())
            && hasPspFolder(volume.rootPath()))
            sticks << stickOf(volume);
    }
    return sticks;
}

std::optional<PspStick> pspStickAt(const QString &mountPoint, QString *why)
{
    const auto refuse = [why](const QString &text) -> std::optional<PspStick> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    // Resolves links, so a link to the mount point is accepted and the comparison with rootPath()
    // below holds. The result is empty for a path that does not exist.
    const QString folder = QFileInfo(mountPoint).canonicalFilePath();
    if (folder.isEmpty() || !DirExists(folder))
        return refuse(tr("%1 is not a folder.").arg(mountPoint));
    const QStorageInfo volume(folder);
    // QStorageInfo answers for whatever volume holds the folder, so a subfolder has to be told
    // apart from the root: for /media/x/PSP it reports /media/x, which differs.
    if (!volume.isValid() || volume.rootPath() != folder)
        return refuse(tr("%1 is not where a volume is mounted.").arg(mountPoint));
    if (!isFat(volume.fileSystemType()))
        return refuse(tr("%1 is not a FAT volume.").arg(mountPoint));
    if (volume.isReadOnly())
        return refuse(tr("%1 is mounted read-only.").arg(mountPoint));
    if (!hasPspFolder(folder))
        return refuse(tr("%1 has no PSP folder at its root.").arg(mountPoint));
    return stickOf(volume);
}
