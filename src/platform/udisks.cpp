/*
 * Finds mounted PSP sticks through udisks2 on D-Bus and unmounts and ejects them. Both jobs start
 * from the reply to GetManagedObjects, a map of object paths to interfaces and their properties,
 * which is searched locally instead of asking for single properties. Listing waits for the reply
 * and blocks the caller. Ejecting is a chain of asynchronous calls (object list, unmount, then
 * eject or power-off), in which each step starts from the reply of the one before and the outcome
 * goes to a callback.
 */
#include "platform/udisks.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTimer>
#include <QUuid>

namespace {

using Interfaces = QMap<QString, QVariantMap>;
using ManagedObjects = QMap<QDBusObjectPath, Interfaces>;

const QString Service = QStringLiteral("org.freedesktop.UDisks2");
const QString BlockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString FilesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString DriveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");
// Limit for fetching the object list, in the blocking and in the asynchronous call.
constexpr int CallTimeoutMs = 10000;
// Unmounting flushes the stick, which takes its time.
constexpr int EjectTimeoutMs = 120000;

// Names the translation context itself, so that the free functions here and the class share one
// context.
QString tr(const char *text)
{
    return QCoreApplication::translate("UDisksSticks", text);
}

QString notAvailableText()
{
    return tr("udisks2 is not available, so the PSP stays mounted; unmount it before you unplug it.");
}

// QtDBus must know these container types before a reply is unpacked into them. The static
// initialiser runs once, however often this is called.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<QVariantMap>();
        qDBusRegisterMetaType<Interfaces>();
        qDBusRegisterMetaType<ManagedObjects>();
        qDBusRegisterMetaType<QList<QByteArray>>();
        return true;
    }();
    Q_UNUSED(registered)
}

// Containers inside a reply may still be packed as a QDBusArgument, while simple values arrive as
// they are; both are handled. A missing property gives an empty T, so callers need no check of
// their own.
template<typename T>
T demarshalled(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<T>(value.value<QDBusArgument>());
    return value.value<T>();
}

// udisks2 ends each mount point with a NUL.
QString pathFromBytes(QByteArray bytes)
{
    while (bytes.endsWith('\0'))
        bytes.chop(1);
    return QFile::decodeName(bytes);
}

// What the search for sticks needs to know of one mounted block device.
struct BlockFacts
{
    // The D-Bus object path, which the Unmount call is sent to; not a device file.
    QString object;
    QString mountPoint;
    // The volume label, or the device file when there is no label.
    QString name;
    bool fat = false;
    bool removable = false;
};

// Nothing at all means that the bus or udisks2 did not answer; an empty map means that it answered
// and has no objects. available() relies on the difference. Blocks for up to 10 seconds.
std::optional<ManagedObjects> managedObjects(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return std::nullopt;
    registerTypes();
    const QDBusMessage call = QDBusMessage::createMethodCall(Service, QStringLiteral("/org/freedesktop/UDisks2"),
                                                             QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                             QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return demarshalled<ManagedObjects>(reply.arguments().constFirst());
}

QList<BlockFacts> mountedBlocks(const ManagedObjects &objects)
{
    QList<BlockFacts> blocks;
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        const Interfaces &interfaces = object.value();
        // Only block devices with a file system have both interfaces; whole disks with partitions
        // and the drives themselves drop out here.
        if (!interfaces.contains(BlockInterface) || !interfaces.contains(FilesystemInterface))
            continue;
        const QVariantMap block = interfaces.value(BlockInterface);
        const QVariantMap filesystem = interfaces.value(FilesystemInterface);
        const QList<QByteArray> mounts
            = demarshalled<QList<QByteArray>>(filesystem.value(QStringLiteral("MountPoints")));
        if (mounts.isEmpty())
            continue;
        BlockFacts facts;
        facts.object = object.key().path();
        // A volume mounted in several places is known by its first mount point only.
        facts.mountPoint = pathFromBytes(mounts.constFirst());
        const QString type = block.value(QStringLiteral("IdType")).toString().toLower();
        facts.fat = type == QLatin1String("vfat") || type == QLatin1String("msdos");
        facts.name = block.value(QStringLiteral("IdLabel")).toString();
        if (facts.name.isEmpty())
            facts.name = pathFromBytes(demarshalled<QByteArray>(block.value(QStringLiteral("Device"))));
        // The block names its drive by object path. When that path is not in the map, value()
        // gives empty maps and the volume counts as not removable.
        const QString drive = demarshalled<QDBusObjectPath>(block.value(QStringLiteral("Drive"))).path();
        const QVariantMap driveProperties = objects.value(QDBusObjectPath(drive)).value(DriveInterface);
        facts.removable = driveProperties.value(QStringLiteral("Removable")).toBool()
            || driveProperties.value(QStringLiteral("MediaRemovable")).toBool()
            || driveProperties.value(QStringLiteral("Ejectable")).toBool();
        blocks << facts;
    }
    return blocks;
}

