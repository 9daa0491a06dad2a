// The copy to a PSP's memory stick on a real FAT file system: names FAT refuses, the "If output
// file exists" rule on a file system that ignores case, a stick that fills up or is pulled out,
// and an abort. The files on the disk are only ever read.

#include "psp/fatnames.h"
#include "psp/pspcopier.h"
#include "psp/pspcopystep.h"
#include "util/workfile.h"

#include "fatstick.h"
#include "testfiles.h"
#include "testhome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every entry of `folder`, hidden ones too, sorted.
QStringList entries(const QString &folder)
{
    // Hidden entries are included so that a work file left behind, whose name starts with a dot,
    // makes a comparison fail. The expected lists have to be in the same sorted order.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// The bytes repeat every 251, which does not divide the usual block sizes, so a block that is
// missing or written in the wrong place changes the content. With seed 'a' (97), bytes 0 and 251
// are both 97. Different seeds tell files of the same size apart.
QByteArray pattern(qint64 size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(seed + i % 251);
    return bytes;
}

// A result of a batch on the disk: a video and its thumbnail, with their contents kept to compare.
struct DiskResult
{
    // Holds the paths of both files; the byte arrays below are what those files must still contain
    // after a copy.
    PspCopyItem item;
    QByteArray video;
    QByteArray thumbnail;

    // Creates both files at once, in whatever folder is given, even one on the stick. The
    // thumbnail uses the next seed, so a mix-up of the two contents would show.
    DiskResult(const QString &folder, const QString &stem, qint64 size, char seed)
        : item{folder + QLatin1Char('/') + stem + QStringLiteral(".mp4"),
               folder + QLatin1Char('/') + stem + QStringLiteral(".thm")}
        , video(pattern(size, seed))
        , thumbnail(pattern(2000, char(seed + 1)))
    {
        writeFileBytes(item.video, video);
        writeFileBytes(item.thumbnail, thumbnail);
    }

    // Reads both files again, which also notices a source that was moved or deleted.
    bool intact() const { return readFileBytes(item.video) == video && readFileBytes(item.thumbnail) == thumbnail; }
};

} // namespace

// Each test that needs a stick makes its own inside a temporary folder. The folder is declared
// before the stick, so the stick is destroyed first; the other way round the folder would be
// removed with the stick still mounted in it.
class TestPspCopier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void safeStem_data();
    void safeStem();
    void refusedNamesGetSafeOnes();
    void existingName_data();
    void existingName();
    void sameSafeNameTwiceIsNumbered();
    void resultAlreadyOnTheStick();
    void thumbnailTakenMeanwhile();
    void filesThatLookLikeWorkFilesKept_data();
    void filesThatLookLikeWorkFilesKept();
    void stickFullLeavesNothing();
    void stickPulledOutMidCopy();
    void abortMidCopy();
    void stickLeavesNothingMounted_data();
    void stickLeavesNothingMounted();

private:
    // The records of the work files made go to a data folder of the test's own.
    TestHome m_home;

    // Skips the test where no FAT stick can be mounted.
    static bool mounted(const FatStick &stick);
};

// An empty path means that nothing could be mounted. This only tells; the tests call QSKIP
// themselves, because the macro returns from the function it stands in.
bool TestPspCopier::mounted(const FatStick &stick)
{
    return !stick.path().isEmpty();
}

