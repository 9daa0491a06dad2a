// PSPs found through udisks2 and ejected through it, with a fake udisks2 on a bus of the test's
// own: a removable FAT block device whose mount point holds a PSP folder is a PSP; a fixed disk or
// a stick without that folder is not.

#include "platform/udisks.h"

#include "fatstick.h"
#include "privatebus.h"

#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QMutex>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

const QString Root = QStringLiteral("/org/freedesktop/UDisks2");
const QString PspBlock = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdz1");
const QString PspDrive = QStringLiteral("/org/freedesktop/UDisks2/drives/Sony_PSP");
const QString DiskBlock = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sda1");
const QString DiskDrive = QStringLiteral("/org/freedesktop/UDisks2/drives/Fixed_Disk");
const QString CameraBlock = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdy1");
const QString CameraDrive = QStringLiteral("/org/freedesktop/UDisks2/drives/Camera");

// The calls the fakes received, in order: "METHOD OBJECT".
class CallLog
{
public:
    void add(const QString &call)
    {
        QMutexLocker locked(&m_mutex);
        m_calls << call;
    }
    QStringList calls() const
    {
        QMutexLocker locked(&m_mutex);
        return m_calls;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
};

class FakeObjectManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")

public:
    explicit FakeObjectManager(ManagedObjects objects) : m_objects(std::move(objects)) {}

public Q_SLOTS:
    ManagedObjects GetManagedObjects() { return m_objects; }

private:
    ManagedObjects m_objects;
};

class FakeFilesystem : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Filesystem")

public:
    FakeFilesystem(CallLog &log, QString path) : m_log(log), m_path(std::move(path)) {}

public Q_SLOTS:
    void Unmount(const QVariantMap &) { m_log.add(QStringLiteral("Unmount ") + m_path); }

private:
    CallLog &m_log;
    QString m_path;
};

class FakeDrive : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Drive")

public:
    FakeDrive(CallLog &log, QString path) : m_log(log), m_path(std::move(path)) {}

public Q_SLOTS:
    void Eject(const QVariantMap &) { m_log.add(QStringLiteral("Eject ") + m_path); }
    void PowerOff(const QVariantMap &) { m_log.add(QStringLiteral("PowerOff ") + m_path); }

private:
    CallLog &m_log;
    QString m_path;
};

// A block device with a FAT file system mounted at `mountPoint`, on `drive`.
Interfaces fatBlock(const QString &device, const QString &label, const QString &drive, const QString &mountPoint)
{
    return {
        {QStringLiteral("org.freedesktop.UDisks2.Block"),
         {{QStringLiteral("IdType"), QStringLiteral("vfat")},
          {QStringLiteral("IdLabel"), label},
          {QStringLiteral("Device"), QByteArray(device.toUtf8() + '\0')},
          {QStringLiteral("Drive"), QVariant::fromValue(QDBusObjectPath(drive))}}},
        {QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
         {{QStringLiteral("MountPoints"),
           QVariant::fromValue(QList<QByteArray>{QFile::encodeName(mountPoint) + '\0'})}}},
    };
}

Interfaces drive(bool removable)
{
    return {{QStringLiteral("org.freedesktop.UDisks2.Drive"),
             {{QStringLiteral("Removable"), removable},
              {QStringLiteral("MediaRemovable"), removable},
              {QStringLiteral("Ejectable"), removable},
              {QStringLiteral("CanPowerOff"), removable}}}};
}

} // namespace

class TestUDisks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void findsTheRemovableStickWithAPspFolder();
    void ejectUnmountsThenEjects();
    void withoutUDisks2();

private:
    QTemporaryDir m_folder;
    std::unique_ptr<FatStick> m_stick;
    std::unique_ptr<PrivateBus> m_bus;
    CallLog m_log;
};

