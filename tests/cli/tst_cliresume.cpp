/*
 * Runs the real converter as a child process, interrupts it in the middle of a batch and checks
 * what `convert --resume` does with the journal left in the home folder. The tests that stop a
 * batch get their clips and a wrapper script around ffmpeg from GatedBatch, whose start() returns
 * while one encoder run is parked, so the signal that follows meets the batch at a known row. A
 * test that continues the batch then creates the gate file first, as the wrapper would otherwise
 * park the continued run again. Identity, taken before and after, shows whether a finished result
 * was left alone.
 */
#include "clirun.h"
#include "fakeencoder.h"
#include "lavficlips.h"
#include "testhome.h"

#include "batch/batchjournal.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <sys/stat.h>

namespace {

// The states the journal shows, one per row; empty while there is no readable journal.
QList<JournalRow::State> journalStates(const QString &journal)
{
    QFile file(journal);
    // A missing journal gives the same empty list as one that cannot be parsed, so a comparison
    // with the expected rows simply fails in both cases.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const std::optional<BatchRecord> record = parseJournal(file.readAll(), nullptr);
    QList<JournalRow::State> states;
    if (record) {
        for (const JournalRow &row : record->rows)
            states << row.state;
    }
    return states;
}

// Tells whether a path still names the very same, untouched file. A file replaced by another
// normally gets a new inode, and one written again in place gets a new modification time, so a
// second conversion shows even if its bytes are equal.
struct Identity
{
    dev_t device = 0;
    ino_t inode = 0;
    qint64 modifiedNs = 0;
    bool operator==(const Identity &) const = default;
};

Identity identityOf(const QString &path)
{
    struct stat info;
    // A failed stat gives an Identity of zeros, and two missing files would therefore compare
    // equal. That is why the tests check `inode != 0` on the first Identity before they compare a
    // second one with it.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // The seconds are widened to 64 bits before they are multiplied: 1700000000 s and 5 ns become
    // 1700000000000000005, which still fits in a qint64.
    return {info.st_dev, info.st_ino, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}


// A batch of clips one of whose encoder runs waits until the gate opens: by default the second
// row's conversion, or the run whose arguments match the shell pattern `waitsAt`. Everything else
// is ffmpeg.
class GatedBatch
{
public:
    explicit GatedBatch(int clipCount = 4, const QString &waitsAt = QStringLiteral("*clip2.avi*"),
                        bool thumbnails = false)
        : thumbnails(thumbnails)
    {
        for (int i = 1; i <= clipCount; ++i) {
            clips << dir.filePath(QStringLiteral("clip%1.avi").arg(i));
            // A constructor cannot fail a test, so the outcome is kept in `made` and start()
            // returns it. After the first failure the short circuit makes no further clips.
            made = made && LavfiClips::make(clips.last());
        }
        // Parks a run only while the gate is missing, its first argument is -y and its arguments
        // match the pattern. The pattern is inserted unquoted so that the shell reads its stars as
        // wildcards, and the spaces around `$*` let a whole word match at either end. `exec` keeps
        // the process id, so the number written by `echo $$` is also that of the sleep, which the
        // tests later kill or watch. The sleep ends by itself after 120 s.
        encoder = writeFakeEncoder(
            dir.filePath(QStringLiteral("gated-ffmpeg")),
            QStringLiteral("if [ \"$1\" = -y ] && [ ! -e '%1' ]; then\n"
                           "  case \" $* \" in %3) echo $$ > '%2'; exec sleep 120;; esac\n"
                           "fi\n"
                           "exec ffmpeg \"$@\"\n")
                .arg(gate(), sleeperPidFile(), waitsAt));
    }

    QString out() const { return dir.filePath(QStringLiteral("out")); }
    // The script tests only for existence, so an empty file opens the gate.
    QString gate() const { return dir.filePath(QStringLiteral("gate")); }
    QString sleeperPidFile() const { return dir.filePath(QStringLiteral("sleeper.pid")); }
    // Starts the batch and returns once its second row runs. `outputOptions` replace the default
    // "--out-dir out()".
    bool start(QProcess &cli, QStringList outputOptions = {}) const
    {
        if (outputOptions.isEmpty())
            outputOptions = QStringList{QStringLiteral("--out-dir"), out()};
        // CreateThumb is passed explicitly as 1 or 0, so a test does not depend on the program's
        // default.
        cli.start(QStringLiteral(QUORVEX_CLI_PATH),
                  QStringList{QStringLiteral("convert"), QStringLiteral("--ffmpeg"), encoder}
                      + outputOptions
                      + QStringList{QStringLiteral("--set"), QStringLiteral("ADVANCED/CreateThumb=")
                                                                  + (thumbnails ? QLatin1Char('1') : QLatin1Char('0'))}
                      + clips);
        // Waits for a number in the pid file and not just for the file, which the shell creates
        // before it writes to it. The limit is a minute because the runs before the parked one are
        // real conversions.
        return made && cli.waitForStarted()
            && QTest::qWaitFor([this] { return readPidFile(sleeperPidFile()) > 0; }, 60000);
    }

    // Holds the clips, the script, the gate, the pid file and, by default, the results. It is
    // deleted with the object, so the GatedBatch has to outlive the continued run.
    QTemporaryDir dir;
    QStringList clips;
    QString encoder;
    bool thumbnails;
    bool made = true;
};

} // namespace

class TestCliResume : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void killedBatchContinues();
    void continuedFromAnotherFolder();
    void stoppedWhileThumbnailIsMade_data();
    void stoppedWhileThumbnailIsMade();
    void nothingToResume_data();
    void nothingToResume();
    void resumeTakesNoFiles();
    void unwritableJournalWarnsOnce();
    void toldToEndKeepsTheBatch_data();
    void toldToEndKeepsTheBatch();
    void ctrlCAbortsTheBatch();
};

