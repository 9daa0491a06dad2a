// quorvex-cli convert --to-psp: real conversions copied onto a FAT stick image, the stick named
// or found, and a batch that would not fit refused before anything runs.

#include "clirun.h"
#include "fakeencoder.h"
#include "fatstick.h"
#include "lavficlips.h"
#include "testfiles.h"
#include "testhome.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <csignal>

namespace {

// Hidden and system files are listed too, so a leftover the CLI leaves on the stick makes an exact
// comparison fail. The list is sorted by name, which the callers that index into it rely on. A
// folder that does not exist gives an empty list.
QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// Each test builds its own temporary folder and FAT stick images, runs the CLI as a separate
// process, and judges it by exit code, printed messages and the files left on disk and stick. The
// folder is declared before the sticks in it, so C++ destroys the sticks first, while the folder
// holding them still exists. Where no FAT file system can be mounted, a test skips instead of
// failing.
class TestCliPsp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesWithSafeNames_data();
    void copiesWithSafeNames();
    void skipKeepsTheStickFile();
    void tooSmallRefusedBeforeAnything();
    void stickNotFoundOrSeveral();
    void notAPsp();
    void mountPointThatIsNoStick_data();
    void mountPointThatIsNoStick();
    void batchThumbnailReachesTheStick();
    void continuedBatchCopiesEveryResult();

private:
    // Shared by all the tests, as a member of the test object, and so in place before the first
    // CLI run. The journal of a stopped batch is looked up in it.
    TestHome m_home;
};

void TestCliPsp::copiesWithSafeNames_data()
{
    QTest::addColumn<bool>("joined");
    QTest::newRow("--to-psp MOUNTPOINT") << false;
    QTest::newRow("--to-psp=MOUNTPOINT") << true;
}

void TestCliPsp::copiesWithSafeNames()
{
    QFETCH(bool, joined);
    QTemporaryDir disk;
    FatStick stick(disk.path(), 8);
    if (stick.path().isEmpty())
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    // FAT cannot store the question mark or the colon. Each becomes an underscore on the stick, so
    // "Who? Me: 1" turns into "Who_ Me_ 1", while spaces stay.
    const QString clip = disk.filePath(QStringLiteral("Who? Me: 1.avi"));
    QVERIFY(LavfiClips::make(clip, 1));

    // The mount point is one argument with the option or an argument of its own. The clip follows
    // in both cases and must still be read as the input.
    const QStringList toPsp = joined ? QStringList{QStringLiteral("--to-psp=") + stick.path()}
                                     : QStringList{QStringLiteral("--to-psp"), stick.path()};
    const CliRun run = runCli(QStringList{QStringLiteral("convert")} + toPsp + QStringList{clip});

    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    // Only the copy is renamed: the result beside the clip keeps the characters FAT refuses.
    const QString output = disk.filePath(QStringLiteral("Who? Me: 1.mp4"));
    QVERIFY(QFileInfo(output).isFile());
    const QString video = stick.path() + QStringLiteral("/VIDEO");
    QVERIFY2(run.out.contains(QStringLiteral("Copied to the PSP: %1 -> %2/Who_ Me_ 1.mp4").arg(output, video)),
             qPrintable(run.out));
    QVERIFY(stick.cycle());
    const QStringList names = entries(video);
    // Exactly the video and its thumbnail. The check also guards the at(0) and at(1) below, since
    // QCOMPARE leaves the test when the count is wrong.
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.at(0), QStringLiteral("Who_ Me_ 1.mp4"));
    // The thumbnail keeps the video's stem, with its own extension.
    QCOMPARE(QFileInfo(names.at(1)).completeBaseName(), QStringLiteral("Who_ Me_ 1"));
    QCOMPARE(readFileBytes(video + QStringLiteral("/Who_ Me_ 1.mp4")), readFileBytes(output));
    // In an MP4 file, bytes 0 to 3 are the size of the first box, 4 to 7 its type, ftyp, and 8 to
    // 11 the major brand. Twelve bytes are therefore enough to read the brand.
    QCOMPARE(LavfiClips::head(video + QStringLiteral("/Who_ Me_ 1.mp4"), 12).mid(8, 4), QByteArray("MSNV"));
    const QString thumbnail = disk.filePath(QStringLiteral("Who? Me: 1.") + QFileInfo(names.at(1)).suffix());
    QCOMPARE(readFileBytes(video + QLatin1Char('/') + names.at(1)), readFileBytes(thumbnail));
}