// Stem and extension together may take 255 bytes in UTF-8 as well as 255 UTF-16 units. With ".mp4"
// that leaves 251 for the stem: 125 characters of two bytes make 250 and one more would make 252;
// 62 of four bytes make 248 and one more would again make 252.
void TestPspCopier::safeStem_data()
{
    QTest::addColumn<QString>("stem");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("expected");
    QTest::newRow("kept") << QStringLiteral("Holiday 2024 (1)") << QStringLiteral(".mp4")
                          << QStringLiteral("Holiday 2024 (1)");
    // Each refused character becomes one underscore, so the length of the name does not change.
    QTest::newRow("refused characters") << QStringLiteral("a\"b*c:d<e>f?g\\h|i") << QStringLiteral(".mp4")
                                        << QStringLiteral("a_b_c_d_e_f_g_h_i");
    QTest::newRow("control characters") << QStringLiteral("tab\there\x01") << QStringLiteral(".mp4")
                                        << QStringLiteral("tab_here_");
    // Dots and spaces are taken off the end in any mixture, not just one kind or one character.
    QTest::newRow("trailing dots and spaces") << QStringLiteral("end. . ") << QStringLiteral(".mp4")
                                              << QStringLiteral("end");
    // Stripping would leave an empty stem, so an underscore takes its place.
    QTest::newRow("nothing left") << QStringLiteral(" .") << QStringLiteral(".mp4") << QStringLiteral("_");
    // 255 less the four characters of ".mp4" is 251.
    QTest::newRow("too long") << QString(300, QLatin1Char('a')) << QStringLiteral(".mp4")
                              << QString(251, QLatin1Char('a'));
    // The longer extension costs the stem one more character, so the limit depends on the
    // extension that is passed in.
    QTest::newRow("too long for the longer extension") << QString(300, QLatin1Char('a')) << QStringLiteral(".jpeg")
                                                       << QString(250, QLatin1Char('a'));
    // Two bytes each in UTF-8: the bytes run out before the UTF-16 units do.
    QTest::newRow("too many bytes") << QString(200, QChar(0xE9)) << QStringLiteral(".mp4")
                                    << QString(125, QChar(0xE9));
    // Never cut between the halves of a character outside the BMP (4 bytes, 2 units each).
    QTest::newRow("surrogate pairs") << QString::fromUtf8("\xF0\x9F\x8E\xAC").repeated(100) << QStringLiteral(".mp4")
                                     << QString::fromUtf8("\xF0\x9F\x8E\xAC").repeated(62);
}

// The full name is checked as well as the stem, because the length limit applies to both parts
// together.
void TestPspCopier::safeStem()
{
    QFETCH(QString, stem);
    QFETCH(QString, extension);
    QFETCH(QString, expected);
    const QString safe = FatNames::safeStem(stem, extension);
    QCOMPARE(safe, expected);
    QVERIFY(FatNames::isSafeName(safe + extension));
}

void TestPspCopier::refusedNamesGetSafeOnes()
{
    QTemporaryDir disk;
    FatStick stick(disk.path(), 16);
    if (!mounted(stick))
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    // The name holds '?' and ':', which FAT refuses; the blanks are allowed and have to stay.
    const DiskResult result(disk.path(), QStringLiteral("Who? Me: again"), 300000, 'a');

    PspCopier copier(stick.path(), OutputExistsRule::Rename);
    // copy() answers with one outcome per item in the order of the items, which the tests with two
    // results depend on.
    const QList<PspCopyOutcome> outcomes = copier.copy({result.item});

    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.at(0).kind, PspCopyOutcome::Kind::Copied);
    const QString video = stick.path() + QStringLiteral("/VIDEO");
    QCOMPARE(outcomes.at(0).target, video + QStringLiteral("/Who_ Me_ again.mp4"));
    QVERIFY(stick.cycle());
    // The thumbnail gets the same safe stem as its video, and no work file is left beside them.
    QCOMPARE(entries(video), QStringList({QStringLiteral("Who_ Me_ again.mp4"), QStringLiteral("Who_ Me_ again.thm")}));
    QCOMPARE(readFileBytes(video + QStringLiteral("/Who_ Me_ again.mp4")), result.video);
    QCOMPARE(readFileBytes(video + QStringLiteral("/Who_ Me_ again.thm")), result.thumbnail);
    QVERIFY(result.intact());
}