// A skip here skips every test of the class. The wrapper script calls ffmpeg by its bare name, so
// it has to be found on the PATH.
void TestCliResume::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
        QSKIP("ffmpeg is not installed (Debian package ffmpeg)");
}

// A batch killed with SIGKILL while its second row runs is continued with its own settings: every
// result exists once, the finished row is not converted again, no numbered copy appears.
void TestCliResume::killedBatchContinues()
{
    TestHome home;
    GatedBatch batch;
    const QString out = batch.out();
    const QString journal = home.filePath(QStringLiteral("unfinished-batch.json"));

    // Declared after the batch and so destroyed before it: if a check fails early, QProcess ends
    // the program before the temporary folder is deleted.
    QProcess cli;
    QVERIFY(batch.start(cli));
    // The first row is recorded as converted before the second one ends, and the running row still
    // counts as pending. This is what lets a continued batch start again at exactly that row.
    QCOMPARE(journalStates(journal),
             (QList<JournalRow::State>{JournalRow::State::Converted, JournalRow::State::Pending,
                                       JournalRow::State::Pending, JournalRow::State::Pending}));
    ::kill(pid_t(cli.processId()), SIGKILL);
    // SIGKILL leaves the program no chance to end its encoder, so the sleeping one is killed here
    // through its recorded process id.
    QVERIFY(cli.waitForFinished(10000));
    ::kill(pid_t(readPidFile(batch.sleeperPidFile())), SIGKILL);

    const QString first = out + QStringLiteral("/clip1.mp4");
    const Identity firstBefore = identityOf(first);
    QVERIFY(firstBefore.inode != 0);
    QVERIFY(QFile::exists(journal));
    // The run of the second row left its work file behind.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // Opening for writing creates the file, and the temporary QFile closes it again at once.
    QFile(batch.gate()).open(QIODevice::WriteOnly);
    const CliRun resumed = runCli({QStringLiteral("convert"), QStringLiteral("--resume")});
    QVERIFY2(resumed.exitCode == 0, qPrintable(resumed.err + resumed.out));
    // Only the converted row counts as done; the one that was running when the program died does
    // not.
    QVERIFY2(resumed.out.startsWith(QStringLiteral("Continuing the unfinished batch: 1 of 4 done\n")),
             qPrintable(resumed.out));

    // Stored settings, not the defaults: the output folder, and no thumbnails.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"clip1.mp4", "clip2.mp4", "clip3.mp4", "clip4.mp4"}));
    for (int i = 1; i <= 4; ++i) {
        const QString result = out + QStringLiteral("/clip%1.mp4").arg(i);
        QCOMPARE(LavfiClips::probe(result, QStringLiteral("v"), QStringLiteral("codec_name")), QStringLiteral("mpeg4"));
        QCOMPARE(LavfiClips::probe(result, QStringLiteral("a"), QStringLiteral("codec_name")), QStringLiteral("aac"));
    }
    QCOMPARE(identityOf(first), firstBefore);
    QVERIFY(!QFile::exists(journal));
}