void TestCliPsp::skipKeepsTheStickFile()
{
    QTemporaryDir disk;
    FatStick stick(disk.path(), 8);
    if (stick.path().isEmpty())
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const QString video = stick.path() + QStringLiteral("/VIDEO");
    QVERIFY(QDir().mkpath(video));
    // The upper-case extension matters: FAT ignores case when it looks up names, so clip.MP4
    // already occupies the name clip.mp4.
    writeFileBytes(video + QStringLiteral("/clip.MP4"), "the user's own");
    const QString clip = disk.filePath(QStringLiteral("clip.avi"));
    QVERIFY(LavfiClips::make(clip, 1));

    const CliRun run = runCli({QStringLiteral("convert"), QStringLiteral("--if-exists"), QStringLiteral("skip"),
                            QStringLiteral("--to-psp"), stick.path(), clip});

    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    QVERIFY2(run.out.contains(QStringLiteral("Not copied to the PSP, the name is taken there: ")
                              + disk.filePath(QStringLiteral("clip.mp4"))),
             qPrintable(run.out));
    QVERIFY(stick.cycle());
    // One entry means that neither a renamed video nor a thumbnail without its video was put on
    // the stick.
    QCOMPARE(entries(video), QStringList{QStringLiteral("clip.MP4")});
    QCOMPARE(readFileBytes(video + QStringLiteral("/clip.MP4")), QByteArray("the user's own"));
}

void TestCliPsp::tooSmallRefusedBeforeAnything()
{
    QTemporaryDir disk;
    FatStick stick(disk.path(), 1);
    if (stick.path().isEmpty())
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const QString clip = disk.filePath(QStringLiteral("long.avi"));
    // The clip is made with 20 where the other tests use 1, and the stick with 1 where they use 2
    // or 8, so that the estimate exceeds the free space.
    QVERIFY(LavfiClips::make(clip, 20));
    // Read before the run, because it is compared with the figure the CLI prints.
    const qint64 free = QStorageInfo(stick.path()).bytesAvailable();

    const CliRun run = runCli({QStringLiteral("convert"), QStringLiteral("--to-psp"), stick.path(), clip});

    QCOMPARE(run.exitCode, 2);
    static const QRegularExpression numbers(
        QStringLiteral("need about ([0-9]+) MB, the memory stick has ([0-9]+) MB free"));
    const QRegularExpressionMatch match = numbers.match(run.err);
    QVERIFY2(match.hasMatch(), qPrintable(run.err));
    // The free space is rounded down to whole MB: 1,500,000 bytes are 1.43 MB and must be printed
    // as 1.
    QCOMPARE(match.captured(2).toLongLong(), qint64(std::floor(double(free) / (1024 * 1024))));
    // The comparison is strict on the printed numbers, so a refusal saying that 1 MB is needed and
    // 1 MB is free would fail.
    QVERIFY(match.captured(1).toLongLong() > match.captured(2).toLongLong());
    QVERIFY(!QFile::exists(disk.filePath(QStringLiteral("long.mp4"))));
    // The folder for the copies must not have been created either; case is ignored because FAT
    // does not tell VIDEO from video.
    QCOMPARE(entries(stick.path()).filter(QStringLiteral("VIDEO"), Qt::CaseInsensitive), QStringList());
}

void TestCliPsp::stickNotFoundOrSeveral()
{
    QTemporaryDir disk;
    const QString clip = disk.filePath(QStringLiteral("clip.avi"));
    QVERIFY(LavfiClips::make(clip, 1));
    {
        // Both sticks live in this inner block, so they are gone when the second run below looks
        // for a PSP. They share one folder and need different names.
        FatStick first(disk.path(), 2, QStringLiteral("first"));
        FatStick second(disk.path(), 2, QStringLiteral("second"));
        if (first.path().isEmpty() || second.path().isEmpty())
            QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
        // The clip comes straight after the option, yet must not be taken for a mount point: the
        // expected error is about how many PSPs were found.
        const CliRun run = runCli({QStringLiteral("convert"), QStringLiteral("--to-psp"), clip});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.err.contains(QStringLiteral("PSPs found; name the mount point of one")), qPrintable(run.err));
        QVERIFY2(run.err.contains(first.path()) && run.err.contains(second.path()), qPrintable(run.err));
        QVERIFY(!QFile::exists(disk.filePath(QStringLiteral("clip.mp4"))));
    }
    // With none mounted (as far as this machine's other users allow).
    const CliRun run = runCli({QStringLiteral("convert"), QStringLiteral("--to-psp"), clip});
    QCOMPARE(run.exitCode, 2);
    if (run.err.contains(QStringLiteral("PSPs found")))
        QSKIP("Another PSP is mounted on this machine");
    QVERIFY2(run.err.contains(QStringLiteral("no PSP found")), qPrintable(run.err));
    QVERIFY(!QFile::exists(disk.filePath(QStringLiteral("clip.mp4"))));
}

