#include "platform/logindinhibitor.h"

#include "batch/batchdriver.h"
#include "model/filelistmodel.h"
#include "privatebus.h"

#include <QDBusUnixFileDescriptor>
#include <QMutex>
#include <QSemaphore>
#include <QStandardPaths>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// Stands in for systemd-logind's manager: hands out the write end of a pipe as the lock and keeps
// the read end, which sees the end of the pipe once every copy of the lock is closed. A gated one
// answers only once the test lets it (a busy logind).
class FakeLogind : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    explicit FakeLogind(bool gated = false) : m_gated(gated) {}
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
    // Waits until a request has come in.
    bool asked() { return m_asked.tryAcquire(1, 10000); }
    void letAnswer() { m_gate.release(); }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        m_asked.release();
        // Only a guard: a test that never opens the gate ends without waiting for ever.
        if (m_gated)
            m_gate.tryAcquire(1, 10000);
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
    const bool m_gated;
    QSemaphore m_asked;
    QSemaphore m_gate;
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
    void requestDoesNotWait();
    void slowAnswerIsGivenUp();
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
    QTRY_VERIFY(inhibitor.holding());
    QCOMPARE(logind->arguments(),
             (QStringList{"sleep:idle", "Quorvex", "Quorvex is converting videos", "block"}));
    QVERIFY(!logind->lockReleased());

    guard.rowFinished(0, RowOutcome::Kind::Done, QString());
    QVERIFY(!logind->lockReleased());
    guard.batchEnded();
    QVERIFY(!inhibitor.holding());
    // The bus's own copies of the descriptor go once their messages are done with.
    QTRY_VERIFY(logind->lockReleased());
}

void TestLogindInhibitor::requestDoesNotWait()
{
    PrivateBus bus;
    QVERIFY(!bus.address().isEmpty());
    auto *logind = new FakeLogind(true);
    QVERIFY(bus.offer(logind, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1")));

    LogindSleepInhibitor inhibitor(bus.address());
    inhibitor.acquire(QStringLiteral("Quorvex is converting videos"));
    // Back before logind answered: the answer comes once this thread's events run again.
    QVERIFY(logind->asked());
    QVERIFY(inhibitor.asking());
    QVERIFY(!inhibitor.holding());
    logind->letAnswer();
    QTRY_VERIFY(inhibitor.holding());
    QVERIFY(!inhibitor.asking());
    inhibitor.release();
    QTRY_VERIFY(logind->lockReleased());
}

void TestLogindInhibitor::slowAnswerIsGivenUp()
{
    PrivateBus bus;
    QVERIFY(!bus.address().isEmpty());
    auto *logind = new FakeLogind(true);
    QVERIFY(bus.offer(logind, QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1")));

    LogindSleepInhibitor inhibitor(bus.address());
    inhibitor.acquire(QStringLiteral("Quorvex is converting videos"));
    QVERIFY(logind->asked());
    QTRY_VERIFY(!inhibitor.asking());
    QVERIFY(!inhibitor.holding());
    // The lock in an answer that came too late is not kept open.
    logind->letAnswer();
    QTRY_VERIFY(logind->lockReleased());
    QVERIFY(!inhibitor.holding());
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
    QTRY_VERIFY(!inhibitor.asking());
    QVERIFY(!inhibitor.holding());
    inhibitor.release();
    QVERIFY(!inhibitor.holding());
}

QTEST_GUILESS_MAIN(TestLogindInhibitor)
#include "tst_logindinhibitor.moc"
