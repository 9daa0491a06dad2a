#include "platform/logindinhibitor.h"

#include "engine/batchdriver.h"
#include "model/filelistmodel.h"
#include "privatebus.h"

#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Stands in for systemd-logind's manager: hands out the write end of a pipe as the lock and keeps
// the read end, which sees the end of the pipe once every copy of the lock is closed.
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    ~FakeLogind() override
    {
        if (m_readEnd >= 0)
            ::close(m_readEnd);
    }

    QStringList arguments() const
    {
        QMutexLocker lock(&m_mutex);
        return m_arguments;
    }
    // Whether the lock handed out has been closed everywhere.
    bool lockReleased() const
    {
        QMutexLocker lock(&m_mutex);
        pollfd end{m_readEnd, POLLIN, 0};
        return m_readEnd >= 0 && ::poll(&end, 1, 0) == 1 && (end.revents & POLLHUP);
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        QMutexLocker lock(&m_mutex);
        m_arguments = {what, who, why, mode};
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        m_readEnd = ends[0];
        // The reply carries its own copy.
        const QDBusUnixFileDescriptor handed(ends[1]);
        ::close(ends[1]);
        return handed;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_arguments;
    int m_readEnd = -1;
};

} // namespace

class TestLogindInhibitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void heldForTheBatch();
    void withoutLogindCarriesOn_data();
    void withoutLogindCarriesOn();
};

void TestLogindInhibitor::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        QSKIP("dbus-daemon is not installed (Debian package dbus)");
}

void TestLogindInhibitor::heldForTheBatch()
{
    PrivateBus bus;
    QVERIFY(!bus.address().isEmpty());
    auto *logind = new FakeLogind;
    QVERIFY(bus.offer(logind, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1")));

    LogindSleepInhibitor inhibitor(bus.address());
    SleepWhileConvertingGuard guard(inhibitor);
    FileListModel rows;
    guard.batchStarted(BatchJob(), rows);
    QCOMPARE(logind->arguments(),
             (QStringList{"sleep:idle", "Quorvex", "Quorvex is converting videos", "block"}));
    QVERIFY(inhibitor.holding());
    QVERIFY(!logind->lockReleased());

    guard.rowFinished(0, RowResult::Converted, QString(), QString());
    QVERIFY(!logind->lockReleased());
    guard.batchEnded();
    QVERIFY(!inhibitor.holding());
    // The bus's own copies of the descriptor go once their messages are done with.
    QTRY_VERIFY(logind->lockReleased());
}

void TestLogindInhibitor::withoutLogindCarriesOn_data()
{
    QTest::addColumn<bool>("busRuns");
    QTest::newRow("no bus") << false;
    QTest::newRow("bus without logind") << true;
}

void TestLogindInhibitor::withoutLogindCarriesOn()
{
    QFETCH(bool, busRuns);
    PrivateBus bus;
    const QString address = busRuns ? bus.address() : QStringLiteral("unix:path=/nonexistent/quorvex-test-bus");
    QVERIFY(!address.isEmpty());
    LogindSleepInhibitor inhibitor(address);
    inhibitor.acquire(QStringLiteral("Quorvex is converting videos"));
    QVERIFY(!inhibitor.holding());
    inhibitor.release();
    QVERIFY(!inhibitor.holding());
}

QTEST_GUILESS_MAIN(TestLogindInhibitor)
#include "tst_logindinhibitor.moc"
