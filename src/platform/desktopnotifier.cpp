#include "platform/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QUuid>
#include <QVariantMap>

DBusNotifier::DBusNotifier(const QString &busAddress)
    : m_busAddress(busAddress)
{
}

DBusNotifier::~DBusNotifier()
{
    if (!m_connectionName.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

void DBusNotifier::notify(const QString &title, const QString &text)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!m_busAddress.isEmpty()) {
        if (m_connectionName.isEmpty())
            m_connectionName = QStringLiteral("quorvex-notify-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        bus = QDBusConnection::connectToBus(m_busAddress, m_connectionName);
    }
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the
    // server's default). The desktop-entry hint names our menu entry (quorvex.desktop), by which
    // the desktop files the message under the program and applies the user's choices for it.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("quorvex")}};
    call << QStringLiteral("Quorvex") << 0u << QStringLiteral("quorvex") << title << text << QStringList() << hints
         << -1;
    // Nobody waits for the answer; without a service the call just fails.
    bus.send(call);
}
