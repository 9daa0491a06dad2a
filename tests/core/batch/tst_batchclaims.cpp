// The batch's own files: no row's result lands on another row's source or result, thumbnails
// follow the "If output file exists" rule, and a continued batch keeps what it made before.

#include "app/translators.h"
#include "batch/batchclaims.h"
#include "batch/batchjournal.h"
#include "batch/batchobserver.h"
#include "batch/journalunlessended.h"
#include "util/filesystem.h"

#include "batchfixture.h"
#include "batchwait.h"
#include "deadrun.h"
#include "lavficlips.h"
#include "mounttools.h"
#include "recordingmessagesink.h"
#include "testfiles.h"
#include "testhome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The values are cast to OutputExistsRule in job(), so they must agree with that enum. It is
// unscoped, and the rows carry its values as int.
enum Rule { Rename = 0, Overwrite = 1, Skip = 2 };

// Starts from the fixture's default job and sets just what most tests vary. Whatever else a test
// needs, such as an output folder, it changes in the returned copy.
BatchJob job(int rule, int jobs = 1, bool thumbnail = false)
{
    BatchJob job = BatchFixture::defaultJob();
    job.options.OutputExists = static_cast<OutputExistsRule>(rule);
    job.settings.CreateThumb = thumbnail;
    job.jobs = jobs;
    return job;
}

// Taken before and after a batch, it shows whether a file's content stayed the same byte for byte.
QByteArray digest(const QString &path)
{
    return QCryptographicHash::hash(readFileBytes(path), QCryptographicHash::Sha256);
}

// An MP4 starts with four bytes of length and "ftyp"; the major brand follows in bytes 8 to 11.
// The brand "MSNV" tells a converted result from the user's MP4, which ffmpeg writes with its
// ordinary brand.
bool isPspVideo(const QString &path)
{
    return LavfiClips::head(path, 12).mid(8, 4) == QByteArray("MSNV");
}

// JPEG data starts with the bytes FF D8, whatever the file is called.
bool isJpeg(const QString &path)
{
    return LavfiClips::head(path, 2) == QByteArray("\xFF\xD8");
}

// The same streams in another container, by its name's extension.
bool remux(const QString &source, const QString &target)
{
    // The streams are copied without encoding. execute() returns a negative number when ffmpeg
    // cannot start or crashes, so that counts as failure like any exit code other than 0.
    return QProcess::execute(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                                        source, QStringLiteral("-c"), QStringLiteral("copy"), target})
        == 0;
}

// The names in `folder`, hidden ones too, sorted.
QStringList namesIn(const QString &folder)
{
    // Hidden files are included so that a leftover working file makes a comparison fail.
    // Subfolders are left out. A dot sorts before an underscore, so "a.mp4" comes before
    // "a_001.mp4".
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return names;
}

// Whether the thumbnail of a row's result was already there when the row was reported finished.
class ThumbnailAtRowEnd : public BatchObserver
{
public:
    // One entry for each finished row, in the order in which the rows ended.
    QList<bool> seen;
    QString thumbExt = QStringLiteral(".thm");

    void batchStarted(const BatchJob &, const FileListModel &) override {}
    void rowFinished(int, const RowOutcome &, const QString &output) override
    {
        // The disk is looked at inside the callback. A look after the batch would also find a
        // thumbnail that came too late.
        seen << QFile::exists(ChangeFileExt(output, thumbExt));
    }
    void batchEnded() override {}
};

