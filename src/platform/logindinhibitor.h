#pragma once

#include "platform/sleepinhibitor.h"

#include <QDBusUnixFileDescriptor>
#include <QString>

// Asks systemd-logind for a "sleep:idle" inhibitor lock in "block" mode and holds the file
// descriptor it hands out; closing that descriptor ends the lock. Without a system bus or logind
// nothing is held, silently.
class LogindSleepInhibitor : public SleepInhibitor
{
public:
    // `busAddress`: the bus that logind is on; empty for the system bus. Tests pass a private one.
    explicit LogindSleepInhibitor(const QString &busAddress = QString());
    ~LogindSleepInhibitor() override;
    LogindSleepInhibitor(const LogindSleepInhibitor &) = delete;
    LogindSleepInhibitor &operator=(const LogindSleepInhibitor &) = delete;

    void acquire(const QString &why) override;
    void release() override;

    bool holding() const { return m_lock.isValid(); }

private:
    QString m_busAddress;
    QString m_connectionName;
    QDBusUnixFileDescriptor m_lock;
};