// A batch started with a relative output folder and stopped goes on in that folder when it is
// continued from another folder, where files of the same names are the user's own.
void TestCliResume::continuedFromAnotherFolder()
{
    TestHome home;
    GatedBatch batch(2);
    QProcess cli;
    // For the first run the relative `out` means batch.out(); for the continued run, started in
    // `elsewhere`, the same word would mean another folder. With `overwrite` in force, a batch
    // that resolved it anew would replace the files there, and the content check below would show
    // it.
    cli.setWorkingDirectory(batch.dir.path());
    QVERIFY(batch.start(cli, {QStringLiteral("--out-dir"), QStringLiteral("out"), QStringLiteral("--if-exists"),
                              QStringLiteral("overwrite")}));
    ::kill(pid_t(cli.processId()), SIGTERM);
    QVERIFY(cli.waitForFinished(20000));
    // The program has to end its encoder itself when it gets SIGTERM. The process may take a
    // moment to disappear, hence the wait of up to 5 s.
    QVERIFY(QTest::qWaitFor([&] { return !processRunning(readPidFile(batch.sleeperPidFile())); }, 5000));
    const QString first = batch.out() + QStringLiteral("/clip1.mp4");
    const Identity firstBefore = identityOf(first);
    QVERIFY(firstBefore.inode != 0);

    QTemporaryDir elsewhere;
    QVERIFY(QDir(elsewhere.path()).mkdir(QStringLiteral("out")));
    const QStringList own = {elsewhere.filePath(QStringLiteral("out/clip1.mp4")),
                             elsewhere.filePath(QStringLiteral("out/clip2.mp4"))};
    // These files carry the names the batch gives its results, so a result written to the wrong
    // folder would collide with them.
    for (const QString &file : own) {
        QFile mine(file);
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.write("the user's own");
    }

    QFile(batch.gate()).open(QIODevice::WriteOnly);
    const CliRun resumed = runCli({QStringLiteral("convert"), QStringLiteral("--resume")}, 120000, elsewhere.path());
    QVERIFY2(resumed.exitCode == 0, qPrintable(resumed.err + resumed.out));
    QVERIFY2(resumed.out.startsWith(QStringLiteral("Continuing the unfinished batch: 1 of 2 done\n")),
             qPrintable(resumed.out));
    QVERIFY2(!resumed.out.contains(QStringLiteral("Overwritten")), qPrintable(resumed.out));
    for (const QString &file : own) {
        QFile mine(file);
        QVERIFY(mine.open(QIODevice::ReadOnly));
        QCOMPARE(mine.readAll(), QByteArray("the user's own"));
    }
    // The contents alone would not reveal an extra file, such as a numbered copy beside the user's
    // own, but the listing does.
    QCOMPARE(QDir(elsewhere.filePath(QStringLiteral("out"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"clip1.mp4", "clip2.mp4"}));
    QCOMPARE(QDir(batch.out()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"clip1.mp4", "clip2.mp4"}));
    QCOMPARE(identityOf(first), firstBefore);
    QCOMPARE(LavfiClips::probe(batch.out() + QStringLiteral("/clip2.mp4"), QStringLiteral("v"),
                               QStringLiteral("codec_name")),
             QStringLiteral("mpeg4"));
}