// clip.MP4 and clip.mp4 are the same name on FAT, so each rule is put to the test although the
// spelling differs.
void TestPspCopier::existingName_data()
{
    QTest::addColumn<OutputExistsRule>("rule");
    QTest::addColumn<PspCopyOutcome::Kind>("kind");
    QTest::addColumn<QStringList>("names");
    // The stick holds VIDEO/clip.MP4; the result is clip.mp4 with its clip.thm.
    QTest::newRow("skip") << OutputExistsRule::Skip << PspCopyOutcome::Kind::Skipped
                          << QStringList{QStringLiteral("clip.MP4")};
    // The entry keeps its old spelling, clip.MP4, and only its content is new.
    QTest::newRow("overwrite") << OutputExistsRule::Overwrite << PspCopyOutcome::Kind::Overwritten
                               << QStringList{QStringLiteral("clip.MP4"), QStringLiteral("clip.thm")};
    // Video and thumbnail get the same number although clip.thm itself was free, so that the two
    // still belong together.
    QTest::newRow("rename") << OutputExistsRule::Rename << PspCopyOutcome::Kind::Renamed
                            << QStringList{QStringLiteral("clip.MP4"), QStringLiteral("clip_001.mp4"),
                                           QStringLiteral("clip_001.thm")};
}

void TestPspCopier::existingName()
{
    QFETCH(OutputExistsRule, rule);
    QFETCH(PspCopyOutcome::Kind, kind);
    QFETCH(QStringList, names);
    QTemporaryDir disk;
    FatStick stick(disk.path(), 16);
    if (!mounted(stick))
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const QString video = stick.path() + QStringLiteral("/VIDEO");
    QVERIFY(QDir().mkpath(video));
    // Differs from the result in size and seed, so that old and new content cannot be confused.
    const QByteArray before = pattern(100000, 'z');
    writeFileBytes(video + QStringLiteral("/clip.MP4"), before);
    const DiskResult result(disk.path(), QStringLiteral("clip"), 200000, 'a');

    // A fresh copier for each row, as the rule is fixed when it is made.
    const QList<PspCopyOutcome> outcomes = PspCopier(stick.path(), rule).copy({result.item});

    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.at(0).kind, kind);
    QVERIFY(stick.cycle());
    QCOMPARE(entries(video), names);
    // Only Overwrite may change this file; Skip and Rename must leave every byte of it.
    QCOMPARE(readFileBytes(video + QStringLiteral("/clip.MP4")),
             rule == OutputExistsRule::Overwrite ? result.video : before);
    if (rule == OutputExistsRule::Rename) {
        QCOMPARE(readFileBytes(video + QStringLiteral("/clip_001.mp4")), result.video);
        QCOMPARE(readFileBytes(video + QStringLiteral("/clip_001.thm")), result.thumbnail);
    }
    QVERIFY(result.intact());
}

void TestPspCopier::sameSafeNameTwiceIsNumbered()
{
    // Both become "a_": the second must not be skipped as if the stick had held it before.
    QTemporaryDir disk;
    FatStick stick(disk.path(), 16);
    if (!mounted(stick))
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    // The names are valid and distinct on the disk and become the same only once '?' and ':' are
    // both replaced.
    const DiskResult first(disk.path(), QStringLiteral("a?"), 1000, 'a');
    const DiskResult second(disk.path(), QStringLiteral("a:"), 1000, 'b');

    // Both items go into one call. In existingName() the rule Skip leaves a taken name uncopied,
    // but here the name was taken by the first item of the same call, so the second gets a number
    // instead.
    const QList<PspCopyOutcome> outcomes
        = PspCopier(stick.path(), OutputExistsRule::Skip).copy({first.item, second.item});

    QCOMPARE(outcomes.size(), 2);
    QCOMPARE(outcomes.at(0).kind, PspCopyOutcome::Kind::Copied);
    QCOMPARE(outcomes.at(1).kind, PspCopyOutcome::Kind::Renamed);
    const QString video = stick.path() + QStringLiteral("/VIDEO");
    QCOMPARE(readFileBytes(video + QStringLiteral("/a_.mp4")), first.video);
    // The stem "a_" followed by "_001" gives the two underscores.
    QCOMPARE(readFileBytes(video + QStringLiteral("/a__001.mp4")), second.video);
    QCOMPARE(readFileBytes(video + QStringLiteral("/a__001.thm")), second.thumbnail);
}