// A memory-stick file system in an image, mounted in user space for the lifetime of the object:
// FAT through fusefat, or exFAT through exfat-fuse (which wants a block device: the image goes
// through a loop device). `path()` is empty when the machine cannot do it.
class StickMount
{
public:
    // Each step needs the one before it. A step that fails returns early with m_mounted still
    // false, which path() reports as an empty string.
    StickMount(const QString &folder, const QString &kind)
    {
        const QString image = folder + QStringLiteral("/stick.img");
        m_mount = folder + QStringLiteral("/stick");
        QFile file(image);
        // Without /dev/fuse nothing can be mounted in user space. The image gets its full size of
        // 32 MiB here, because mkfs lays the file system out over the size it finds.
        if (!QFile::exists(QStringLiteral("/dev/fuse")) || !file.open(QIODevice::WriteOnly)
            || !file.resize(32 * 1024 * 1024))
            return;
        // Closed before other programs work on the image.
        file.close();
        QDir().mkpath(m_mount);
        if (kind == QLatin1String("fat")) {
            m_mounted = run(QStringLiteral("mkfs.vfat"), {QStringLiteral("-n"), QStringLiteral("CAMERA"), image})
                && run(QStringLiteral("fusefat"), {QStringLiteral("-o"), QStringLiteral("rw+"), image, m_mount});
            return;
        }
        // Started directly rather than through run(), because its output is needed: with --show,
        // losetup prints the name of the free device it picked.
        QProcess losetup;
        losetup.start(program(QStringLiteral("losetup")), {QStringLiteral("-f"), QStringLiteral("--show"), image});
        if (!run(QStringLiteral("mkfs.exfat"), {image}) || !losetup.waitForFinished() || losetup.exitCode() != 0)
            return;
        // The printed name ends in a line break, which must not become part of the path.
        m_loop = QString::fromUtf8(losetup.readAllStandardOutput()).trimmed();
        m_mounted = run(QStringLiteral("mount.exfat-fuse"), {m_loop, m_mount});
    }
    ~StickMount()
    {
        // The file system goes first, then the loop device beneath it. If neither the FUSE tool
        // nor umount succeeds, fuseUnmount() is tried once more with its second argument set.
        if (m_mounted && !MountTools::fuseUnmount(m_mount) && !run(QStringLiteral("umount"), {m_mount}))
            MountTools::fuseUnmount(m_mount, true);
        if (!m_loop.isEmpty())
            run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_loop});
    }
    // A copy would unmount the same folder and release the same device a second time.
    StickMount(const StickMount &) = delete;
    StickMount &operator=(const StickMount &) = delete;

    // Empty means not mounted; the test skips on that.
    QString path() const { return m_mounted ? m_mount : QString(); }

private:
    static QString program(const QString &name) { return MountTools::program(name); }
    static bool run(const QString &name, const QStringList &arguments) { return MountTools::run(name, arguments); }

    QString m_mount;
    // Stays empty for FAT, which is mounted straight from the image, so the destructor has no
    // device to release.
    QString m_loop;
    bool m_mounted = false;
};

} // namespace

// Most tests copy clips into a folder of their own, list them in a BatchFixture, run the batch to
// its end and then compare three things: the names on disk, the bytes of files that had to
// survive, and the status of the rows. The clips are made once for all tests, the folder anew for
// each row.
class TestBatchClaims : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void sourceOfAnotherRowIsKept_data();
    void sourceOfAnotherRowIsKept();
    void resultOfAnotherRowIsKept_data();
    void resultOfAnotherRowIsKept();
    void continuedBatchKeepsEarlierResults();
    void continuedListWordsOutcomesInItsLanguage_data();
    void continuedListWordsOutcomesInItsLanguage();
    void stoppedRowGetsOnlyItsThumbnail();
    void nameAnotherBatchIsWriting_data();
    void nameAnotherBatchIsWriting();
    void reservationLastsAsLongAsItsBatch_data();
    void reservationLastsAsLongAsItsBatch();

    void thumbnailFollowsTheRule_data();
    void thumbnailFollowsTheRule();
    void rowEndsAfterItsThumbnail();
    void caseInsensitiveStick_data();
    void caseInsensitiveStick();

private:
    TestHome m_home;
    QTemporaryDir m_dir;
    QString m_avi; // 2 s with sound
    QString m_mp4; // 2 s, an original MP4 of the user's
    // Set by init(), so it is a different folder for each test row.
    QString m_folder;

    QString copy(const QString &source, const QString &name, const QString &folder = QString());
};