// SIGKILL cannot be caught, so that row leaves the encoder running and the program silent. The
// other two signals can be handled, and the test expects messages and a tidy folder from them.
void TestCliResume::stoppedWhileThumbnailIsMade_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGKILL, no time to react") << int(SIGKILL);
    QTest::newRow("SIGTERM, a shutdown") << int(SIGTERM);
    QTest::newRow("SIGHUP, the terminal closed") << int(SIGHUP);
}

// Stopped after a row's result took its name but before its thumbnail was made: the row is not
// finished. The continued batch makes only the missing thumbnail beside that very result, and no
// numbered copy appears. Told to end, the program does not log the thumbnail run it ended itself.
void TestCliResume::stoppedWhileThumbnailIsMade()
{
    QFETCH(int, sig);
    TestHome home;
    // The inner quotes keep the spaces around `mjpeg` within one shell pattern. It matches a run
    // that names clip1.avi and later has the separate word mjpeg, so the conversion of clip1 to
    // mpeg4 passes and only its thumbnail run is parked.
    GatedBatch batch(2, QStringLiteral("*clip1.avi*\" mjpeg \"*"), true);
    const QString out = batch.out();
    const QString journal = home.filePath(QStringLiteral("unfinished-batch.json"));

    QProcess cli;
    QVERIFY(batch.start(cli));
    ::kill(pid_t(cli.processId()), sig);
    QVERIFY(cli.waitForFinished(20000));
    if (sig == SIGKILL) {
        ::kill(pid_t(readPidFile(batch.sleeperPidFile())), SIGKILL);
    } else {
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 1);
        const QString said = QString::fromUtf8(cli.readAllStandardOutput());
        const QString err = QString::fromUtf8(cli.readAllStandardError());
        QVERIFY2(said.contains(QStringLiteral(": Aborted\n")), qPrintable(said));
        // The first row counts as aborted and not as done although its clip1.mp4 exists, because
        // its thumbnail is missing. The second row was never reached.
        QVERIFY2(said.contains(QStringLiteral("\nSummary: 0 done, 0 failed, 0 skipped, 1 aborted, 1 not started in ")),
                 qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("Error # ")) && !said.contains(QStringLiteral("ExitCode")),
                 qPrintable(said));
        QVERIFY2(err.contains(QStringLiteral("continue the batch with: quorvex-cli convert --resume")),
                 qPrintable(err));
        QVERIFY(QTest::qWaitFor([&] { return !processRunning(readPidFile(batch.sleeperPidFile())); }, 5000));
        // The cut thumbnail's work file went with the run.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{"clip1.mp4"});
    }
    const QString first = out + QStringLiteral("/clip1.mp4");
    const Identity firstBefore = identityOf(first);
    QVERIFY(firstBefore.inode != 0);
    // Both rows are pending: a result without its thumbnail does not make a row converted, however
    // the program was stopped.
    QCOMPARE(journalStates(journal), (QList<JournalRow::State>{JournalRow::State::Pending, JournalRow::State::Pending}));

    QFile(batch.gate()).open(QIODevice::WriteOnly);
    const CliRun resumed = runCli({QStringLiteral("convert"), QStringLiteral("--resume")});
    QVERIFY2(resumed.exitCode == 0, qPrintable(resumed.err + resumed.out));
    QVERIFY2(resumed.out.startsWith(QStringLiteral("Continuing the unfinished batch: 0 of 2 done\n")),
             qPrintable(resumed.out));
    QVERIFY2(resumed.out.contains(QStringLiteral("/clip1.mp4: Done\n")), qPrintable(resumed.out));
    // After SIGKILL the cut thumbnail's work file may still lie here when the batch is continued,
    // so the exact listing also requires that nothing of it remains at the end.
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"clip1.mp4", "clip1.thm", "clip2.mp4", "clip2.thm"}));
    // The same inode and time show that the video was kept and only the thumbnail was made.
    QCOMPARE(identityOf(first), firstBefore);
    QCOMPARE(LavfiClips::head(out + QStringLiteral("/clip1.thm"), 2), QByteArray("\xFF\xD8"));
    QVERIFY(!QFile::exists(journal));
}