void TestPspCopier::resultAlreadyOnTheStick()
{
    // The batch wrote straight into the stick's VIDEO folder: nothing to copy, no numbered twin.
    QTemporaryDir disk;
    FatStick stick(disk.path(), 16);
    if (!mounted(stick))
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const QString video = stick.path() + QStringLiteral("/VIDEO");
    QVERIFY(QDir().mkpath(video));
    // The files are created in the target folder itself, so source and target are one and the
    // same.
    const DiskResult result(video, QStringLiteral("clip"), 5000, 'a');

    // Rename is the rule that would show the mistake: going by the taken name alone would produce
    // clip_001.mp4 beside the original.
    const QList<PspCopyOutcome> outcomes = PspCopier(stick.path(), OutputExistsRule::Rename).copy({result.item});

    QCOMPARE(outcomes.size(), 1);
    QCOMPARE(outcomes.at(0).kind, PspCopyOutcome::Kind::Copied);
    // The outcome names the existing file as the target, and the item counts as copied rather than
    // skipped.
    QCOMPARE(outcomes.at(0).target, result.item.video);
    QVERIFY(stick.cycle());
    QCOMPARE(entries(video), QStringList({QStringLiteral("clip.mp4"), QStringLiteral("clip.thm")}));
    QVERIFY(result.intact());
}

// Another program takes the thumbnail's name on the stick while the thumbnail is copied: the video
// is on the stick, what the other program wrote is kept, and the outcome names the missing
// thumbnail.
void TestPspCopier::thumbnailTakenMeanwhile()
{
    QTemporaryDir disk;
    FatStick stick(disk.path(), 16);
    if (!mounted(stick))
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const DiskResult result(disk.path(), QStringLiteral("clip"), 5000, 'a');
    const QString video = stick.path() + QStringLiteral("/VIDEO");
    // Free when the copy starts, so the copier settles on the name clip for both files.
    const QString taken = video + QStringLiteral("/clip.thm");

    PspCopier copier(stick.path(), OutputExistsRule::Rename);
    // Progress that names clip.thm comes while the thumbnail is being copied, which is after the
    // target name was chosen. The exists() test makes the other program write only once, however
    // often progress is reported.
    copier.setProgress([&taken](const QString &name, qint64, qint64) {
        if (name == QLatin1String("clip.thm") && !QFile::exists(taken))
            writeFileBytes(taken, "another program's");
    });
    const QList<PspCopyOutcome> outcomes = copier.copy({result.item});

    QCOMPARE(outcomes.size(), 1);
    // The kind describes the video. A thumbnail that is lost shows only in its empty target and in
    // the error text.
    QCOMPARE(outcomes.at(0).kind, PspCopyOutcome::Kind::Copied);
    QCOMPARE(outcomes.at(0).target, video + QStringLiteral("/clip.mp4"));
    QCOMPARE(outcomes.at(0).thumbnailTarget, QString());
    QVERIFY2(outcomes.at(0).error.contains(taken), qPrintable(outcomes.at(0).error));
    // Such an outcome gives two texts, one for the video that arrived and one for the thumbnail
    // that did not.
    const QStringList texts = PspCopyStep::outcomeTexts(outcomes.at(0));
    QCOMPARE(texts.size(), 2);
    QCOMPARE(texts.at(0), QStringLiteral("Copied to the PSP: %1 -> %2/clip.mp4").arg(result.item.video, video));
    QVERIFY2(texts.at(1).startsWith(QStringLiteral("Thumbnail not copied to the PSP: ") + result.item.thumbnail),
             qPrintable(texts.at(1)));
    QVERIFY(stick.cycle());
    QCOMPARE(entries(video), QStringList({QStringLiteral("clip.mp4"), QStringLiteral("clip.thm")}));
    // The copier may not replace a file that appeared after it chose the name.
    QCOMPARE(readFileBytes(taken), QByteArray("another program's"));
    QCOMPARE(readFileBytes(video + QStringLiteral("/clip.mp4")), result.video);
    QVERIFY(result.intact());
}

void TestPspCopier::filesThatLookLikeWorkFilesKept_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("dated notes") << ".notes.quorvex-20240101.txt";
    // Shares its stem with the clip.mp4 copied below, so it is the closest match to a work file
    // the copier could make for that result.
    QTest::newRow("shaped like the copy's work file") << ".clip.quorvex-AbCdEfGh.mp4";
}

