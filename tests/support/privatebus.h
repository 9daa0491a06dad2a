#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QThread>
#include <QUuid>

#include <memory>

// A bus of the test's own (dbus-daemon --session, Debian package dbus) with fake services on it.
// The fakes live in a thread of their own, so that a blocking call from the test's thread is
// answered.
class PrivateBus
{
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
        if (!m_daemon.waitForStarted(10000))
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) {
        }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        m_services.start();
    }
    ~PrivateBus()
    {
        m_services.quit();
        m_services.wait();
        if (!m_serviceConnection.isEmpty())
            QDBusConnection::disconnectFromBus(m_serviceConnection);
        m_daemon.kill();
        m_daemon.waitForFinished();
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    // Empty when the bus did not start.
    QString address() const { return m_address; }

    // Puts `fake` (no parent) on the bus as `service` at `path`, with its slots as methods.
    bool offer(QObject *fake, const QString &service, const QString &path)
    {
        if (m_serviceConnection.isEmpty())
            m_serviceConnection = QStringLiteral("fake-services-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_serviceConnection);
        fake->moveToThread(&m_services);
        QObject::connect(&m_services, &QThread::finished, fake, &QObject::deleteLater);
        return bus.isConnected() && bus.registerObject(path, fake, QDBusConnection::ExportAllSlots)
            && bus.registerService(service);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QThread m_services;
    QString m_serviceConnection;
};
