#pragma once

#include "platform/sleepinhibitor.h"

#include <QDBusUnixFileDescriptor>
#include <QString>

#include <memory>

class QDBusPendingCallWatcher;

// Asks systemd-logind for a "sleep:idle" inhibitor lock in "block" mode and holds the file
// descriptor it hands out; closing that descriptor ends the lock. The request never holds up the
// caller's thread: the lock is held from logind's answer on, which arrives through the event
// loop; an answer that takes longer than a second is given up. Without a system bus or logind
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
    // Whether a request still waits for logind's answer.
    bool asking() const { return m_answer != nullptr; }

private:
    QString m_busAddress;
    QString m_connectionName;
    std::unique_ptr<QDBusPendingCallWatcher> m_answer;
    QDBusUnixFileDescriptor m_lock;
};