// Files on the stick with names like those of work files are the user's: a copy leaves them be.
void TestPspCopier::filesThatLookLikeWorkFilesKept()
{
    QFETCH(QString, name);
    QTemporaryDir disk;
    FatStick stick(disk.path(), 16);
    if (!mounted(stick))
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const QString video = stick.path() + QStringLiteral("/VIDEO");
    QVERIFY(QDir().mkpath(video));
    // Written before the copy, so that cleaning up by the shape of the name alone would remove it.
    writeFileBytes(video + QLatin1Char('/') + name, "the user's");
    // Two results, so that the file has to survive the end of one copy and the start of the next.
    const DiskResult first(disk.path(), QStringLiteral("clip"), 5000, 'a');
    const DiskResult second(disk.path(), QStringLiteral("other"), 5000, 'b');

    const QList<PspCopyOutcome> outcomes
        = PspCopier(stick.path(), OutputExistsRule::Rename).copy({first.item, second.item});

    QCOMPARE(outcomes.size(), 2);
    QCOMPARE(outcomes.at(0).kind, PspCopyOutcome::Kind::Copied);
    QCOMPARE(outcomes.at(1).kind, PspCopyOutcome::Kind::Copied);
    QVERIFY(stick.cycle());
    QCOMPARE(readFileBytes(video + QLatin1Char('/') + name), QByteArray("the user's"));
    QStringList expected{name, QStringLiteral("clip.mp4"), QStringLiteral("clip.thm"), QStringLiteral("other.mp4"),
                         QStringLiteral("other.thm")};
    // The name differs from row to row, so the list is sorted here to match the order of
    // entries().
    expected.sort();
    QCOMPARE(entries(video), expected);
}

// The small result fits and the large one, 3145728 bytes of video, does not. The failure must not
// undo the copy made before it.
void TestPspCopier::stickFullLeavesNothing()
{
    QTemporaryDir disk;
    FatStick stick(disk.path(), 2);
    if (!mounted(stick))
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const DiskResult small(disk.path(), QStringLiteral("small"), 100000, 'a');
    const DiskResult large(disk.path(), QStringLiteral("large"), 3 * 1024 * 1024, 'b');

    const QList<PspCopyOutcome> outcomes
        = PspCopier(stick.path(), OutputExistsRule::Rename).copy({small.item, large.item});

    QCOMPARE(outcomes.size(), 2);
    QCOMPARE(outcomes.at(0).kind, PspCopyOutcome::Kind::Copied);
    QCOMPARE(outcomes.at(1).kind, PspCopyOutcome::Kind::Failed);
    // The error has to name the file, as a batch can hold many.
    QVERIFY2(outcomes.at(1).error.contains(QStringLiteral("large.mp4")), qPrintable(outcomes.at(1).error));
    QVERIFY(stick.cycle());
    // entries() lists hidden files too, so this also proves that the part written before the stick
    // was full is gone.
    QCOMPARE(entries(stick.path() + QStringLiteral("/VIDEO")),
             QStringList({QStringLiteral("small.mp4"), QStringLiteral("small.thm")}));
    QVERIFY(small.intact());
    QVERIFY(large.intact());
}

void TestPspCopier::stickPulledOutMidCopy()
{
    QTemporaryDir disk;
    FatStick stick(disk.path(), 16);
    if (!mounted(stick))
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    // pull() is possible only for a stick served from user space, so one mounted by the kernel
    // ends the test here.
    if (!stick.userSpace())
        QSKIP("A stick mounted by the kernel cannot be pulled out here");
    const DiskResult first(disk.path(), QStringLiteral("first"), 3 * 1024 * 1024, 'a');
    const DiskResult second(disk.path(), QStringLiteral("second"), 100000, 'b');

    PspCopier copier(stick.path(), OutputExistsRule::Rename);
    // The first report of progress pulls the stick, and that happens inside copy(), with the first
    // video not finished yet.
    copier.setProgress([&stick](const QString &, qint64, qint64) { stick.pull(); });
    const QList<PspCopyOutcome> outcomes = copier.copy({first.item, second.item});

    QCOMPARE(outcomes.size(), 2);
    QCOMPARE(outcomes.at(0).kind, PspCopyOutcome::Kind::Failed);
    // The second item can no longer succeed, but it still gets an outcome of its own instead of
    // being dropped from the list.
    QCOMPARE(outcomes.at(1).kind, PspCopyOutcome::Kind::Failed);
    QVERIFY(first.intact());
    QVERIFY(second.intact());

    // Plugged in again: no file under a name the PSP lists; at most the hidden work file that the
    // pulled copy could no longer remove.
    QVERIFY(stick.remount());
    const QString video = stick.path() + QStringLiteral("/VIDEO");
    // An empty folder passes as well. A file named first.mp4 would fail, as it lacks the prefix of
    // a work file, and so would anything of the second result.
    for (const QString &name : entries(video))
        QVERIFY2(name.startsWith(WorkFile::namePrefix(QStringLiteral("first.mp4"))), qPrintable(name));
}

