// PSPs found through udisks2 and ejected through it, with a fake udisks2 on a bus of the test's
// own: a removable FAT block device whose mount point holds a PSP folder is a PSP; a fixed disk or
// a stick without that folder is not. An ejection does not wait for udisks2, and what udisks2
// refuses reaches the caller in its own words.

#include "platform/udisks.h"

#include "fatstick.h"
#include "privatebus.h"

#include <QDBusContext>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDir>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

// Each block path is tied to its drive path by the Drive property that fatBlock() fills in. The
// tests compare these same strings with the call log and with udisksBlock.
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
        // The fakes add calls while a test may be reading. They have to be served on a thread
        // other than the test's, because a held Unmount blocks its thread until the test lets it
        // go.
        QMutexLocker locked(&m_mutex);
        m_calls << call;
    }
    QStringList calls() const
    {
        // The list is returned by value, so the comparison works on a snapshot taken under the
        // lock.
        QMutexLocker locked(&m_mutex);
        return m_calls;
    }
    void clear()
    {
        QMutexLocker locked(&m_mutex);
        m_calls.clear();
    }

private:
    mutable QMutex m_mutex;
    QStringList m_calls;
};

// The errors the fakes answer with, by method; a method not named succeeds. A held Unmount
// answers once released.
class Answers
{
public:
    struct Error
    {
        QString name;
        QString message;
    };
    void set(const QString &method, const Error &error)
    {
        // The key is the bare method name, such as "Unmount", as the fakes pass it to answer(); a
        // second error for the same method replaces the first.
        QMutexLocker locked(&m_mutex);
        m_errors.insert(method, error);
    }
    std::optional<Error> error(const QString &method) const
    {
        // The error is copied out under the lock, so it stays valid if the table changes
        // afterwards.
        QMutexLocker locked(&m_mutex);
        const auto found = m_errors.constFind(method);
        return found == m_errors.cend() ? std::nullopt : std::optional<Error>(*found);
    }
    void reset()
    {
        // Leaves the counts of the two semaphores alone, so a test that holds an Unmount has to
        // pair each held permit with one release.
        QMutexLocker locked(&m_mutex);
        m_errors.clear();
        hold = false;
    }
    // Two-way handshake: the fake releases `held` when an Unmount has arrived, then waits on
    // `release` for the test. `hold` is atomic because the fake reads it without taking the mutex.
    QSemaphore held;
    QSemaphore release;
    std::atomic<bool> hold = false;

private:
    mutable QMutex m_mutex;
    QHash<QString, Error> m_errors;
};

// Answers the method being called as `answers` say.
void answer(QDBusContext &context, const Answers &answers, const QString &method)
{
    // With no error set nothing is sent here, and QtDBus answers with the slot's ordinary empty
    // reply. An error reply takes the place of that one.
    if (const std::optional<Answers::Error> error = answers.error(method))
        context.sendErrorReply(error->name, error->message);
}

// Serves a fixed snapshot: the mount points stay listed even after an Unmount, so the ejection
// tests can share one set of objects.
class FakeObjectManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.DBus.ObjectManager")

public:
    explicit FakeObjectManager(ManagedObjects objects) : m_objects(std::move(objects)) {}

public Q_SLOTS:
    // QtDBus exports the slot under its C++ name, hence the capital. The nested map can be sent
    // because initTestCase() registers its types.
    ManagedObjects GetManagedObjects() { return m_objects; }

private:
    ManagedObjects m_objects;
};

class FakeFilesystem : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Filesystem")

public:
    // The log and the answers are held by reference and shared with FakeDrive, so calls to the two
    // objects land in one ordered list.
    FakeFilesystem(CallLog &log, Answers &answers, QString path)
        : m_log(log), m_answers(answers), m_path(std::move(path))
    {
    }

public Q_SLOTS:
    void Unmount(const QVariantMap &)
    {
        // Logged before any waiting, so a held or refused call still shows up in the log.
        m_log.add(QStringLiteral("Unmount ") + m_path);
        if (m_answers.hold) {
            m_answers.held.release();
            m_answers.release.acquire();
        }
        answer(*this, m_answers, QStringLiteral("Unmount"));
    }

