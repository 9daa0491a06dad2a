/*
 * Tests GetProcessPath and TerminateApp on real processes started from a small child program.
 * TerminateApp has to match on two things, the program's path and this test being the parent, so
 * the tests vary one while keeping the other. Children must not outlive their test, since a later
 * one may expect to have none running that program.
 */
#include "platform/processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

const QString Child = QStringLiteral(QUORVEX_TEST_CHILD_PATH);

// Alive and not an uncollected zombie.
bool running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    // The name in brackets may itself hold spaces and brackets, so the state letter is found from
    // the last one. In "42 (a) b) Z" that is index 8, and index 10 holds Z.
    const int close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z';
}

// A copy of the child program started so that its parent is not this test.
class Detached
{
public:
    explicit Detached(const QString &program)
    {
        QProcess::startDetached(program, {"--sleep", "30000"}, QString(), &m_pid);
    }
    ~Detached()
    {
        // kill with 0 or -1 would signal a whole group of processes, so only a real process id may
        // reach it.
        if (m_pid > 0)
            ::kill(pid_t(m_pid), SIGKILL);
    }
    qint64 pid() const { return m_pid; }

private:
    qint64 m_pid = 0;
};

} // namespace

class TestProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void getProcessPath();
    void stopsMatchingChild_data();
    void stopsMatchingChild();
    void leavesOthersAlone();
    void killsChildThatIgnoresTerm();
    void emptyPathMatchesNothing();
};

void TestProcesses::getProcessPath()
{
    QCOMPARE(GetProcessPath(QCoreApplication::applicationPid()),
             QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());

    QProcess child;
    child.start(Child, {"--sleep", "5000"});
    QVERIFY(child.waitForStarted());
    QCOMPARE(GetProcessPath(child.processId()), QFileInfo(Child).canonicalFilePath());
    child.kill();
    child.waitForFinished();

    QCOMPARE(GetProcessPath(0), QString());
    // This number lies far above the highest process id Linux hands out, so no process can have
    // it.
    QCOMPARE(GetProcessPath(0x7ffffff0), QString());
}

void TestProcesses::stopsMatchingChild_data()
{
    QTest::addColumn<QString>("form");
    QTest::newRow("absolute path") << "absolute";
    QTest::newRow("name in the current folder") << "relative";
    QTest::newRow("link to the program") << "link";
}

void TestProcesses::stopsMatchingChild()
{
    QFETCH(QString, form);
    QTemporaryDir dir;
    const QFileInfo child(Child);
    QString path = child.absoluteFilePath();
    const QString previous = QDir::currentPath();
    if (form == "relative") {
        QVERIFY(QDir::setCurrent(child.absolutePath()));
        path = child.fileName();
    } else if (form == "link") {
        // The link's own path differs from the one the running process reports, so a match needs
        // the link resolved.
        path = dir.filePath("encoder-link");
        QVERIFY(QFile::link(Child, path));
    }

    QProcess process;
    process.start(Child, {"--sleep", "30000"});
    QVERIFY(process.waitForStarted());

    QElapsedTimer clock;
    clock.start();
    const bool stopped = TerminateApp(path);
    // Restored before the check, because a failing QVERIFY leaves the method at once and later
    // tests would run in the wrong folder.
    QDir::setCurrent(previous);
    QVERIFY(stopped);
    QVERIFY(process.waitForFinished(2000));
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    // After a crash exit QProcess gives the signal number as the exit code on Unix, so this shows
    // that SIGTERM was enough.
    QCOMPARE(process.exitCode(), SIGTERM);
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
}

void TestProcesses::leavesOthersAlone()
{
    QTemporaryDir dir;
    const QString copy = dir.filePath("other-program");
    QVERIFY(QFile::copy(Child, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::permissions(Child)));

    Detached stranger(Child);
    QVERIFY(stranger.pid() > 0);
    QTRY_VERIFY(GetProcessPath(stranger.pid()) == QFileInfo(Child).canonicalFilePath());

    QProcess other;
    other.start(copy, {"--sleep", "30000"});
    QVERIFY(other.waitForStarted());

    // Nothing here is our child running this program.
    QVERIFY(!TerminateApp(Child));
    QVERIFY(running(stranger.pid()));
    QCOMPARE(other.state(), QProcess::Running);

    // The same child stops once its own path is given, so the refusal above was due to the path.
    QVERIFY(TerminateApp(copy));
    QVERIFY(other.waitForFinished(2000));
    QVERIFY(running(stranger.pid()));
}

void TestProcesses::killsChildThatIgnoresTerm()
{
    QProcess process;
    process.start(Child, {"--ignore-term", "--write", "ready\\n", "--sleep", "30000"});
    // The child must already ignore SIGTERM when TerminateApp runs, or it would end with 15 and
    // not 9. So the test waits for its output, not just its start.
    QVERIFY(process.waitForReadyRead());

    QElapsedTimer clock;
    clock.start();
    QVERIFY(TerminateApp(Child));
    QVERIFY(process.waitForFinished(2000));
    QCOMPARE(process.exitCode(), SIGKILL);
    // The child must have been given nearly three seconds to end by itself before SIGKILL.
    QVERIFY2(clock.elapsed() >= 2900, qPrintable(QString::number(clock.elapsed())));
}

void TestProcesses::emptyPathMatchesNothing()
{
    QProcess process;
    process.start(Child, {"--sleep", "30000"});
    QVERIFY(process.waitForStarted());
    // A child is running, so a false result means that the path matched nothing, not that there
    // was nothing to match.
    QVERIFY(!TerminateApp(QString()));
    QVERIFY(!TerminateApp(QStringLiteral("/no/such/encoder")));
    QCOMPARE(process.state(), QProcess::Running);
    process.kill();
    process.waitForFinished();
}

QTEST_GUILESS_MAIN(TestProcesses)
#include "tst_processes.moc"
