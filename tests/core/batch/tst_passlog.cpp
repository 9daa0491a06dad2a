// The logs of a two-pass run go with the row, and the logs of a run that died go with the next
// run's first work file; only what the run itself made is taken.

#include "batch/passlog.h"
#include "util/workfile.h"

#include "deadrun.h"
#include "testfiles.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every entry of the folder, hidden ones included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Writes what the encoders write beside `prefix` in the two passes.
void writeLogs(const QString &prefix)
{
    for (const char *suffix : {"-0.log", "-0.log.mbtree", "-0.log.temp"})
        writeFileBytes(prefix + QLatin1String(suffix), "log");
}

} // namespace

class TestPassLog : public QObject
{
    Q_OBJECT

    TestHome m_home;

private Q_SLOTS:
    void logsGoWithTheRow()
    {
        QTemporaryDir dir;
        writeFileBytes(dir.filePath(QStringLiteral("clip.mp4")), "result");
        {
            PassLog log(dir.path());
            QVERIFY(!log.prefix().isEmpty());
            QVERIFY((QFileInfo(log.prefix()).absolutePath() + QLatin1Char('/')).startsWith(dir.path() + QLatin1Char('/')));
            writeLogs(log.prefix());
        }
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("clip.mp4")});
    }

    void logsOfDeadRunRemoved_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("left as it was") << "none" << QStringList();
        // What somebody else put in the folder stays, and the folder with it.
        QTest::newRow("a file of somebody else's in the folder") << "added" << QStringList{"notes.txt"};
        // Another folder under the name is nobody's log folder.
        QTest::newRow("another folder under its name") << "replaced" << QStringList{"pass-0.log"};
    }

    // A run killed between the passes leaves the first pass's log: the next run takes it away.
    void logsOfDeadRunRemoved()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, left);
        QTemporaryDir dir;
        const std::optional<QByteArray> said = fromRunThatDies([&dir] {
            auto *log = new PassLog(dir.path());
            writeLogs(log->prefix());
            return QFile::encodeName(log->prefix());
        });
        QVERIFY(said && !said->isEmpty());
        const QString prefix = QFile::decodeName(*said);
        const QString folder = QFileInfo(prefix).absolutePath();
        if (change == QLatin1String("added")) {
            writeFileBytes(folder + QStringLiteral("/notes.txt"), "mine");
        } else if (change == QLatin1String("replaced")) {
            // Moved away first, so that the new folder cannot be given the old one's inode.
            QVERIFY(QDir().rename(folder, folder + QStringLiteral("-moved")));
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(QDir(folder + QStringLiteral("-moved")).removeRecursively());
            writeFileBytes(prefix + QStringLiteral("-0.log"), "mine");
        }

        WorkFile work;
        QVERIFY(work.create(dir.filePath(QStringLiteral("clip.mp4"))));
        work.discard();
        if (left.isEmpty()) {
            QCOMPARE(entries(dir.path()), QStringList());
        } else {
            QCOMPARE(entries(dir.path()), QStringList{QFileInfo(folder).fileName()});
            QCOMPARE(entries(folder), left);
        }
    }

    // A folder named like a log folder that no run of ours made stays as it is.
    void folderThatLooksLikeLogsKept()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral(".quorvex-pass-AbC123"));
        QVERIFY(QDir().mkdir(folder));
        writeFileBytes(folder + QStringLiteral("/pass-0.log"), "mine");
        writeFileBytes(dir.filePath(QStringLiteral(".quorvex-pass-XyZ789-0.log")), "mine");
        {
            PassLog log(dir.path());
            WorkFile work;
            QVERIFY(work.create(dir.filePath(QStringLiteral("clip.mp4"))));
        }
        QCOMPARE(entries(folder), QStringList{QStringLiteral("pass-0.log")});
        QCOMPARE(entries(dir.path()),
                 QStringList({QStringLiteral(".quorvex-pass-AbC123"), QStringLiteral(".quorvex-pass-XyZ789-0.log")}));
    }
};

QTEST_GUILESS_MAIN(TestPassLog)
#include "tst_passlog.moc"
