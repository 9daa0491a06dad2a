#include "platform/logindinhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusReply>
#include <QUuid>

namespace {

// logind answers at once; a bus that hangs must not hold up the batch for long.
constexpr int CallTimeoutMs = 3000;

} // namespace

LogindSleepInhibitor::LogindSleepInhibitor(const QString &busAddress)
    : m_busAddress(busAddress)
{
}

LogindSleepInhibitor::~LogindSleepInhibitor()
{
    release();
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

void LogindSleepInhibitor::acquire(const QString &why)
{
    release();
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!m_busAddress.isEmpty()) {
        if (m_connectionName.isEmpty())
            m_connectionName = QStringLiteral("quorvex-inhibit-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        bus = QDBusConnection::connectToBus(m_busAddress, m_connectionName);
    }
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
                                                       QStringLiteral("/org/freedesktop/login1"),
                                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                                       QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep:idle") << QStringLiteral("Quorvex") << why << QStringLiteral("block");
    const QDBusReply<QDBusUnixFileDescriptor> reply = bus.call(call, QDBus::Block, CallTimeoutMs);
    if (reply.isValid())
        m_lock = reply.value();
}

void LogindSleepInhibitor::release()
{
    // The descriptor is closed when the last copy of it goes.
    m_lock = QDBusUnixFileDescriptor();
}