void TestBatchClaims::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_avi = m_dir.filePath(QStringLiteral("clip.avi"));
    m_mp4 = m_dir.filePath(QStringLiteral("original.mp4"));
    QVERIFY(LavfiClips::make(m_avi, 2));
    // Made with ordinary ffmpeg settings, so isPspVideo() is false for it. That lets the tests
    // tell this file, and copies of it, from a result of the batch.
    QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-i"),
                                m_avi, QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-c:a"),
                                QStringLiteral("aac"), m_mp4}),
             0);
}

// QtTest calls this before each row. The folder is named after test and row, for example
// "resultOfAnotherRowIsKept_skip,_jobs_2", because files left by an earlier row would count as
// existing output.
void TestBatchClaims::init()
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    // A test without a _data function has no tag, and the pointer is null.
    if (QTest::currentDataTag())
        name += QLatin1Char('_') + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    m_folder = m_dir.filePath(name);
    QVERIFY(QDir().mkpath(m_folder));
}

// Returns the copy's path, or an empty string on failure. QFile::copy() does not replace an
// existing file, so a name used twice in one folder fails too.
QString TestBatchClaims::copy(const QString &source, const QString &name, const QString &folder)
{
    const QString target = (folder.isEmpty() ? m_folder : folder) + QLatin1Char('/') + name;
    return QFile::copy(source, target) ? target : QString();
}

void TestBatchClaims::sourceOfAnotherRowIsKept_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<bool>("mp4First");
    // Two job counts, two list orders and three rules give twelve rows. The outcome must be the
    // same in all of them.
    for (const int jobs : {1, 2}) {
        for (const bool mp4First : {false, true}) {
            for (const auto &[rule, name] : {std::pair{Overwrite, "overwrite"}, {Rename, "rename"}, {Skip, "skip"}}) {
                QTest::addRow("%s, jobs %d, %s first", name, jobs, mp4First ? "mp4" : "mkv")
                    << int(rule) << jobs << mp4First;
            }
        }
    }
}

void TestBatchClaims::sourceOfAnotherRowIsKept()
{
    QFETCH(int, rule);
    QFETCH(int, jobs);
    QFETCH(bool, mp4First);
    // clip.mp4 is a source of this batch; clip.mkv's result would be called clip.mp4.
    const QString mp4 = copy(m_mp4, QStringLiteral("clip.mp4"));
    const QString mkv = m_folder + QStringLiteral("/clip.mkv");
    QVERIFY(remux(m_avi, mkv));
    // Taken before the batch, as the reference for the check that the source was left alone.
    const QByteArray original = digest(mp4);

    BatchFixture f;
    // The order matters because the row that wants the name clip.mp4 may come before or after the
    // row that reads from it.
    for (const QString &input : mp4First ? QStringList{mp4, mkv} : QStringList{mkv, mp4})
        QVERIFY(f.rows.AddToList(input));
    QCOMPARE(f.convert(job(rule, jobs)), BatchEnd::Finished);

    // Holds for the overwrite rule too: that rule covers files found at the output, not the
    // sources of the batch.
    QCOMPARE(digest(mp4), original);
    QCOMPARE(f.driver.state().ErrorCount(), 0);
    // Both rows made a result of their own, next to the sources.
    const QStringList results = {QStringLiteral("clip_NEW.mp4"), QStringLiteral("clip_NEW_001.mp4")};
    // clip.mp4 cannot be converted onto itself, and clip.mkv may not take that name either, so
    // both turn to clip_NEW.mp4 and one gets the number. Which row gets which name is left open.
    // The skip rule skips neither.
    for (const QString &result : results)
        QVERIFY2(isPspVideo(m_folder + QLatin1Char('/') + result), qPrintable(result));
    // The complete listing shows that no working file stayed behind.
    QCOMPARE(namesIn(m_folder), (QStringList{QStringLiteral("clip.mkv"), QStringLiteral("clip.mp4")} + results));
}