void TestCliPsp::notAPsp()
{
    QTemporaryDir disk;
    const QString clip = disk.filePath(QStringLiteral("clip.avi"));
    QVERIFY(LavfiClips::make(clip, 1));
    FatStick stick(disk.path(), 2);
    if (stick.path().isEmpty())
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    // QDir::rmdir removes only an empty folder and fails on a missing one, so this also checks
    // that the stick had a PSP folder. What remains is a mounted FAT file system without it.
    QVERIFY(QDir(stick.path()).rmdir(QStringLiteral("PSP")));

    const CliRun run = runCli({QStringLiteral("convert"), QStringLiteral("--to-psp"), stick.path(), clip});

    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(stick.path() + QStringLiteral(" has no PSP folder at its root")), qPrintable(run.err));
    QVERIFY(!QFile::exists(disk.filePath(QStringLiteral("clip.mp4"))));
}

void TestCliPsp::mountPointThatIsNoStick_data()
{
    QTest::addColumn<QString>("mountPoint");
    // Nothing by this name is ever created, while the folder of the next row is made in the test.
    QTest::newRow("mistyped") << QStringLiteral("typo");
    QTest::newRow("a folder where nothing is mounted") << QStringLiteral("plain");
}

// A named mount point that is not a PSP's refuses the batch, even while another PSP is the only
// one found.
void TestCliPsp::mountPointThatIsNoStick()
{
    QFETCH(QString, mountPoint);
    QTemporaryDir disk;
    const QString clip = disk.filePath(QStringLiteral("clip.avi"));
    QVERIFY(LavfiClips::make(clip, 1));
    QVERIFY(QDir(disk.path()).mkdir(QStringLiteral("plain")));
    FatStick stick(disk.path(), 2);
    if (stick.path().isEmpty())
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const QString named = disk.filePath(mountPoint);

    const CliRun run = runCli({QStringLiteral("convert"), QStringLiteral("--to-psp"), named, clip});

    QCOMPARE(run.exitCode, 2);
    QVERIFY2(run.err.contains(QStringLiteral("--to-psp: ") + named), qPrintable(run.err));
    QVERIFY(!QFile::exists(disk.filePath(QStringLiteral("clip.mp4"))));
    // The real stick stays untouched, which shows that the CLI did not fall back to it.
    QCOMPARE(entries(stick.path()).filter(QStringLiteral("VIDEO"), Qt::CaseInsensitive), QStringList());
}