private:
    CallLog &m_log;
    Answers &m_answers;
    QString m_path;
};

class FakeDrive : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.UDisks2.Drive")

public:
    FakeDrive(CallLog &log, Answers &answers, QString path) : m_log(log), m_answers(answers), m_path(std::move(path)) {}

public Q_SLOTS:
    void Eject(const QVariantMap &)
    {
        m_log.add(QStringLiteral("Eject ") + m_path);
        answer(*this, m_answers, QStringLiteral("Eject"));
    }
    // Offered so that a call would be recorded: the tests compare the log exactly, and a PowerOff
    // in it would make them fail.
    void PowerOff(const QVariantMap &)
    {
        m_log.add(QStringLiteral("PowerOff ") + m_path);
        answer(*this, m_answers, QStringLiteral("PowerOff"));
    }

private:
    CallLog &m_log;
    Answers &m_answers;
    QString m_path;
};

// What an ejection ended with.
struct Ejection
{
    bool answered = false;
    PspEjector::Result result = PspEjector::Result::Failed;
    QString error;
};

// Ejects `stick` and waits for the answer.
Ejection ejected(UDisksSticks &udisks, const PspStick &stick)
{
    // The callback owns a share of the result, so an answer that arrives after the wait has been
    // given up writes to live memory and not to a finished stack frame.
    auto ejection = std::make_shared<Ejection>();
    udisks.eject(stick, [ejection](PspEjector::Result result, const QString &error) {
        *ejection = Ejection{true, result, error};
    });
    // Not answered within the bound: the caller sees `answered` false.
    if (!QTest::qWaitFor([&ejection] { return ejection->answered; }, 150000))
        return {};
    return *ejection;
}

// A block device with a FAT file system mounted at `mountPoint`, on `drive`.
Interfaces fatBlock(const QString &device, const QString &label, const QString &drive, const QString &mountPoint)
{
    // Types matter as much as values here. Device and mount points are byte arrays ending in a
    // NUL, as udisks2 sends them, so "/dev/sdz1" travels as 10 bytes; Drive is an object path and
    // not a plain string.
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
    // One flag sets the four properties together, so a fixed disk differs from a stick in each of
    // them.
    return {{QStringLiteral("org.freedesktop.UDisks2.Drive"),
             {{QStringLiteral("Removable"), removable},
              {QStringLiteral("MediaRemovable"), removable},
              {QStringLiteral("Ejectable"), removable},
              {QStringLiteral("CanPowerOff"), removable}}}};
}

} // namespace

// The stick, the bus and the fakes are set up once and shared, so the log and the answers carry
// over from one test to the next; the ejection tests clear both before they start.
class TestUDisks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void findsTheRemovableStickWithAPspFolder();
    void ejectUnmountsThenEjects();
    void ejectTellsWhatUDisks2Refused_data();
    void ejectTellsWhatUDisks2Refused();
    void ejectDoesNotWaitForUDisks2();
    void withoutUDisks2();

private:
    // Declared before the stick that is given its path, so it is destroyed after it.
    QTemporaryDir m_folder;
    std::unique_ptr<FatStick> m_stick;
    std::unique_ptr<PrivateBus> m_bus;
    CallLog m_log;
    Answers m_answers;
};

