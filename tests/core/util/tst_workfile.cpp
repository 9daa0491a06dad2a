#include "util/workfile.h"

#include "deadrun.h"
#include "testfiles.h"
#include "testhome.h"
#include "util/filesystem.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/file.h>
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

// The work files that a program which then died made for `finals`, each with "partial" in it, in
// the order of `finals`; empty when that program could not run.
QStringList workFilesOfDeadRun(const QStringList &finals)
{
    const std::optional<QByteArray> paths = fromRunThatDies([&finals] {
        QByteArray made;
        for (const QString &final : finals) {
            auto *work = new WorkFile;
            if (!work->create(final))
                return QByteArray();
            writeFileBytes(work->path(), "partial");
            made += QFile::encodeName(work->path()) + '\0';
        }
        return made;
    });
    QStringList made;
    for (const QByteArray &path : paths.value_or(QByteArray()).split('\0')) {
        if (!path.isEmpty())
            made << QFile::decodeName(path);
    }
    return made.size() == finals.size() ? made : QStringList();
}

} // namespace

class TestWorkFile : public QObject
{
    Q_OBJECT

    // The records of the work files made go to a data folder of the test's own.
    TestHome m_home;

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
        // A run that died left work files for this name, for this name with another extension,
        // and for another name in the folder: all of them go.
        const QStringList dead = workFilesOfDeadRun(
            {final, ChangeFileExt(final, QStringLiteral(".mkv")), dir.filePath(QStringLiteral("Movie 1.mp4"))});
        QCOMPARE(dead.size(), 3);
        for (const QString &path : dead)
            QVERIFY(nameBytes(path) <= 255);
        // A running program's work file, and files that only look alike, stay.
        WorkFile live;
        QVERIFY(live.create(final));
        const QStringList unrelated = {prefix + QStringLiteral("AbCd-fGh") + suffix,
                                       prefix + QStringLiteral("AbCdEfG") + suffix,
                                       prefix + QStringLiteral("AbCdEfGh") + suffix};
        for (const QString &path : unrelated)
            writeFileBytes(path, "keep");

        WorkFile next;
        QVERIFY(next.create(final));
        for (const QString &path : dead)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
        QVERIFY(QFile::exists(live.path()));
        for (const QString &path : unrelated)
            QCOMPARE(readFileBytes(path), QByteArray("keep"));
    }

    // Files of the user's with names like those of work files, of this final name or of others,
    // with or without an extension, are never taken for a dead run's leftovers.
    void filesThatLookLikeWorkFilesKept_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("settings backup") << ".config.quorvex-settings.bak";
        QTest::newRow("dated notes") << ".notes.quorvex-20240101.txt";
        QTest::newRow("without an extension") << ".notes.quorvex-Zz99Yy88";
        QTest::newRow("shaped like the work file of the same name") << ".clip.quorvex-AbCdEfGh.mp4";
    }

    void filesThatLookLikeWorkFilesKept()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString mine = dir.filePath(name);
        writeFileBytes(mine, "the user's");
        const QString final = dir.filePath(QStringLiteral("clip.mp4"));
        {
            WorkFile work;
            QVERIFY(work.create(final));
            writeFileBytes(work.path(), "result");
            QCOMPARE(work.commit(final, false), WorkFile::Commit::Done);
        }
        for (int i = 0; i < 2; ++i) {
            WorkFile work;
            QVERIFY(work.create(final));
        }
        QCOMPARE(readFileBytes(mine), QByteArray("the user's"));
        QCOMPARE(readFileBytes(final), QByteArray("result"));
        QCOMPARE(entries(dir.path()), QStringList({name, QStringLiteral("clip.mp4")}));
    }

    // The record names the very file a dead run made: a file put in its place since, or one that
    // somebody holds locked, is not the dead run's to remove.
    void leftoverThatChangedHandsKept_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("removed");
        QTest::newRow("left as it was") << "none" << true;
        QTest::newRow("another file under its name") << "replaced" << false;
        QTest::newRow("held locked by a running program") << "locked" << false;
    }

    void leftoverThatChangedHandsKept()
    {
        QFETCH(QString, change);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QStringList dead = workFilesOfDeadRun({dir.filePath(QStringLiteral("clip.mp4"))});
        QCOMPARE(dead.size(), 1);
        const QString leftover = dead.constFirst();
        if (change == QLatin1String("replaced")) {
            // Moved away first, so that the new file cannot be given the old one's inode.
            QVERIFY(QFile::rename(leftover, leftover + QStringLiteral(".moved")));
            writeFileBytes(leftover, "another");
            QVERIFY(QFile::remove(leftover + QStringLiteral(".moved")));
        }
        QFile held(leftover);
        if (change == QLatin1String("locked")) {
            QVERIFY(held.open(QIODevice::ReadOnly));
            QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
        }

        WorkFile work;
        QVERIFY(work.create(dir.filePath(QStringLiteral("other.mp4"))));
        QCOMPARE(!QFile::exists(leftover), removed);
        if (removed)
            return;
        held.close();
        // Still on record while it was held: it goes once nobody holds it; one that changed hands
        // stays for good.
        WorkFile later;
        QVERIFY(later.create(dir.filePath(QStringLiteral("other.mp4"))));
        QCOMPARE(!QFile::exists(leftover), change == QLatin1String("locked"));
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

    // Work files a program that died made are removed by the next work file, wherever they are;
    // one still held, and a file of the user's that merely looks alike, stay.
    void abandonedWorkFilesRemovedWherever()
    {
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QStringList abandoned = workFilesOfDeadRun({dir.filePath(QStringLiteral("other.mp4")),
                                                          dir.filePath(QStringLiteral("notes")),
                                                          elsewhere.filePath(QStringLiteral("far.mp4"))});
        QCOMPARE(abandoned.size(), 3);
        const QString alike = dir.filePath(QStringLiteral(".other.quorvex-short.mp4"));
        writeFileBytes(alike, "the user's");
        WorkFile held;
        QVERIFY(held.create(dir.filePath(QStringLiteral("running.mp4"))));

        WorkFile work;
        QVERIFY(work.create(dir.filePath(QStringLiteral("clip.mp4"))));
        for (const QString &path : abandoned)
            QVERIFY2(!QFile::exists(path), qPrintable(path));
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
