/*
 * Sends one notification through DBusNotifier over a private bus and checks the arguments that
 * reach a fake service. The fake keeps the latest call under a mutex, and the test polls that
 * record before it looks at the single arguments.
 */
#include "platform/desktopnotifier.h"

#include "privatebus.h"

#include <QMutex>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Stands in for the desktop's notification service and records what it was asked to show.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QVariantList received() const
    {
        QMutexLocker lock(&m_mutex);
        return m_received;
    }

public Q_SLOTS:
    // The parameter types and their order form the D-Bus signature of the call, so they must stay
    // as the notification interface defines them.
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        QMutexLocker lock(&m_mutex);
        // The test reads this list by position: 3 is the summary, 4 the body, 6 the hints and 7
        // the timeout.
        m_received = {appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout};
        return 1;
    }

private:
    mutable QMutex m_mutex;
    QVariantList m_received;
};

} // namespace

class TestDesktopNotifier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in the set-up step skips the whole class, not just this step.
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("dbus-daemon is not installed (Debian package dbus)");
    }

    void notifiesOverTheBus()
    {
        PrivateBus bus;
        QVERIFY(!bus.address().isEmpty());
        auto *service = new FakeNotifications;
        QVERIFY(bus.offer(service, QStringLiteral("org.freedesktop.Notifications"),
                          QStringLiteral("/org/freedesktop/Notifications")));
        DBusNotifier notifier(bus.address());
        const QString summary = QStringLiteral("Summary: 2 done, 0 failed, 0 skipped, 0 aborted in 0:03");
        notifier.notify(QStringLiteral("Quorvex"), summary);
        // The call may still be on its way when notify returns, so the record is polled.
        QTRY_VERIFY(!service->received().isEmpty());
        const QVariantList got = service->received();
        QCOMPARE(got.at(0).toString(), QStringLiteral("Quorvex"));
        // Zero asks for a new notification, not the replacement of an earlier one.
        QCOMPARE(got.at(1).toUInt(), 0u);
        QCOMPARE(got.at(3).toString(), QStringLiteral("Quorvex"));
        QCOMPARE(got.at(4).toString(), summary);
        // The desktop-entry hint names the installed menu entry.
        const QString entry = got.at(6).toMap().value(QStringLiteral("desktop-entry")).toString();
        QCOMPARE(entry, QStringLiteral("quorvex"));
        QVERIFY(QFile::exists(QStringLiteral(QUORVEX_SOURCE_DIR "/resources/") + entry + QStringLiteral(".desktop")));
        // Minus one leaves the display time to the notification service.
        QCOMPARE(got.at(7).toInt(), -1);
    }
};

QTEST_GUILESS_MAIN(TestDesktopNotifier)
#include "tst_desktopnotifier.moc"