void TestUDisks::initTestCase()
{
    // QtDBus can neither send nor read these container types until they are registered, so this
    // comes before the first call on the bus. The list of byte arrays is for MountPoints.
    qDBusRegisterMetaType<QVariantMap>();
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
    qDBusRegisterMetaType<QList<QByteArray>>();
    m_stick = std::make_unique<FatStick>(m_folder.path(), 8);
    // An empty path means that no file system got mounted. A skip in initTestCase() skips the
    // whole class, so later tests can rely on the stick and the bus.
    if (m_stick->path().isEmpty())
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    m_bus = std::make_unique<PrivateBus>();
    if (m_bus->address().isEmpty())
        QSKIP("dbus-daemon (Debian package dbus) did not start");

    // A fixed disk's FAT partition with a PSP folder, and a removable stick without one.
    const QString disk = m_folder.filePath(QStringLiteral("efi"));
    const QString camera = m_folder.filePath(QStringLiteral("camera"));
    // Each decoy misses one condition: this one has the PSP folder but a fixed drive, the camera
    // has a removable drive but just a DCIM folder.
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
    // The fixed disk and the camera exist in this answer alone; callable objects are offered for
    // the stick's block and drive, the two an ejection needs.
    QVERIFY(m_bus->offer(new FakeObjectManager(objects), service, Root));
    QVERIFY(m_bus->offer(new FakeFilesystem(m_log, m_answers, PspBlock), service, PspBlock));
    QVERIFY(m_bus->offer(new FakeDrive(m_log, m_answers, PspDrive), service, PspDrive));
}

void TestUDisks::findsTheRemovableStickWithAPspFolder()
{
    const UDisksSticks udisks(m_bus->address());
    QVERIFY(udisks.available());
    const QList<PspStick> sticks = udisks.sticks();
    // Three FAT block devices are announced, so a count of one shows that both decoys were turned
    // down.
    QCOMPARE(sticks.size(), 1);
    QCOMPARE(sticks.at(0).mountPoint, m_stick->path());
    QCOMPARE(sticks.at(0).udisksBlock, PspBlock);
    QCOMPARE(sticks.at(0).name, QStringLiteral("MEMSTICK"));
    QVERIFY(sticks.at(0).freeBytes > 0);

    // The mounted volumes agree, and udisks2's object is joined to the stick found there.
    const QList<PspStick> found = findPspSticks(udisks);
    // Searched by mount point and not by position, since the machine running the test may have a
    // PSP of its own connected.
    const auto ours = std::find_if(found.cbegin(), found.cend(),
                                   [this](const PspStick &stick) { return stick.mountPoint == m_stick->path(); });
    QVERIFY(ours != found.cend());
    QCOMPARE(ours->udisksBlock, PspBlock);
    // Sticks mounted elsewhere are tolerated, but beneath the test's folder nothing besides the
    // fake stick may appear, which rules out the efi and camera folders.
    for (const PspStick &stick : found)
        QVERIFY2(!stick.mountPoint.startsWith(m_folder.path()) || stick.mountPoint == m_stick->path(),
                 qPrintable(stick.mountPoint));
}

void TestUDisks::ejectUnmountsThenEjects()
{
    m_log.clear();
    m_answers.reset();
    UDisksSticks udisks(m_bus->address());
    PspStick stick;
    // Just the mount point is filled in, so eject() has to find the block device and its drive by
    // itself; the log below shows that it reached the right ones.
    stick.mountPoint = m_stick->path();
    const Ejection ejection = ejected(udisks, stick);
    QVERIFY(ejection.answered);
    QVERIFY2(ejection.result == PspEjector::Result::Ejected, qPrintable(ejection.error));
    QCOMPARE(ejection.error, QString());
    QCOMPARE(m_log.calls(), QStringList({QStringLiteral("Unmount ") + PspBlock, QStringLiteral("Eject ") + PspDrive}));
}

void TestUDisks::ejectTellsWhatUDisks2Refused_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("errorName");
    QTest::addColumn<QString>("message");
    // Tells whether the Unmount went through before the refusal, which decides the expected
    // result, wording and calls.
    QTest::addColumn<bool>("unmounted");
    const QString notAuthorized = QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorized");
    const QString busy = QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy");
    QTest::newRow("unmount not authorized")
        << QStringLiteral("Unmount") << notAuthorized << QStringLiteral("Not authorized to perform operation") << false;
    QTest::newRow("unmount busy") << QStringLiteral("Unmount") << busy
                                  << QStringLiteral("Error unmounting /dev/sdz1: target is busy") << false;
    QTest::newRow("eject not authorized")
        << QStringLiteral("Eject") << notAuthorized << QStringLiteral("Not authorized to perform operation") << true;
    QTest::newRow("eject busy") << QStringLiteral("Eject") << busy << QStringLiteral("Device is busy") << true;
}