void TestCliResume::nothingToResume_data()
{
    QTest::addColumn<QByteArray>("journal");
    QTest::addColumn<QString>("message");
    // An empty array means that no file is written at all, not that an empty journal is.
    QTest::newRow("no journal") << QByteArray() << QStringLiteral("there is no unfinished batch to continue");
    QTest::newRow("cut short") << QByteArray("{\"version\": 1, \"rows\": [{\"input\": \"/a.avi\"")
                               << QStringLiteral("is damaged");
    // The literal is split after \x7f because E is a hexadecimal digit and would otherwise be read
    // as part of the escape.
    QTest::newRow("not a journal") << QByteArray("\x7f" "ELF\x02\x01", 6) << QStringLiteral("is damaged");
}

void TestCliResume::nothingToResume()
{
    QFETCH(QByteArray, journal);
    QFETCH(QString, message);
    TestHome home;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    if (!journal.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(journal);
    }
    const CliRun run = runCli({QStringLiteral("convert"), QStringLiteral("--resume")});
    // Exit code 3 covers both a missing and a damaged journal; the message tells them apart. Wrong
    // usage ends with 2, as resumeTakesNoFiles() checks.
    QCOMPARE(run.exitCode, 3);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QVERIFY(run.out.isEmpty());
    // A damaged journal is said once, then gone.
    QVERIFY(!QFile::exists(path));
}

void TestCliResume::resumeTakesNoFiles()
{
    TestHome home;
    const CliRun run = runCli({QStringLiteral("convert"), QStringLiteral("--resume"), QStringLiteral("/tmp/a.avi")});
    QCOMPARE(run.exitCode, 2);
    // The message has to name the option, so an exit with code 2 for some unrelated reason does
    // not pass.
    QVERIFY(run.err.contains(QStringLiteral("--resume")));
}

// A journal that cannot be written is said once, while the batch runs; the batch itself ends as
// it would have.
void TestCliResume::unwritableJournalWarnsOnce()
{
    TestHome home;
    QTemporaryDir dir;
    QStringList clips;
    for (int i = 1; i <= 3; ++i) {
        clips << dir.filePath(QStringLiteral("clip%1.avi").arg(i));
        QVERIFY(LavfiClips::make(clips.last()));
    }
    const QString journal = home.filePath(QStringLiteral("unfinished-batch.json"));
    // A folder at the journal's path makes writing fail for every user, even root, whom permission
    // bits would not stop.
    QVERIFY(QDir().mkpath(journal));
    const QString out = dir.filePath(QStringLiteral("out"));

    const CliRun run = runCli(QStringList{QStringLiteral("convert"), QStringLiteral("--out-dir"), out, QStringLiteral("--set"),
                                       QStringLiteral("ADVANCED/CreateThumb=0")}
                           + clips);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err + run.out));
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"clip1.mp4", "clip2.mp4", "clip3.mp4"}));
    // Three rows give the program several occasions to write the journal, yet the warning may
    // appear only once.
    QCOMPARE(run.err.count(QStringLiteral("The journal of this batch cannot be written")), 1);
    QVERIFY2(run.err.contains(journal), qPrintable(run.err));
    // A finished batch removes its journal, but here the path is not its own file and the folder
    // must stay.
    QVERIFY(QFileInfo(journal).isDir());
}

// SIGKILL has no row here, since the test expects a message and an orderly exit, which a killed
// program cannot give.
void TestCliResume::toldToEndKeepsTheBatch_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM, a shutdown") << int(SIGTERM);
    QTest::newRow("SIGHUP, the terminal closed") << int(SIGHUP);
}