// The thumbnail the batch made goes to the stick with its video, also when a picture of the
// user's took its usual name beside the video; each file copied is named.
void TestCliPsp::batchThumbnailReachesTheStick()
{
    QTemporaryDir disk;
    FatStick stick(disk.path(), 8);
    if (stick.path().isEmpty())
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const QString clip = disk.filePath(QStringLiteral("clip.avi"));
    QVERIFY(LavfiClips::make(clip, 1));
    const QString picture = disk.filePath(QStringLiteral("clip.thm"));
    writeFileBytes(picture, "the user's picture");
    QFile old(picture);
    // setFileTime needs an open file, and ReadWrite opens it without emptying it, so the contents
    // compared at the end survive. The picture ends up dated long before the batch.
    QVERIFY(old.open(QIODevice::ReadWrite));
    QVERIFY(old.setFileTime(QDateTime(QDate(2020, 5, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    old.close();

    const CliRun run = runCli({QStringLiteral("convert"), QStringLiteral("--to-psp"), stick.path(), clip});

    QVERIFY2(run.exitCode == 0, qPrintable(run.out + run.err));
    // clip.thm is taken beside the video, so the batch's thumbnail gets a numbered name there. On
    // the stick the name is free, and the copy is called clip.thm to match clip.mp4.
    const QString thumbnail = disk.filePath(QStringLiteral("clip_001.thm"));
    QVERIFY(QFile::exists(thumbnail));
    const QString video = stick.path() + QStringLiteral("/VIDEO");
    QVERIFY2(run.out.contains(QStringLiteral("Copied to the PSP: %1 -> %2/clip.mp4")
                                  .arg(disk.filePath(QStringLiteral("clip.mp4")), video)),
             qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("Thumbnail copied to the PSP: %1 -> %2/clip.thm").arg(thumbnail, video)),
             qPrintable(run.out));
    QVERIFY(stick.cycle());
    QCOMPARE(entries(video), QStringList({QStringLiteral("clip.mp4"), QStringLiteral("clip.thm")}));
    QCOMPARE(readFileBytes(video + QStringLiteral("/clip.thm")), readFileBytes(thumbnail));
    QCOMPARE(readFileBytes(picture), QByteArray("the user's picture"));
}

// Stopped by SIGTERM while its second file is converted, a batch that copies to the PSP goes on
// copying when it is continued: every result reaches the stick, the one converted before the stop
// too. While the stick is away, the continued batch waits for it and converts nothing.
void TestCliPsp::continuedBatchCopiesEveryResult()
{
    QTemporaryDir disk;
    FatStick stick(disk.path(), 8);
    if (stick.path().isEmpty())
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const QString one = disk.filePath(QStringLiteral("one.avi"));
    const QString two = disk.filePath(QStringLiteral("two.avi"));
    QVERIFY(LavfiClips::make(one, 1));
    QVERIFY(LavfiClips::make(two, 1));
    // The script below holds back only a call that starts with -y, mentions two.avi and finds no
    // gate file; everything else goes to the real ffmpeg. It looks for the gate once, at its
    // start, so a call already sleeping does not notice the gate being opened.
    const QString gate = disk.filePath(QStringLiteral("gate"));
    // The script writes its own process id here before it sleeps. The exec keeps that id, so it
    // belongs to the sleep itself.
    const QString sleeper = disk.filePath(QStringLiteral("sleeper.pid"));
    // The second file's conversion waits until the gate opens.
    const QString encoder = writeFakeEncoder(
        disk.filePath(QStringLiteral("gated-ffmpeg")),
        QStringLiteral("if [ \"$1\" = -y ] && [ ! -e '%1' ]; then\n"
                       "  case \" $* \" in *two.avi*) echo $$ > '%2'; exec sleep 120;; esac\n"
                       "fi\n"
                       "exec ffmpeg \"$@\"\n")
            .arg(gate, sleeper));
    const QString out = disk.filePath(QStringLiteral("out"));
    const QString journal = m_home.filePath(QStringLiteral("unfinished-batch.json"));

    // Started directly and not through runCli, because the test has to signal the process while it
    // is running.
    QProcess cli;
    cli.start(QStringLiteral(QUORVEX_CLI_PATH), {QStringLiteral("convert"), QStringLiteral("--ffmpeg"), encoder,
                                                 QStringLiteral("--out-dir"), out, QStringLiteral("--to-psp"),
                                                 stick.path(), one, two});
    // A process id in the file proves that the second conversion has begun, so the signal arrives
    // in the middle of the batch.
    QVERIFY(QTest::qWaitFor([&] { return readPidFile(sleeper) > 0; }, 60000));
    ::kill(pid_t(cli.processId()), SIGTERM);
    // The limit is far below the 120 seconds of the sleep, so the CLI must stop without waiting
    // for the encoder to end by itself.
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.exitCode(), 1);
    QVERIFY(QFile::exists(journal));
    const QString video = stick.path() + QStringLiteral("/VIDEO");
    // Nothing has been copied yet, so the continued batch has to bring one.mp4 along as well.
    QVERIFY(!QDir(video).exists());

    if (stick.userSpace()) {
        // Kept before the stick is pulled, so the message is compared with the path the batch was
        // started with.
        const QString mountPoint = stick.path();
        QVERIFY(stick.pull());
        const CliRun waiting = runCli({QStringLiteral("convert"), QStringLiteral("--resume")});
        QCOMPARE(waiting.exitCode, 2);
        QVERIFY2(waiting.err.contains(QStringLiteral("copies to the PSP at ") + mountPoint),
                 qPrintable(waiting.err));
        // The refused attempt must leave the journal in place, or the later --resume would have
        // nothing to continue.
        QVERIFY(QFile::exists(journal));
        QVERIFY(!QFile::exists(out + QStringLiteral("/two.mp4")));
        QVERIFY(stick.remount());
    }

    // Opening for writing creates the file, and an empty one is enough since the script tests only
    // that it exists.
    QFile(gate).open(QIODevice::WriteOnly);
    // No clips, output folder or mount point are given; they have to come from the stopped batch.
    const CliRun resumed = runCli({QStringLiteral("convert"), QStringLiteral("--resume")});
    QVERIFY2(resumed.exitCode == 0, qPrintable(resumed.out + resumed.err));
    for (const QString &name : {QStringLiteral("one.mp4"), QStringLiteral("two.mp4")}) {
        QVERIFY2(resumed.out.contains(
                     QStringLiteral("Copied to the PSP: %1/%2 -> %3/%2").arg(out, name, video)),
                 qPrintable(resumed.out));
    }
    QVERIFY(!QFile::exists(journal));
    QVERIFY(stick.cycle());
    QCOMPARE(entries(video).filter(QStringLiteral(".mp4")), QStringList({QStringLiteral("one.mp4"),
                                                                          QStringLiteral("two.mp4")}));
    // Two videos and two thumbnails, with no partial copy left over.
    QCOMPARE(entries(video).size(), 4);
    QCOMPARE(readFileBytes(video + QStringLiteral("/one.mp4")), readFileBytes(out + QStringLiteral("/one.mp4")));
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file is
// included below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestCliPsp)
#include "tst_clipsp.moc"
