#pragma once

#include <QString>

// A message in the desktop's notification area. Where the desktop shows none, nothing happens.
class DesktopNotifier
{
public:
    virtual ~DesktopNotifier() = default;
    virtual void notify(const QString &title, const QString &text) = 0;
};

// The freedesktop.org notification service (org.freedesktop.Notifications) on the session bus.
class DBusNotifier : public DesktopNotifier
{
public:
    // `busAddress`: the bus that the service is on; empty for the session bus. Tests pass a
    // private one.
    explicit DBusNotifier(const QString &busAddress = QString());
    ~DBusNotifier() override;
    DBusNotifier(const DBusNotifier &) = delete;
    DBusNotifier &operator=(const DBusNotifier &) = delete;

    void notify(const QString &title, const QString &text) override;

private:
    QString m_busAddress;
    QString m_connectionName;
};