// Only these two spellings are looked for, and a plain file of that name does not count.
bool hasPspFolder(const QString &root)
{
    return QFileInfo(root + QStringLiteral("/PSP")).isDir() || QFileInfo(root + QStringLiteral("/psp")).isDir();
}

// udisks2's own words for a failed call ("Not authorized to perform operation"), else the error's name.
QString errorText(const QDBusError &error)
{
    return error.message().isEmpty() ? error.name() : error.message();
}

// Sends `call` without waiting; `then` gets the reply, an error's too, on this thread.
void callAsync(const QDBusConnection &bus, const QDBusMessage &call, int timeoutMs,
               std::function<void(const QDBusMessage &reply)> then)
{
    // The watcher has no parent and frees itself after the reply. Nothing here cancels the call,
    // so `then` must own whatever it uses; the callbacks in the eject chain therefore capture
    // copies. The thread needs a running event loop for the reply to arrive.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, timeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [then = std::move(then)](QDBusPendingCallWatcher *finished) {
                         // The deletion waits for the event loop, so `finished` can still be read
                         // on the next line.
                         finished->deleteLater();
                         then(finished->reply());
                     });
}

// The udisks2 methods called this way take a map of options as last argument. It is sent even when
// empty, since the call would otherwise not match the method's signature.
QDBusMessage withOptions(const QString &path, const QString &interface, const QString &method)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, path, interface, method);
    call << QVariantMap();
    return call;
}

// For a normal reply the error is default-made and isValid() is false.
QDBusError replyError(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ErrorMessage ? QDBusError(reply) : QDBusError();
}

// Ejects (or powers off) the drive of an unmounted stick.
void ejectDrive(const QDBusConnection &connection, const QString &drive, const QString &method,
                const PspEjector::Done &done)
{
    callAsync(connection, withOptions(drive, DriveInterface, method), EjectTimeoutMs,
              [done](const QDBusMessage &reply) {
                  // The unmount has already succeeded at this point, so a failed eject is reported
                  // as Unmounted with a text, not as Failed.
                  if (const QDBusError error = replyError(reply); error.isValid()) {
                      done(PspEjector::Result::Unmounted,
                           tr("The PSP is unmounted and can be unplugged, but udisks2 could not eject it: %1")
                               .arg(errorText(error)));
                      return;
                  }
                  done(PspEjector::Result::Ejected, QString());
              });
}

// Unmounts udisks2's `block`, then ejects its drive when the drive can do that.
void unmountThenEject(const QDBusConnection &connection, const ManagedObjects &objects, const QString &block,
                      const PspEjector::Done &done)
{
    // Drive and method are worked out before the call is sent, because `objects` is only a
    // reference and may be gone when the reply comes.
    const QVariantMap blockProperties = objects.value(QDBusObjectPath(block)).value(BlockInterface);
    const QString drive = demarshalled<QDBusObjectPath>(blockProperties.value(QStringLiteral("Drive"))).path();
    const QVariantMap driveProperties = objects.value(QDBusObjectPath(drive)).value(DriveInterface);
    QString method;
    // Eject goes before PowerOff when the drive offers both. With neither, `method` stays empty
    // and the unmount is the last step.
    if (driveProperties.value(QStringLiteral("Ejectable")).toBool())
        method = QStringLiteral("Eject");
    else if (driveProperties.value(QStringLiteral("CanPowerOff")).toBool())
        method = QStringLiteral("PowerOff");
    const QDBusMessage call = withOptions(block, FilesystemInterface, QStringLiteral("Unmount"));
    callAsync(connection, call, EjectTimeoutMs, [connection, drive, method, done](const QDBusMessage &reply) {
        // A volume that could not be unmounted, for instance because a file on it is open, is
        // never ejected.
        if (const QDBusError error = replyError(reply); error.isValid()) {
            done(PspEjector::Result::Failed,
                 tr("udisks2 could not unmount the PSP, so it stays mounted: %1").arg(errorText(error)));
            return;
        }
        if (method.isEmpty())
            done(PspEjector::Result::Unmounted, QString());
        else
            ejectDrive(connection, drive, method, done);
    });
}

} // namespace