// Told to end, the program stops the running encoder and keeps the journal, so that --resume
// continues the batch where it stopped.
void TestCliResume::toldToEndKeepsTheBatch()
{
    QFETCH(int, sig);
    TestHome home;
    const QString journal = home.filePath(QStringLiteral("unfinished-batch.json"));
    GatedBatch batch;
    QProcess cli;
    QVERIFY(batch.start(cli));
    ::kill(pid_t(cli.processId()), sig);
    QVERIFY(cli.waitForFinished(20000));
    // NormalExit with code 1 shows that the program handled the signal and ended by itself; death
    // by the signal would be reported as CrashExit.
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 1);
    const QString err = QString::fromUtf8(cli.readAllStandardError());
    QVERIFY2(err.contains(QStringLiteral("stopped by %1; continue the batch with: quorvex-cli convert --resume")
                              .arg(sig == SIGHUP ? "SIGHUP" : "SIGTERM")),
             qPrintable(err));
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    // The counts add up to the four rows: clip1 done, clip2 aborted while it was parked, clip3 and
    // clip4 not started.
    QVERIFY2(out.contains(QStringLiteral("\nSummary: 1 done, 0 failed, 0 skipped, 1 aborted, 2 not started in ")),
             qPrintable(out));
    QVERIFY(QTest::qWaitFor([&] { return !processRunning(readPidFile(batch.sleeperPidFile())); }, 5000));
    // The aborted row is stored as pending, so the continued batch below converts it again from
    // the start.
    QCOMPARE(journalStates(journal),
             (QList<JournalRow::State>{JournalRow::State::Converted, JournalRow::State::Pending,
                                       JournalRow::State::Pending, JournalRow::State::Pending}));
    const QString first = batch.out() + QStringLiteral("/clip1.mp4");
    const Identity firstBefore = identityOf(first);
    QVERIFY(firstBefore.inode != 0);

    QFile(batch.gate()).open(QIODevice::WriteOnly);
    const CliRun resumed = runCli({QStringLiteral("convert"), QStringLiteral("--resume")});
    QVERIFY2(resumed.exitCode == 0, qPrintable(resumed.err + resumed.out));
    QVERIFY2(resumed.out.startsWith(QStringLiteral("Continuing the unfinished batch: 1 of 4 done\n")),
             qPrintable(resumed.out));
    QCOMPARE(QDir(batch.out()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             (QStringList{"clip1.mp4", "clip2.mp4", "clip3.mp4", "clip4.mp4"}));
    QCOMPARE(identityOf(first), firstBefore);
    QVERIFY(!QFile::exists(journal));
}

// Ctrl+C is the user's abort: the batch is over, its journal gone, and the summary counts the
// rows it never started.
void TestCliResume::ctrlCAbortsTheBatch()
{
    TestHome home;
    GatedBatch batch;
    QProcess cli;
    QVERIFY(batch.start(cli));
    ::kill(pid_t(cli.processId()), SIGINT);
    // The signal went to the program alone, whereas Ctrl+C in a terminal reaches the whole
    // foreground group. The encoder can therefore end early only if the program ends it, which the
    // last check waits for.
    QVERIFY(cli.waitForFinished(20000));
    QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(cli.exitCode(), 1);
    const QString out = QString::fromUtf8(cli.readAllStandardOutput());
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.last().startsWith(
                 QStringLiteral("Summary: 1 done, 0 failed, 0 skipped, 1 aborted, 2 not started in ")),
             qPrintable(out));
    // With the journal gone there is nothing to continue, so the hint that SIGTERM and SIGHUP
    // produce must not appear.
    QVERIFY(!QString::fromUtf8(cli.readAllStandardError()).contains(QStringLiteral("--resume")));
    QVERIFY(!QFile::exists(home.filePath(QStringLiteral("unfinished-batch.json"))));
    QVERIFY(QTest::qWaitFor([&] { return !processRunning(readPidFile(batch.sleeperPidFile())); }, 5000));
}

QTEST_GUILESS_MAIN(TestCliResume)
#include "tst_cliresume.moc"