void TestBatchClaims::resultOfAnotherRowIsKept_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<int>("jobs");
    for (const int jobs : {1, 2}) {
        for (const auto &[rule, name] : {std::pair{Overwrite, "overwrite"}, {Rename, "rename"}, {Skip, "skip"}})
            QTest::addRow("%s, jobs %d", name, jobs) << int(rule) << jobs;
    }
}

// The rule is about files that were there before the batch. A clash between two of its rows ends
// in a numbered name under each rule, even skip and overwrite.
void TestBatchClaims::resultOfAnotherRowIsKept()
{
    QFETCH(int, rule);
    QFETCH(int, jobs);
    // Two sources in two folders, both written to one output folder as a.mp4.
    const QString first = m_folder + QStringLiteral("/one");
    const QString second = m_folder + QStringLiteral("/two");
    const QString out = m_folder + QStringLiteral("/out");
    for (const QString &folder : {first, second, out})
        QVERIFY(QDir().mkpath(folder));
    BatchFixture f;
    QVERIFY(f.rows.AddToList(copy(m_avi, QStringLiteral("a.avi"), first)));
    QVERIFY(f.rows.AddToList(copy(m_avi, QStringLiteral("a.avi"), second)));
    BatchJob batch = job(rule, jobs);
    // With OutIn off, results go to OutDir instead of beside their sources, which makes the two
    // equal names meet.
    batch.options.OutIn = false;
    batch.options.OutDir = out;
    QCOMPARE(f.convert(batch), BatchEnd::Finished);

    // With two jobs as well, the plain name belongs to the first row of the list, not to the one
    // that finishes first.
    QCOMPARE(f.status(0), QStringLiteral("Done"));
    QCOMPARE(f.status(1), QStringLiteral("OK - Renamed"));
    QCOMPARE(namesIn(out), (QStringList{QStringLiteral("a.mp4"), QStringLiteral("a_001.mp4")}));
    QVERIFY(isPspVideo(out + QStringLiteral("/a.mp4")));
    QVERIFY(isPspVideo(out + QStringLiteral("/a_001.mp4")));
}

void TestBatchClaims::continuedBatchKeepsEarlierResults()
{
    // A batch of two rows was killed after its first row made a.mp4.
    const QString one = copy(m_avi, QStringLiteral("a.avi"));
    const QString two = m_folder + QStringLiteral("/a.mkv");
    QVERIFY(remux(m_avi, two));
    const QString result = m_folder + QStringLiteral("/a.mp4");
    // The user's MP4 plays the first row's result. Its bytes differ from what a conversion would
    // write, so the digest below reveals a replacement.
    QVERIFY(QFile::copy(m_mp4, result));
    const QByteArray made = digest(result);
    const QString journalPath = m_home.filePath(QStringLiteral("unfinished-batch.json"));
    {
        // The journal is driven by hand: batch started, row 0 done, and no batchEnded(). Leaving
        // the block destroys the objects, and only the file remains, as after a kill.
        FileListModel list;
        QVERIFY(list.AddToList(one));
        QVERIFY(list.AddToList(two));
        const QString ffmpeg;
        RecordingMessageSink messages;
        BatchJournal journal(journalPath, ffmpeg, messages);
        journal.batchStarted(job(Overwrite), list);
        journal.rowFinished(0, RowOutcome::Kind::Done, result);
    }

    const UnfinishedBatch found = findUnfinishedBatch(journalPath);
    QCOMPARE(found.kind, UnfinishedBatch::Kind::Found);
    BatchFixture f;
    QVERIFY(loadUnfinishedRows(found.record, f.rows));
    // The recorded job says overwrite, yet a.mp4 is a result of the same batch. The row of a.mkv,
    // which would write that name, has to move on to a_001.mp4.
    QCOMPARE(f.convert(found.record.job), BatchEnd::Finished);

    QCOMPARE(digest(result), made);
    QCOMPARE(f.status(1), QStringLiteral("OK - Renamed"));
    QVERIFY(isPspVideo(m_folder + QStringLiteral("/a_001.mp4")));
}