// A private bus gets a connection name of its own for each object. Qt hands out connections by
// name, so a shared name would give a second object the first one's connection, whatever its
// address.
UDisksSticks::UDisksSticks(const QString &busAddress)
    : m_busAddress(busAddress)
{
    if (!busAddress.isEmpty())
        m_connectionName = QStringLiteral("quorvex-udisks-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

UDisksSticks::~UDisksSticks()
{
    // Only the private connection is closed; the system bus connection is shared by the whole
    // program.
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

// Repeated calls with the same name return the connection that is already open.
QDBusConnection UDisksSticks::bus() const
{
    if (m_busAddress.isEmpty())
        return QDBusConnection::systemBus();
    return QDBusConnection::connectToBus(m_busAddress, m_connectionName);
}

bool UDisksSticks::available() const
{
    return managedObjects(bus()).has_value();
}

// Blocks while udisks2 is asked. An empty list can mean no stick or no udisks2; available() tells
// them apart.
QList<PspStick> UDisksSticks::sticks() const
{
    QList<PspStick> sticks;
    const std::optional<ManagedObjects> objects = managedObjects(bus());
    if (!objects)
        return sticks;
    for (const BlockFacts &block : mountedBlocks(*objects)) {
        // The folder test comes last, so that only removable FAT volumes are touched on disk.
        if (!block.fat || !block.removable || !hasPspFolder(block.mountPoint))
            continue;
        PspStick stick;
        stick.mountPoint = block.mountPoint;
        stick.name = block.name;
        stick.udisksBlock = block.object;
        const QStorageInfo volume(block.mountPoint);
        stick.freeBytes = volume.bytesAvailable();
        stick.totalBytes = volume.bytesTotal();
        sticks << stick;
    }
    return sticks;
}

// `done` is called later from the event loop, not from inside this call, on the error path too:
// the zero timer sees to that. Callers can thus finish their own set-up first.
void UDisksSticks::eject(const PspStick &stick, Done done)
{
    const QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        QTimer::singleShot(0, [done] { done(Result::Failed, notAvailableText()); });
        return;
    }
    registerTypes();
    const QDBusMessage call = QDBusMessage::createMethodCall(Service, QStringLiteral("/org/freedesktop/UDisks2"),
                                                             QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                             QStringLiteral("GetManagedObjects"));
    // Captures copies and not `this`, as the reply arrives after eject() has returned.
    callAsync(connection, call, CallTimeoutMs, [connection, stick, done](const QDBusMessage &reply) {
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            done(Result::Failed, notAvailableText());
            return;
        }
        // The list is fetched even when the stick's block is known, since unmountThenEject reads
        // the drive's properties from it.
        const ManagedObjects objects = demarshalled<ManagedObjects>(reply.arguments().constFirst());
        QString block = stick.udisksBlock;
        if (block.isEmpty()) {
            // A stick found without udisks2 has no object path and is looked up by its exact mount
            // point.
            for (const BlockFacts &facts : mountedBlocks(objects)) {
                if (facts.mountPoint == stick.mountPoint)
                    block = facts.object;
            }
        }
        if (block.isEmpty()) {
            done(Result::Failed,
                 tr("udisks2 does not know the volume at %1, so it stays mounted.").arg(stick.mountPoint));
            return;
        }
        unmountThenEject(connection, objects, block, done);
    });
}

// A stick found both ways appears once: it keeps the details from mountedPspSticks() and gains
// only the object path. The mount point is the key, so both sources must spell it alike.
QList<PspStick> findPspSticks(const UDisksSticks &udisks)
{
    QList<PspStick> sticks = mountedPspSticks();
    for (const PspStick &known : udisks.sticks()) {
        bool merged = false;
        for (PspStick &stick : sticks) {
            if (stick.mountPoint == known.mountPoint) {
                stick.udisksBlock = known.udisksBlock;
                merged = true;
            }
        }
        if (!merged)
            sticks << known;
    }
    return sticks;
}
