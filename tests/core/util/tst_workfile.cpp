#include "util/workfile.h"

#include "testfiles.h"
#include "util/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

qsizetype nameBytes(const QString &path)
{
    return QFile::encodeName(QFileInfo(path).fileName()).size();
}

// Every entry of the folder, hidden ones included.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

class TestWorkFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hiddenBesideFinalNameWithItsExtension()
    {
        QTemporaryDir dir;
        const QString final = dir.filePath(QStringLiteral("clip.mp4"));
        WorkFile work;
        QVERIFY(work.create(final));
        const QFileInfo info(work.path());
        QCOMPARE(info.path(), dir.path());
        QVERIFY(info.fileName().startsWith(QLatin1Char('.')));
        QCOMPARE(info.suffix(), QStringLiteral("mp4"));
        QVERIFY(!QFile::exists(final));

        WorkFile other;
        QVERIFY(other.create(final));
        QVERIFY(other.path() != work.path());
    }

    void firstCommitWinsTheName()
    {
        QTemporaryDir dir;
        const QString final = dir.filePath(QStringLiteral("clip.mp4"));
        WorkFile a;
        WorkFile b;
        QVERIFY(a.create(final));
        QVERIFY(b.create(final));
        writeFileBytes(a.path(), "from a");
        writeFileBytes(b.path(), "from b");
        const QString bPath = b.path();

        QCOMPARE(a.commit(final, false), WorkFile::Commit::Done);
        QCOMPARE(b.commit(final, false), WorkFile::Commit::Taken);
        QCOMPARE(readFileBytes(final), QByteArray("from a"));
        QCOMPARE(b.path(), bPath);
        QCOMPARE(b.commit(dir.filePath(QStringLiteral("clip_001.mp4")), false), WorkFile::Commit::Done);
        QCOMPARE(readFileBytes(dir.filePath(QStringLiteral("clip_001.mp4"))), QByteArray("from b"));
        QVERIFY(a.path().isEmpty());
    }

    void replaceSwapsInOneStep()
    {
        QTemporaryDir dir;
        const QString final = dir.filePath(QStringLiteral("clip.mp4"));
        writeFileBytes(final, "old");
        // A second name for the old file keeps seeing the old content: it was replaced, not rewritten.
        const QString hardLink = dir.filePath(QStringLiteral("kept.mp4"));
        QVERIFY(::link(QFile::encodeName(final).constData(), QFile::encodeName(hardLink).constData()) == 0);
        WorkFile work;
        QVERIFY(work.create(final));
        writeFileBytes(work.path(), "new");
        QCOMPARE(work.commit(final, false), WorkFile::Commit::Taken);
        QCOMPARE(work.commit(final, true), WorkFile::Commit::Done);
        QCOMPARE(readFileBytes(final), QByteArray("new"));
        QCOMPARE(readFileBytes(hardLink), QByteArray("old"));
    }

    void discardRemovesOnlyItsOwnFile()
    {
        QTemporaryDir dir;
        const QString final = dir.filePath(QStringLiteral("clip.mp4"));
        QString path;
        {
            WorkFile work;
            QVERIFY(work.create(final));
            path = work.path();
            // Somebody put another file in its place.
            QVERIFY(QFile::remove(path));
            writeFileBytes(path, "not ours");
        }
        QCOMPARE(readFileBytes(path), QByteArray("not ours"));
        {
            WorkFile work;
            QVERIFY(work.create(dir.filePath(QStringLiteral("b.mp4"))));
            path = work.path();
        }
        QVERIFY(!QFile::exists(path));
    }

    void leftoversOfDeadRunsRemoved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kept"); // the part of the stem in the work file's name
        const QString a231(231, QLatin1Char('a'));
        const QString cjk(80, QChar(0x4E2D));
        QTest::newRow("brackets") << "Movie [1080p].mp4" << "Movie [1080p]";
        QTest::newRow("unclosed bracket") << "Movie [1080p.mp4" << "Movie [1080p";
        QTest::newRow("star") << "Movie*.mp4" << "Movie*";
        QTest::newRow("question mark") << "Movie?.mp4" << "Movie?";
        // The emoji takes the 100th and 101st UTF-16 units.
        const QString at100 = QString(99, QLatin1Char('a')) + QStringLiteral("\U0001F600b");
        QTest::newRow("emoji at 100 characters") << at100 + QStringLiteral(".mp4") << at100;
        // 233 bytes of the stem fit beside the work file's own parts: the emoji's 4 bytes start at 232.
        QTest::newRow("emoji at the byte limit") << a231 + QStringLiteral("\U0001F600.mp4") << a231;
        // A thumb with a skin tone is one character of two code points: it is kept or cut whole.
        QTest::newRow("emoji of two code points at the byte limit")
            << a231.left(229) + QStringLiteral("\U0001F44D\U0001F3FD.mp4") << a231.left(229);
        // 77 characters of three bytes fit in 233 bytes.
        QTest::newRow("CJK at the byte limit") << cjk + QStringLiteral(".mp4") << cjk.left(77);
    }

    void leftoversOfDeadRunsRemoved()
    {
        QFETCH(QString, name);
        QFETCH(QString, kept);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        QTemporaryDir dir;
        const QString final = dir.filePath(name);
        const QString prefix = WorkFile::namePrefix(final);
        const QString suffix = WorkFile::nameSuffix(final);
        QCOMPARE(QFileInfo(prefix).fileName(), QLatin1Char('.') + kept + QStringLiteral(".quorvex-"));
        const QString dead = prefix + QStringLiteral("AbCdEfGh") + suffix;
        QVERIFY(nameBytes(dead) <= 255);
        writeFileBytes(dead, "partial");
        // A running program's work file, files that only look alike, and dead runs' leftovers of
        // other names in the same folder, which go as well.
        WorkFile live;
        QVERIFY(live.create(final));
        const QStringList unrelated = {prefix + QStringLiteral("AbCd-fGh") + suffix,
                                       prefix + QStringLiteral("AbCdEfG") + suffix};
        for (const QString &path : unrelated)
            writeFileBytes(path, "keep");
        const QStringList otherLeftovers = {prefix + QStringLiteral("AbCdEfGh.mkv"),
                                            WorkFile::namePrefix(dir.filePath(QStringLiteral("Movie 1.mp4")))
                                                + QStringLiteral("AbCdEfGh.mp4")};
        for (const QString &path : otherLeftovers)
            writeFileBytes(path, "partial");

        WorkFile next;
        QVERIFY(next.create(final));
        QVERIFY(!QFile::exists(dead));
        QVERIFY(QFile::exists(live.path()));
        for (const QString &path : unrelated)
            QCOMPARE(readFileBytes(path), QByteArray("keep"));
        for (const QString &path : otherLeftovers)
            QVERIFY(!QFile::exists(path));
    }

    void longNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fits");
        // 78 to 83 characters of three bytes each: 238 to 253 bytes with the extension.
        for (int length = 78; length <= 83; ++length)
            QTest::addRow("CJK %d", length) << QString(length, QChar(0x4E2D)) + QStringLiteral(".mp4") << true;
        // Names of 251 to 255 bytes that a second result of the same input, or a result beside an
        // input of the same name, would have to lengthen by 4 bytes.
        for (int bytes = 251; bytes <= 255; ++bytes) {
            const QString name = QString(bytes - 4, QLatin1Char('a')) + QStringLiteral(".mp4");
            QTest::addRow("ASCII %d", bytes) << name << true;
            for (const QString &added : {QStringLiteral("_001"), QStringLiteral("_NEW")}) {
                QTest::addRow("ASCII %d with %s", bytes, qPrintable(added))
                    << InsertBeforeExt(name, added) << (bytes <= 251);
            }
        }
        QTest::newRow("CJK 84") << QString(84, QChar(0x4E2D)) + QStringLiteral(".mp4") << false;
        // No work file beside it can keep the extension.
        QTest::newRow("extension of 240 bytes") << QStringLiteral("a.") + QString(239, QLatin1Char('x')) << false;
    }

    void longNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, fits);
        QTemporaryDir dir;
        const QString final = dir.filePath(name);
        WorkFile work;
        QString error;
        QCOMPARE(work.create(final, &error), fits);
        QCOMPARE(WorkFile::nameProblem(final).isEmpty(), fits);
        if (!fits) {
            QVERIFY2(error.contains(name), qPrintable(error));
            QVERIFY(work.path().isEmpty());
            QCOMPARE(entries(dir.path()), QStringList());
            return;
        }
        QVERIFY(nameBytes(work.path()) <= 255);
        QVERIFY(QFileInfo(work.path()).fileName().startsWith(QLatin1Char('.') + name.left(3)));
        QCOMPARE(QFileInfo(work.path()).suffix(), QFileInfo(final).suffix());
        writeFileBytes(work.path(), "result");
        QCOMPARE(work.commit(final, false), WorkFile::Commit::Done);
        QCOMPARE(readFileBytes(final), QByteArray("result"));
        QCOMPARE(entries(dir.path()), QStringList{name});
    }

    // A work file nobody holds any more was left by a program that died: the next work file in
    // its folder takes it away, whatever its name; one still held, and a file of the user's that
    // merely looks alike, stay.
    void abandonedWorkFilesOfTheFolderRemoved()
    {
        QTemporaryDir dir;
        const QString abandoned = dir.filePath(QStringLiteral(".other.quorvex-AbCd1234.mp4"));
        const QString noExtension = dir.filePath(QStringLiteral(".notes.quorvex-Zz99Yy88"));
        const QString alike = dir.filePath(QStringLiteral(".other.quorvex-short.mp4"));
        writeFileBytes(abandoned, "half a result");
        writeFileBytes(noExtension, "half a result");
        writeFileBytes(alike, "the user's");
        WorkFile held;
        QVERIFY(held.create(dir.filePath(QStringLiteral("running.mp4"))));

        WorkFile work;
        QVERIFY(work.create(dir.filePath(QStringLiteral("clip.mp4"))));
        QVERIFY(!QFile::exists(abandoned));
        QVERIFY(!QFile::exists(noExtension));
        QCOMPARE(readFileBytes(alike), QByteArray("the user's"));
        QVERIFY(QFile::exists(held.path()));
        QVERIFY(QFile::exists(work.path()));
    }

    void failsInFolderWithoutRights()
    {
        QString error;
        WorkFile work;
        QVERIFY(!work.create(QStringLiteral("/proc/no-such-place/clip.mp4"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(work.path().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWorkFile)
#include "tst_workfile.moc"