void TestBatchClaims::continuedListWordsOutcomesInItsLanguage_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<bool>("polishFirst");
    // The four numbers add up to 1 in each row although two files are listed, because the stopped
    // second row is in none of them.
    QTest::addColumn<QList<int>>("counts"); // done, failed, skipped, aborted
    QTest::addColumn<QString>("continued");
    // A result under a numbered name, or over the file that was there, counts as done.
    QTest::newRow("renamed, Polish then English") << int(Rename) << true << QList<int>{1, 0, 0, 0}
                                                  << QStringLiteral("OK - Renamed");
    QTest::newRow("overwritten, English then Polish") << int(Overwrite) << false << QList<int>{1, 0, 0, 0}
                                                      << QStringLiteral("OK - Nadpisano");
    QTest::newRow("skipped, Polish then English") << int(Skip) << true << QList<int>{0, 0, 1, 0}
                                                  << QStringLiteral("Skipped");
}

// A batch stopped by the program's end is continued by a program showing another language: the
// rows it finished say how they ended in that language.
void TestBatchClaims::continuedListWordsOutcomesInItsLanguage()
{
    QFETCH(int, rule);
    QFETCH(bool, polishFirst);
    QFETCH(QList<int>, counts);
    QFETCH(QString, continued);
    const QString one = copy(m_avi, QStringLiteral("a.avi"));
    const QString two = copy(m_avi, QStringLiteral("b.avi"));
    // With a.mp4 already there, the rule decides how the first row ends: renamed, overwritten or
    // skipped.
    QVERIFY(QFile::copy(m_mp4, m_folder + QStringLiteral("/a.mp4")));
    const QString journalPath = m_home.filePath(QStringLiteral("unfinished-batch.json"));
    Translators translators;
    // Set before the batch, so that the first row's status is worded in this language while it
    // runs.
    translators.apply(polishFirst ? Language::Polish : Language::English);
    {
        const QString ffmpeg;
        RecordingMessageSink messages;
        BatchJournal journal(journalPath, ffmpeg, messages);
        // The program is told to end during the second row: the journal stays for it.
        JournalUnlessEnded kept(journal, [] { return true; });
        BatchFixture f;
        f.driver.addObserver(kept);
        QVERIFY(f.rows.AddToList(one));
        QVERIFY(f.rows.AddToList(two));
        // The abort is requested from inside one of the batch's own events, so it arrives while
        // the batch is at work. The space at the end keeps the text from matching a longer total
        // such as "1/20".
        f.view.onEvent = [&f](const QString &event) {
            if (event.startsWith(QStringLiteral("row 1/2 ")))
                f.driver.requestAbort();
        };
        // Stopped rows do not change the return value; that the batch was cut short shows in the
        // counts.
        QCOMPARE(convertAll(f.driver, job(rule)), BatchEnd::Finished);
        QCOMPARE(f.view.summaries, 1);
        QCOMPARE((QList<int>{f.view.summary.done, f.view.summary.failed, f.view.summary.skipped,
                             f.view.summary.aborted}),
                 counts);
    }

    // Switched before the journal is read, so the finished row's status must be worded anew and
    // not repeated from the first run.
    translators.apply(polishFirst ? Language::English : Language::Polish);
    const UnfinishedBatch found = findUnfinishedBatch(journalPath);
    QCOMPARE(found.kind, UnfinishedBatch::Kind::Found);
    FileListModel list;
    QVERIFY(loadUnfinishedRows(found.record, list));
    const QString status = list.row(0).Status;
    // Language and journal are reset before the comparisons. A failing QCOMPARE leaves the
    // function at once, and the next row would start in Polish or find this row's journal.
    translators.apply(Language::English);
    discardUnfinishedBatch(journalPath);
    QCOMPARE(status, continued);
    // The second row was not finished, so it has to stay ticked for conversion.
    QVERIFY(list.isChecked(1));
}