void TestUDisks::ejectTellsWhatUDisks2Refused()
{
    QFETCH(QString, method);
    QFETCH(QString, errorName);
    QFETCH(QString, message);
    QFETCH(bool, unmounted);
    m_log.clear();
    m_answers.reset();
    // One method is refused per row and the other succeeds.
    m_answers.set(method, {errorName, message});
    UDisksSticks udisks(m_bus->address());
    PspStick stick;
    stick.mountPoint = m_stick->path();

    const Ejection ejection = ejected(udisks, stick);

    QVERIFY(ejection.answered);
    // The message may be wrapped in further text, so it is searched for and not compared whole.
    QVERIFY2(ejection.error.contains(message), qPrintable(ejection.error));
    // Unmount is expected in every row, Eject only once Unmount has succeeded. For "unmount busy"
    // the log holds one call and the result is Failed; for "eject busy" it holds two and the
    // result is Unmounted.
    QStringList calls{QStringLiteral("Unmount ") + PspBlock};
    if (unmounted) {
        calls << QStringLiteral("Eject ") + PspDrive;
        QVERIFY(ejection.result == PspEjector::Result::Unmounted);
        QVERIFY2(ejection.error.contains(QStringLiteral("can be unplugged")), qPrintable(ejection.error));
    } else {
        QVERIFY(ejection.result == PspEjector::Result::Failed);
        QVERIFY2(ejection.error.contains(QStringLiteral("stays mounted")), qPrintable(ejection.error));
    }
    QCOMPARE(m_log.calls(), calls);
}

void TestUDisks::ejectDoesNotWaitForUDisks2()
{
    m_log.clear();
    m_answers.reset();
    // Has to be set before eject(), or the Unmount could be answered without waiting.
    m_answers.hold = true;
    UDisksSticks udisks(m_bus->address());
    PspStick stick;
    stick.mountPoint = m_stick->path();
    bool answered = false;
    PspEjector::Result result = PspEjector::Result::Failed;

    udisks.eject(stick, [&](PspEjector::Result ended, const QString &) {
        answered = true;
        result = ended;
    });
    // udisks2 is still unmounting after eject() returned; the answer comes once it has.
    const bool unmounting = QTest::qWaitFor([this] { return m_answers.held.tryAcquire(); }, 60000);
    m_answers.hold = false;
    // Sampled before the release, since from then on an answer is legitimate. The checks come
    // after the release because a failing QVERIFY returns at once and would leave the fake
    // blocked.
    const bool early = answered;
    m_answers.release.release();
    QVERIFY(unmounting);
    QVERIFY(!early);
    QTRY_VERIFY_WITH_TIMEOUT(answered, 150000);
    QVERIFY(result == PspEjector::Result::Ejected);
}

void TestUDisks::withoutUDisks2()
{
    // A bus of its own on which nobody offers the udisks2 service, unlike m_bus.
    PrivateBus empty;
    if (empty.address().isEmpty())
        QSKIP("dbus-daemon (Debian package dbus) did not start");
    UDisksSticks udisks(empty.address());
    QVERIFY(!udisks.available());
    QVERIFY(udisks.sticks().isEmpty());
    PspStick stick;
    stick.mountPoint = m_stick->path();
    // Even without the service the callback must be called, with a reason the user can read, and
    // not leave the caller waiting.
    const Ejection ejection = ejected(udisks, stick);
    QVERIFY(ejection.answered);
    QVERIFY(ejection.result == PspEjector::Result::Failed);
    QVERIFY2(ejection.error.contains(QStringLiteral("udisks2"))
                 && ejection.error.contains(QStringLiteral("stays mounted")),
             qPrintable(ejection.error));
    // The PSP folder can still be reached, so the failed ejection really left the stick mounted,
    // as its message says.
    QVERIFY(QDir(m_stick->path() + QStringLiteral("/PSP")).exists());
}

// No display is needed, but the core application it creates is: the waits above run on its event
// loop.
QTEST_GUILESS_MAIN(TestUDisks)
#include "tst_udisks.moc"