void TestUDisks::initTestCase()
{
    qDBusRegisterMetaType<QVariantMap>();
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
    qDBusRegisterMetaType<QList<QByteArray>>();
    m_stick = std::make_unique<FatStick>(m_folder.path(), 8);
    if (m_stick->path().isEmpty())
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    m_bus = std::make_unique<PrivateBus>();
    if (m_bus->address().isEmpty())
        QSKIP("dbus-daemon (Debian package dbus) did not start");

    // A fixed disk's FAT partition with a PSP folder, and a removable stick without one.
    const QString disk = m_folder.filePath(QStringLiteral("efi"));
    const QString camera = m_folder.filePath(QStringLiteral("camera"));
    QVERIFY(QDir().mkpath(disk + QStringLiteral("/PSP")));
    QVERIFY(QDir().mkpath(camera + QStringLiteral("/DCIM")));
    ManagedObjects objects;
    objects.insert(QDBusObjectPath(PspBlock),
                   fatBlock(QStringLiteral("/dev/sdz1"), QStringLiteral("MEMSTICK"), PspDrive, m_stick->path()));
    objects.insert(QDBusObjectPath(PspDrive), drive(true));
    objects.insert(QDBusObjectPath(DiskBlock), fatBlock(QStringLiteral("/dev/sda1"), QString(), DiskDrive, disk));
    objects.insert(QDBusObjectPath(DiskDrive), drive(false));
    objects.insert(QDBusObjectPath(CameraBlock),
                   fatBlock(QStringLiteral("/dev/sdy1"), QStringLiteral("CAMERA"), CameraDrive, camera));
    objects.insert(QDBusObjectPath(CameraDrive), drive(true));
    const QString service = QStringLiteral("org.freedesktop.UDisks2");
    QVERIFY(m_bus->offer(new FakeObjectManager(objects), service, Root));
    QVERIFY(m_bus->offer(new FakeFilesystem(m_log, PspBlock), service, PspBlock));
    QVERIFY(m_bus->offer(new FakeDrive(m_log, PspDrive), service, PspDrive));
}

void TestUDisks::findsTheRemovableStickWithAPspFolder()
{
    const UDisksSticks udisks(m_bus->address());
    QVERIFY(udisks.available());
    const QList<PspStick> sticks = udisks.sticks();
    QCOMPARE(sticks.size(), 1);
    QCOMPARE(sticks.at(0).mountPoint, m_stick->path());
    QCOMPARE(sticks.at(0).udisksBlock, PspBlock);
    QCOMPARE(sticks.at(0).name, QStringLiteral("MEMSTICK"));
    QVERIFY(sticks.at(0).freeBytes > 0);

    // The mounted volumes agree, and udisks2's object is joined to the stick found there.
    const QList<PspStick> found = findPspSticks(udisks);
    const auto ours = std::find_if(found.cbegin(), found.cend(),
                                   [this](const PspStick &stick) { return stick.mountPoint == m_stick->path(); });
    QVERIFY(ours != found.cend());
    QCOMPARE(ours->udisksBlock, PspBlock);
    for (const PspStick &stick : found)
        QVERIFY2(!stick.mountPoint.startsWith(m_folder.path()) || stick.mountPoint == m_stick->path(),
                 qPrintable(stick.mountPoint));
}

void TestUDisks::ejectUnmountsThenEjects()
{
    UDisksSticks udisks(m_bus->address());
    PspStick stick;
    stick.mountPoint = m_stick->path();
    QString error;
    QVERIFY2(udisks.eject(stick, &error), qPrintable(error));
    QCOMPARE(m_log.calls(), QStringList({QStringLiteral("Unmount ") + PspBlock, QStringLiteral("Eject ") + PspDrive}));
}

void TestUDisks::withoutUDisks2()
{
    PrivateBus empty;
    if (empty.address().isEmpty())
        QSKIP("dbus-daemon (Debian package dbus) did not start");
    UDisksSticks udisks(empty.address());
    QVERIFY(!udisks.available());
    QVERIFY(udisks.sticks().isEmpty());
    PspStick stick;
    stick.mountPoint = m_stick->path();
    QString error;
    QVERIFY(!udisks.eject(stick, &error));
    QVERIFY2(error.contains(QStringLiteral("udisks2")) && error.contains(QStringLiteral("stays mounted")),
             qPrintable(error));
    QVERIFY(QDir(m_stick->path() + QStringLiteral("/PSP")).exists());
}

QTEST_GUILESS_MAIN(TestUDisks)
#include "tst_udisks.moc"