void TestBatchClaims::stoppedRowGetsOnlyItsThumbnail()
{
    // The earlier run was stopped after a.avi's result took the name a.mp4, before its thumbnail.
    const QString input = copy(m_avi, QStringLiteral("a.avi"));
    const QString result = m_folder + QStringLiteral("/a.mp4");
    QVERIFY(QFile::copy(m_mp4, result));
    const QByteArray made = digest(result);
    BatchFixture f;
    QVERIFY(f.rows.AddToList(input));
    BatchJob batch = job(Rename, 1, true);
    // The first list names files this batch made earlier, the second ties such a file to its row,
    // here row 0. Under the rename rule an unrelated a.mp4 would send the result to a_001.mp4
    // instead.
    batch.earlierResults = {result};
    batch.ownResults = {{0, result}};
    QCOMPARE(f.convert(batch), BatchEnd::Finished);

    QCOMPARE(f.status(0), QStringLiteral("Done"));
    // The video is kept as it was, not converted a second time; only a.thm is new.
    QCOMPARE(digest(result), made);
    QVERIFY(isJpeg(m_folder + QStringLiteral("/a.thm")));
    QCOMPARE(namesIn(m_folder),
             (QStringList{QStringLiteral("a.avi"), QStringLiteral("a.mp4"), QStringLiteral("a.thm")}));
}

void TestBatchClaims::nameAnotherBatchIsWriting_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<bool>("existing"); // the user's a.mp4 is there
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("names");
    // The name is refused although no a.mp4 exists on disk: the other batch's claim is enough.
    QTest::newRow("rename") << int(Rename) << false << "OK - Renamed" << QStringList{"a.avi", "a_001.mp4"};
    // Replacing the user's file was asked for; replacing another batch's result was not.
    QTest::newRow("overwrite") << int(Overwrite) << true << "OK - Renamed"
                               << QStringList{"a.avi", "a.mp4", "a_001.mp4"};
    QTest::newRow("overwrite, name free") << int(Overwrite) << false << "OK - Renamed"
                                          << QStringList{"a.avi", "a_001.mp4"};
    QTest::newRow("skip") << int(Skip) << false << "Skipped" << QStringList{"a.avi"};
}

// Another batch, of this program or another one, is writing a.mp4 right now: whatever the rule,
// this batch's result never takes that name.
void TestBatchClaims::nameAnotherBatchIsWriting()
{
    QFETCH(int, rule);
    QFETCH(bool, existing);
    QFETCH(QString, outcome);
    QFETCH(QStringList, names);
    const QString input = copy(m_avi, QStringLiteral("a.avi"));
    const QString output = m_folder + QStringLiteral("/a.mp4");
    // Bytes that are no video, so any write to the file shows in the comparison at the end.
    if (existing)
        writeFileBytes(output, "the user's");
    // Plays the other batch. It has to live until the function ends, because a claim lasts only as
    // long as its owner, and shareClaims() comes before claim() so that other batches can see the
    // name.
    BatchClaims other;
    other.shareClaims();
    QVERIFY(other.claim(output));

    BatchFixture f;
    QVERIFY(f.rows.AddToList(input));
    QCOMPARE(f.convert(job(rule)), BatchEnd::Finished);

    QCOMPARE(f.status(0), outcome);
    QCOMPARE(namesIn(m_folder), names);
    // Even with the overwrite rule the user's file survives here, since its name is reserved by
    // the other batch.
    if (existing)
        QCOMPARE(readFileBytes(output), QByteArray("the user's"));
    if (names.contains(QStringLiteral("a_001.mp4")))
        QVERIFY(isPspVideo(m_folder + QStringLiteral("/a_001.mp4")));
}

