#include "platform/logindinhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUuid>

namespace {

// logind answers at once; a busy one is not waited for: the batch runs anyway.
constexpr int CallTimeoutMs = 1000;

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
    m_answer = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(call, CallTimeoutMs));
    QObject::connect(m_answer.get(), &QDBusPendingCallWatcher::finished, m_answer.get(),
                     [this](QDBusPendingCallWatcher *answer) {
                         const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *answer;
                         if (reply.isValid())
                             m_lock = reply.value();
                         // Emitted by the watcher itself: it goes once the signal is done.
                         m_answer.release()->deleteLater();
                     });
}

void LogindSleepInhibitor::release()
{
    // An answer still to come is dropped with its watcher, and the lock in it closed unseen.
    m_answer.reset();
    // The descriptor is closed when the last copy of it goes.
    m_lock = QDBusUnixFileDescriptor();
}
