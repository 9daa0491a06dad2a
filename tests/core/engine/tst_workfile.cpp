/*
 * Follows a result from its hidden file to its final name, in throwaway folders. create() puts a
 * uniquely named file next to the wanted name, the test writes content to path(), and commit()
 * either moves it into place (Done) or finds the name in use (Taken), after which the same object
 * can try again. An object destroyed before a commit removes its file, and create() also clears
 * out files left behind by programs that ended early. The tests share no state, so they can run in
 * any order.
 */
#include "engine/workfile.h"

#include "testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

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

        // Two results may aim at the same final name at once, so the wanted name alone must not
        // decide the hidden one.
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
        // Kept to prove that a refused commit leaves b its file and path, so the result can still
        // go to clip_001.mp4.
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
        // Without the replace flag the existing file stands, and the work file stays usable for
        // the second attempt.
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
            // The inner scope ends the object's life before the check, because its destructor does
            // the discarding. A match by path alone would delete the replacement file here.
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

    // A work file nobody holds any more was left by a program that died: the next work file in
    // its folder takes it away, whatever its name; one still held, and a file of the user's that
    // merely looks alike, stay.
    void abandonedWorkFilesOfTheFolderRemoved()
    {
        QTemporaryDir dir;
        const QString abandoned = dir.filePath(QStringLiteral(".other.quorvex-AbCd1234.mp4"));
        const QString noExtension = dir.filePath(QStringLiteral(".notes.quorvex-Zz99Yy88"));
        // Five characters follow the dash here, against eight in the two names above, so the
        // pattern must not match.
        const QString alike = dir.filePath(QStringLiteral(".other.quorvex-short.mp4"));
        writeFileBytes(abandoned, "half a result");
        writeFileBytes(noExtension, "half a result");
        writeFileBytes(alike, "the user's");
        WorkFile held;
        // held has to exist before work is created, so that the sweep meets a work file still in
        // use.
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
        // /proc lets nobody create files, not even root, so the failure does not hinge on who runs
        // the test.
        QVERIFY(!work.create(QStringLiteral("/proc/no-such-place/clip.mp4"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(work.path().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWorkFile)
#include "tst_workfile.moc"