void TestBatchClaims::reservationLastsAsLongAsItsBatch_data()
{
    QTest::addColumn<QString>("holder");
    // Whether a second batch can still get the name.
    QTest::addColumn<bool>("free");
    QTest::newRow("batch running") << "running" << false;
    QTest::newRow("batch ended") << "ended" << true;
    QTest::newRow("program died") << "died" << true;
    // A script's names are written later, by whoever runs it: its batch shares none.
    QTest::newRow("batch not sharing its names") << "script" << true;
}

void TestBatchClaims::reservationLastsAsLongAsItsBatch()
{
    QFETCH(QString, holder);
    QFETCH(bool, free);
    const QString name = m_folder + QStringLiteral("/a.mp4");
    // Optional, so that the first batch can be ended in the middle of the test by destroying it.
    std::optional<BatchClaims> running;
    if (holder == QLatin1String("died")) {
        QVERIFY(fromRunThatDies([&name] {
            // Never deleted, so no destructor gives the name back. What is tested is that the end
            // of the run alone frees it.
            auto *claims = new BatchClaims;
            claims->shareClaims();
            // An empty answer means the claim failed, and the comparison outside notices that the
            // case was not set up.
            return claims->claim(name) ? QByteArray("claimed") : QByteArray();
        }) == QByteArray("claimed"));
    } else {
        running.emplace();
        if (holder != QLatin1String("script"))
            running->shareClaims();
        QVERIFY(running->claim(name));
        // Destroying the object is what ends its reservation.
        if (holder == QLatin1String("ended"))
            running.reset();
    }

    BatchClaims claims;
    claims.shareClaims();
    // A repeated claim has to answer like the first: true again for a name this object holds,
    // false again for one it was refused.
    QCOMPARE(claims.claim(name), free);
    // True in all rows, whether the name now belongs to this object or was refused to it.
    QCOMPARE(claims.isClaimed(name), true);
    // A name that cannot be had stays taken for this batch.
    QCOMPARE(claims.claim(name), free);
}

void TestBatchClaims::thumbnailFollowsTheRule_data()
{
    QTest::addColumn<int>("rule");
    // Empty when no new thumbnail may appear.
    QTest::addColumn<QString>("thumbnail");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("skip") << int(Skip) << "" << false;
    QTest::newRow("rename") << int(Rename) << "clip_001.thm" << false;
    QTest::newRow("overwrite") << int(Overwrite) << "clip.thm" << true;
}

void TestBatchClaims::thumbnailFollowsTheRule()
{
    QFETCH(int, rule);
    QFETCH(QString, thumbnail);
    QFETCH(bool, replaced);
    // The user's own picture has the name the thumbnail would get; the video's name is free.
    const QString input = copy(m_avi, QStringLiteral("clip.avi"));
    const QString users = m_folder + QStringLiteral("/clip.thm");
    // Not a JPEG, so isJpeg() cannot take the user's picture for a thumbnail made by the batch.
    writeFileBytes(users, "the user's picture");

    BatchFixture f;
    QVERIFY(f.rows.AddToList(input));
    QCOMPARE(f.convert(job(rule, 1, true)), BatchEnd::Finished);

    // The row counts as done under the skip rule too: only the thumbnail's name was taken, and
    // leaving it out is no error.
    QCOMPARE(f.status(0), QStringLiteral("Done"));
    QCOMPARE(f.driver.state().ErrorCount(), 0);
    // Both sides are booleans: the old text must still be there exactly when the row expects no
    // replacement.
    QCOMPARE(readFileBytes(users) == "the user's picture", !replaced);
    if (!thumbnail.isEmpty())
        QVERIFY(isJpeg(m_folder + QLatin1Char('/') + thumbnail));
    else
        QVERIFY(f.log().contains(QStringLiteral("exists and was kept")));
    // Three names are clip.avi, clip.mp4 and clip.thm; the rename rule adds clip_001.thm as a
    // fourth.
    QCOMPARE(namesIn(m_folder).size(), thumbnail == QLatin1String("clip_001.thm") ? 4 : 3);
}

