#include "testfiles.h"

#include "util/runfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const QString Prefix = QStringLiteral("quorvex-test");

QStringList entriesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Anything at `path` itself, a link that leads nowhere too.
bool taken(const QString &path)
{
    return QFileInfo(path).exists() || QFileInfo(path).isSymLink();
}

} // namespace

// The temporary folders of the program's runs, and what is removed of those that dead runs left.
class TestRunFolder : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    std::unique_ptr<QTemporaryDir> m_outside;
    QByteArray m_savedTmp;

    QString outside(const QString &name) const { return m_outside->filePath(name); }

    // The folder a killed run leaves: its lock file says what it is and nobody holds it. A link in
    // it leads to a file of the user's.
    void makeDeadRunFolder(const QString &path)
    {
        QVERIFY(QDir().mkpath(path));
        writeFileBytes(path + QLatin1Char('/') + QLatin1String(RunFolder::LockName), RunFolder::LockText);
        writeFileBytes(path + QStringLiteral("/sample.mp4"), "the sample");
        QVERIFY(QFile::link(outside(QStringLiteral("users.txt")), path + QStringLiteral("/link")));
    }

private Q_SLOTS:
    void init()
    {
        m_tmp = std::make_unique<QTemporaryDir>();
        m_outside = std::make_unique<QTemporaryDir>();
        QVERIFY(m_tmp->isValid() && m_outside->isValid());
        writeFileBytes(outside(QStringLiteral("users.txt")), "the user's");
        m_savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(m_tmp->path()));
    }
    void cleanup()
    {
        qputenv("TMPDIR", m_savedTmp);
        m_outside.reset();
        m_tmp.reset();
    }

    // Made in the temporary folder, taken for no dead run's while it lives, and gone with the
    // object: the links in it too, never what they lead to.
    void madeAndRemoved()
    {
        QString path;
        {
            RunFolder folder(Prefix);
            QVERIFY2(folder.isValid(), qPrintable(folder.errorString()));
            path = folder.path();
            QCOMPARE(QFileInfo(path).absolutePath(), m_tmp->path());
            QVERIFY(QFileInfo(path).fileName().startsWith(Prefix + QLatin1Char('-')));
            QCOMPARE(QFileInfo(path).fileName().size(), Prefix.size() + 7);
            writeFileBytes(folder.filePath(QStringLiteral("sample.mp4")), "the sample");
            QVERIFY(QFile::link(outside(QStringLiteral("users.txt")), folder.filePath(QStringLiteral("link"))));
            RunFolder::removeStale(Prefix);
            QVERIFY(QFile::exists(folder.filePath(QStringLiteral("sample.mp4"))));
        }
        QVERIFY(!taken(path));
        QCOMPARE(readFileBytes(outside(QStringLiteral("users.txt"))), QByteArray("the user's"));
    }

    void staleFolders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");
        QTest::newRow("a dead run's") << "dead" << true;
        QTest::newRow("a living run's") << "living" << false;
        QTest::newRow("no lock file") << "no lock" << false;
        QTest::newRow("a lock file that says something else") << "other text" << false;
        QTest::newRow("a lock file that is a link") << "lock link" << false;
        QTest::newRow("a link to a dead run's folder") << "folder link" << false;
        QTest::newRow("a name of another pattern") << "other name" << false;
        QTest::newRow("a folder inside") << "inner folder" << false;
        QTest::newRow("another user's") << "other user" << false;
    }
    // Only a folder that a dead run of this program left is removed; anything that only looks
    // like one stays as it is, and nothing outside it is touched.
    void staleFolders()
    {
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        const QString elsewhere = outside(QStringLiteral("elsewhere"));
        makeDeadRunFolder(elsewhere);
        const QString name = kind == QLatin1String("other name") ? QStringLiteral("quorvex-test-Ab3dE")
                                                                  : QStringLiteral("quorvex-test-Ab3dE9");
        const QString path = m_tmp->filePath(name);
        const QString lock = path + QLatin1Char('/') + QLatin1String(RunFolder::LockName);
        int held = -1;
        if (kind == QLatin1String("folder link")) {
            QVERIFY(QFile::link(elsewhere, path));
        } else {
            makeDeadRunFolder(path);
            if (kind == QLatin1String("living")) {
                held = ::open(QFile::encodeName(lock).constData(), O_RDONLY | O_CLOEXEC);
                QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
            } else if (kind == QLatin1String("no lock")) {
                QVERIFY(QFile::remove(lock));
            } else if (kind == QLatin1String("other text")) {
                writeFileBytes(lock, "my notes\n");
            } else if (kind == QLatin1String("lock link")) {
                QVERIFY(QFile::remove(lock));
                QVERIFY(QFile::link(elsewhere + QLatin1Char('/') + QLatin1String(RunFolder::LockName), lock));
            } else if (kind == QLatin1String("inner folder")) {
                QVERIFY(QDir().mkpath(path + QStringLiteral("/inner")));
            } else if (kind == QLatin1String("other user")) {
                if (::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
                    QSKIP("only root can give a folder to another user");
            }
        }
        const QStringList before = entriesIn(path);

        RunFolder::removeStale(Prefix);
        if (held >= 0)
            ::close(held);

        if (removed) {
            QVERIFY(!taken(path));
        } else {
            QVERIFY(taken(path));
            QCOMPARE(entriesIn(path), before);
        }
        QCOMPARE(entriesIn(elsewhere), (QStringList{QLatin1String(RunFolder::LockName), "link", "sample.mp4"}));
        QCOMPARE(readFileBytes(outside(QStringLiteral("users.txt"))), QByteArray("the user's"));
    }
};

QTEST_GUILESS_MAIN(TestRunFolder)
#include "tst_runfolder.moc"