// The stick stays usable here, so unlike after pulling it out nothing may remain, not even a
// hidden work file.
void TestPspCopier::abortMidCopy()
{
    QTemporaryDir disk;
    FatStick stick(disk.path(), 16);
    if (!mounted(stick))
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const DiskResult first(disk.path(), QStringLiteral("first"), 3 * 1024 * 1024, 'a');
    const DiskResult second(disk.path(), QStringLiteral("second"), 100000, 'b');

    PspCopier copier(stick.path(), OutputExistsRule::Rename);
    // cancel() is called from the callback, that is while copy() is still running further up the
    // stack; it must work from there.
    copier.setProgress([&copier](const QString &, qint64, qint64) { copier.cancel(); });
    const QList<PspCopyOutcome> outcomes = copier.copy({first.item, second.item});

    QCOMPARE(outcomes.size(), 2);
    QCOMPARE(outcomes.at(0).kind, PspCopyOutcome::Kind::Aborted);
    // The second item was never begun, yet it is reported as aborted so that the number of
    // outcomes matches the number of items.
    QCOMPARE(outcomes.at(1).kind, PspCopyOutcome::Kind::Aborted);
    QVERIFY(stick.cycle());
    // A folder that does not exist lists as empty too, so this holds whether or not VIDEO was
    // created before the abort.
    QCOMPARE(entries(stick.path() + QStringLiteral("/VIDEO")), QStringList());
    QVERIFY(first.intact());
    QVERIFY(second.intact());
}


void TestPspCopier::stickLeavesNothingMounted_data()
{
    QTest::addColumn<bool>("busy");
    QTest::newRow("idle") << false;
    // A test that failed half-way may still hold a file open on the stick.
    QTest::newRow("busy") << true;
}

// Checks the FatStick helper itself: once it is destroyed nothing may be mounted, even if a file
// on it is still open.
void TestPspCopier::stickLeavesNothingMounted()
{
    QFETCH(bool, busy);
    QTemporaryDir disk;
    QString mountPoint;
    // Declared outside the inner block so that it outlives the stick; in the busy case its
    // descriptor is still open when the stick is destroyed.
    QFile open;
    {
        FatStick stick(disk.path(), 2);
        if (!mounted(stick))
            QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
        // Kept in a variable because the stick is gone when the path is needed below.
        mountPoint = stick.path();
        // Opening creates the file but no folder, so this relies on the stick having a PSP folder
        // from the start.
        open.setFileName(mountPoint + QStringLiteral("/PSP/open.bin"));
        QVERIFY(open.open(QIODevice::WriteOnly));
        if (!busy)
            open.close();
    }
    // Has an effect only in the busy case; closing a QFile that is not open does nothing.
    open.close();
    // QStorageInfo finds the volume that holds a path. With nothing mounted there, that is the
    // volume of a folder further up, so a root equal to the mount point means the stick is still
    // mounted.
    QStorageInfo volume(mountPoint);
    volume.refresh();
    QVERIFY2(volume.rootPath() != QFileInfo(mountPoint).canonicalFilePath(), qPrintable(mountPoint));
    // A folder with something mounted in it cannot be removed, so this confirms the unmounting a
    // second way.
    QVERIFY(disk.remove());
    QVERIFY(!QFileInfo::exists(disk.path()));
}

QTEST_GUILESS_MAIN(TestPspCopier)
#include "tst_pspcopier.moc"