void TestBatchClaims::rowEndsAfterItsThumbnail()
{
    BatchFixture f;
    ThumbnailAtRowEnd observer;
    // Added before the batch starts, so that it sees both rows end.
    f.driver.addObserver(observer);
    QVERIFY(f.rows.AddToList(copy(m_avi, QStringLiteral("a.avi"))));
    QVERIFY(f.rows.AddToList(copy(m_avi, QStringLiteral("b.avi"))));
    QCOMPARE(f.convert(job(Rename, 1, true)), BatchEnd::Finished);
    // Comparing the whole list also proves that exactly two rows were reported.
    QCOMPARE(observer.seen, (QList<bool>{true, true}));
}

void TestBatchClaims::caseInsensitiveStick_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rule");
    // Two file systems and three rules give six rows.
    for (const char *kind : {"fat", "exfat"}) {
        for (const auto &[rule, name] : {std::pair{Overwrite, "overwrite"}, {Rename, "rename"}, {Skip, "skip"}})
            QTest::addRow("%s, %s", kind, name) << QString::fromLatin1(kind) << int(rule);
    }
}

void TestBatchClaims::caseInsensitiveStick()
{
    QFETCH(QString, kind);
    QFETCH(int, rule);
    // Declared before the fixture and so destroyed after it: the stick is unmounted once the
    // batch's objects are gone.
    StickMount stick(m_folder, kind);
    if (stick.path().isEmpty())
        QSKIP("This file system cannot be mounted here (dosfstools and fusefat, or exfatprogs, exfat-fuse and a "
              "loop device, and /dev/fuse are needed).");
    // A camera's card: its own MVI_0001.THM beside the video, and an original CLIP.MP4 listed
    // together with a clip.avi whose result would be clip.mp4.
    const QString card = stick.path();
    // On a file system that ignores case, the thumbnail MVI_0001.thm and this file are one and the
    // same.
    const QString cameraThumb = card + QStringLiteral("/MVI_0001.THM");
    writeFileBytes(cameraThumb, "camera's own");
    const QString original = copy(m_mp4, QStringLiteral("CLIP.MP4"), card);
    // Checked on its own, because an empty path would make the digest comparison below
    // meaningless.
    QVERIFY(!original.isEmpty());
    const QByteArray originalDigest = digest(original);

    BatchFixture f;
    QVERIFY(f.rows.AddToList(copy(m_avi, QStringLiteral("MVI_0001.avi"), card)));
    QVERIFY(f.rows.AddToList(original));
    QVERIFY(f.rows.AddToList(copy(m_avi, QStringLiteral("clip.avi"), card)));
    QCOMPARE(f.convert(job(rule, 1, true)), BatchEnd::Finished);

    QCOMPARE(digest(original), originalDigest);
    // Only the overwrite rule may replace the camera's picture. Rename puts the new one beside it
    // with a number, and skip leaves it out.
    if (rule == Overwrite) {
        QVERIFY(isJpeg(cameraThumb));
    } else {
        QCOMPARE(readFileBytes(cameraThumb), QByteArray("camera's own"));
        if (rule == Rename)
            QVERIFY(isJpeg(card + QStringLiteral("/MVI_0001_001.thm")));
    }
    QVERIFY(isPspVideo(card + QStringLiteral("/MVI_0001.mp4")));
    // The original's own result, and clip.avi's, which may not take that name either.
    QVERIFY(isPspVideo(card + QStringLiteral("/CLIP_NEW.mp4")));
    // For clip.avi, clip.mp4 is the listed CLIP.MP4, and clip_NEW.mp4 is the CLIP_NEW.mp4 of the
    // row before it. A comparison that minded case would think both names free.
    QVERIFY(isPspVideo(card + QStringLiteral("/clip_NEW_001.mp4")));
}

QTEST_GUILESS_MAIN(TestBatchClaims)
#include "tst_batchclaims.moc"
