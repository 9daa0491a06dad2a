/*
 * Runs whole batches with several rows converting at once and checks statuses, view events, the
 * log and the files left on disk. Each test queues its clips in a BatchFixture, may swap the
 * encoder for a shell script, and hooks into callbacks that fire while the batch is running, for
 * example to request an abort. The clips are made once, and each test works in its own folder
 * under a shared temporary one. The scripts hand some or all of their calls on to the real ffmpeg,
 * which therefore has to be on the PATH.
 */
#include "util/workfile.h"

#include "batchfixture.h"
#include "fakeencoder.h"
#include "lavficlips.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// The abort test counts on this being smaller than its three rows, so that one row never starts.
// The wrapper below waits for two runs, so a value of 1 would make it run into its time limit.
constexpr int Jobs = 2;

// Conversion runs of this wrapper wait (at most 10 s) until another conversion run has started
// too, note how many had started by then, and go on with the real encoder; probes and
// thumbnails go straight through.
const QString MeetingEncoder = QStringLiteral(
    "if [ $# -gt 2 ] && ! case \" $* \" in *\" mjpeg \"*) true ;; *) false ;; esac; then\n"
    "  touch \"%1/live.$$\"\n"
    "  i=0\n"
    "  while [ $(ls \"%1\" | grep -c '^live\\.') -lt 2 ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
    "  ls \"%1\" | grep -c '^live\\.' > \"%1/seen.$$\"\n"
    "fi\n"
    "exec ffmpeg \"$@\"\n");

QStringList filesIn(const QString &folder, const QString &pattern)
{
    // Gives bare file names in name order, without the folder, so callers put the path back in
    // front.
    return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
}

QString fileText(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty text, which toInt() turns into 0, so a check for
    // at least 2 fails on it.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
}

} // namespace

class TestParallelBatch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the other tests; if it fails, they are not run.
    void initTestCase();
    void rowsRunAtOnceAndAllAreChecked();
    void oneFlowEitherView_data();
    void oneFlowEitherView();
    void abortStopsEveryRunAndItsGroup();
    void sameOutputName_data();
    void sameOutputName();
    void oneLogEntryPerFailingFile();
    void afterConversionWaitsForTheLast_data();
    void afterConversionWaitsForTheLast();

private:
    TestHome m_home;
    // Holds the two source clips and one subfolder for each test and data row; it is deleted
    // together with the test object.
    QTemporaryDir m_dir;
    QString m_short; // 1 s
    QString m_clip;  // 3 s

    // A fresh folder named after the running test (and its data row).
    QString folder() const;
    // Copies a clip into the running test's folder and returns the new path, or an empty string
    // when the copy fails.
    QString copy(const QString &source, const QString &name) const;
    static BatchJob job(AfterConversionAction action = AfterConversionAction::Nothing);
};

void TestParallelBatch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_short = m_dir.filePath(QStringLiteral("short.avi"));
    m_clip = m_dir.filePath(QStringLiteral("clip.avi"));
    QVERIFY(LavfiClips::make(m_short, 1));
    QVERIFY(LavfiClips::make(m_clip, 3));
}

QString TestParallelBatch::folder() const
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    // The tag is null in a test without data rows. With one, spaces become hyphens: the row "two
    // at once" of oneFlowEitherView gets the folder oneFlowEitherView-two-at-once.
    if (QTest::currentDataTag())
        name += QLatin1Char('-') + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QString path = m_dir.filePath(name);
    QDir().mkpath(path);
    return path;
}

QString TestParallelBatch::copy(const QString &source, const QString &name) const
{
    // folder() gives the same path for as long as the same test and data row run, so all copies of
    // one test land side by side.
    const QString target = folder() + QLatin1Char('/') + name;
    // QFile::copy() does not overwrite, so a file of that name has to go first.
    QFile::remove(target);
    return QFile::copy(source, target) ? target : QString();
}

BatchJob TestParallelBatch::job(AfterConversionAction action)
{
    BatchJob job = BatchFixture::defaultJob();
    // Without thumbnails a row makes just its video, which keeps the exact file lists in these
    // tests short. The one test that wants thumbnails turns them on again.
    job.settings.CreateThumb = false;
    job.options.AfterConversion = action;
    job.jobs = Jobs;
    return job;
}

void TestParallelBatch::rowsRunAtOnceAndAllAreChecked()
{
    BatchFixture f;
    const QString dir = folder();
    f.params.FFmpegExe = writeFakeEncoder(dir + QStringLiteral("/ffmpeg-meeting"), MeetingEncoder.arg(dir));
    const QStringList inputs = {copy(m_clip, QStringLiteral("a.avi")), copy(m_short, QStringLiteral("b.avi")),
                                copy(m_clip, QStringLiteral("c.avi"))};
    for (const QString &input : inputs)
        QVERIFY(f.rows.AddToList(input));
    BatchJob batch = job();
    batch.settings.CreateThumb = true;
    QSet<QString> rowTexts;
    // The statuses shown during the run are gone by the end, when each row says Done, so they are
    // collected on each tick. The set keeps each text once.
    f.view.onTick = [&] {
        for (int row = 0; row < f.rows.count(); ++row)
            rowTexts << f.status(row);
    };

    QCOMPARE(f.convert(batch), BatchEnd::Finished);
    // Each running file showed its own progress, in its row and in the view.
    static const QRegularExpression percent(QStringLiteral("^Converting \\d+ %$"));
    QVERIFY2(std::any_of(rowTexts.begin(), rowTexts.end(), [](const QString &t) { return percent.match(t).hasMatch(); }),
             qPrintable(QStringList(rowTexts.values()).join(QLatin1Char(','))));
    for (int fileNo = 1; fileNo <= 3; ++fileNo) {
        // File numbers in the view start at 1, while the rows of the list start at 0.
        QVERIFY(!f.view.events.filter(QRegularExpression(QStringLiteral("^file %1 \\d+ ").arg(fileNo))).isEmpty());
        QVERIFY(f.view.events.contains(QStringLiteral("fileEnded %1").arg(fileNo)));
    }
    for (int row = 0; row < inputs.size(); ++row)
        QCOMPARE(f.status(row), QStringLiteral("Done"));
    for (const QString &name : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}) {
        const QString output = dir + QLatin1Char('/') + name + QStringLiteral(".mp4");
        QCOMPARE(LavfiClips::probe(output, QStringLiteral("v"), QStringLiteral("codec_name")), QStringLiteral("mpeg4"));
        // FF D8 are the first two bytes of a JPEG file, so the thumbnail is a real picture and not
        // just a file with the right name.
        QCOMPARE(LavfiClips::head(dir + QLatin1Char('/') + name + QStringLiteral(".thm"), 2), QByteArray("\xFF\xD8"));
    }
    // The first two conversions found each other running.
    const QStringList seen = filesIn(dir, QStringLiteral("seen.*"));
    // One seen file for each conversion. Probes and thumbnails skip that part of the wrapper and
    // leave none.
    QCOMPARE(seen.size(), 3);
    for (const QString &file : seen)
        QVERIFY2(fileText(dir + QLatin1Char('/') + file).toInt() >= 2, qPrintable(file));

    const BatchState &s = f.driver.state();
    QCOMPARE(s.ErrorCount(), 0);
    QCOMPARE(f.view.summary.done, 3);
    QCOMPARE(f.view.summary.failed + f.view.summary.skipped + f.view.summary.aborted, 0);
    QCOMPARE(f.view.rows.size(), 3);
    QCOMPARE(f.view.abortCaption, QStringLiteral("Close"));
    QCOMPARE(f.view.progress, 100);
    // No work file for a.mp4 may stay behind once the result has its final name.
    QVERIFY(filesIn(dir, WorkFile::namePrefix(dir + QStringLiteral("/a.mp4")) + QLatin1Char('*')).isEmpty());
}

void TestParallelBatch::oneFlowEitherView_data()
{
    QTest::addColumn<int>("jobs");
    QTest::newRow("one at a time") << 1;
    QTest::newRow("two at once") << 2;
}

// The rows go through the same steps however many run at once; only the way they are shown differs.
void TestParallelBatch::oneFlowEitherView()
{
    QFETCH(int, jobs);
    // Records each running file's times as well.
    struct TimedView : RecordingBatchView
    {
        // Keeps only the file number and the percentage, because the times themselves differ from
        // run to run.
        void fileTimes(int fileNo, const QString &, int percent, double, double, double) override
        {
            events << QStringLiteral("times %1 %2").arg(fileNo).arg(percent);
        }
    };
    TimedView view;
    BatchFixture f;
    // The fixture's own driver reports to the fixture's view, so this test builds a second one
    // around the same rows and parameters. The view is declared earlier and so outlives the
    // driver.
    BatchDriver driver(f.params, f.rows, view, f.messages, f.system, 0);
    const QStringList inputs = {copy(m_short, QStringLiteral("a.avi")), copy(m_short, QStringLiteral("b.avi"))};
    for (const QString &input : inputs)
        QVERIFY(f.rows.AddToList(input));
    BatchJob batch = job();
    batch.jobs = jobs;

    QCOMPARE(convertAll(driver, batch), BatchEnd::Finished);
    // With two rows at once either may end first, so the lines are sorted before they are
    // compared.
    QStringList rows = view.rows;
    rows.sort();
    const QString dir = folder();
    QCOMPARE(rows, (QStringList{QStringLiteral("1/2 %1/a.avi -> %1/a.mp4: Done").arg(dir),
                                QStringLiteral("2/2 %1/b.avi -> %1/b.mp4: Done").arg(dir)}));
    for (int fileNo = 1; fileNo <= 2; ++fileNo) {
        const QString input = inputs.at(fileNo - 1);
        // The times of each file are reported in both modes; the three checks below tell the two
        // kinds of view apart.
        QVERIFY(!view.events.filter(QRegularExpression(QStringLiteral("^times %1 \\d+$").arg(fileNo))).isEmpty());
        // One row at a time fills the progress window's own fields; several at once get a line each.
        QCOMPARE(view.events.contains(QStringLiteral("input ") + input), jobs == 1);
        QCOMPARE(view.events.contains(QStringLiteral("file %1 0 %2").arg(fileNo).arg(input)), jobs > 1);
        QCOMPARE(view.events.contains(QStringLiteral("fileEnded %1").arg(fileNo)), jobs > 1);
    }
    QCOMPARE(view.summary.done, 2);
    QCOMPARE(view.progress, 100);
    QCOMPARE(view.statusColor, std::optional<RgbColor>(f.params.SuccessColor));
}

// Two wrapper scripts each hold a child of their own; Abort ends both groups and leaves only the
// users' files.
void TestParallelBatch::abortStopsEveryRunAndItsGroup()
{
    BatchFixture f;
    const QString dir = folder();
    // A call with two arguments goes to the real ffmpeg. For a conversion the shell starts the
    // child without exec and stays its parent, so each run is two processes. The wrapper's id is
    // in the name of the pid file and the child's id is in its content. The last line, exit 3, is
    // reached only if the child ends and the shell lives on.
    const QString encoder = writeFakeEncoder(dir + QStringLiteral("/ffmpeg-hang"),
                                             QStringLiteral("[ $# -eq 2 ] && exec ffmpeg \"$@\"\n"
                                                            "@CHILD@ --write-pid \"%1/pid.$$\" --write 'working\\n' --sleep 30000\n"
                                                            "exit 3\n")
                                                 .arg(dir));
    f.params.FFmpegExe = encoder;
    const QStringList inputs = {copy(m_short, QStringLiteral("a.avi")), copy(m_short, QStringLiteral("b.avi")),
                                copy(m_short, QStringLiteral("c.avi"))};
    for (const QString &input : inputs)
        QVERIFY(f.rows.AddToList(input));
    // The third row must never start; if it did, this text would be replaced.
    f.rows.setStatus(2, QStringLiteral("earlier"));
    QList<qint64> pids;
    f.view.onTick = [&] {
        const QStringList files = filesIn(dir, QStringLiteral("pid.*"));
        // Aborting before both runs have written their files would test only one group, so the
        // tick waits for two.
        if (files.size() < Jobs)
            return;
        pids.clear();
        for (const QString &file : files)
            pids << readPidFile(dir + QLatin1Char('/') + file);
        // A 0 means that a file has no usable id yet; the next tick reads them all again.
        if (!pids.contains(0))
            f.driver.requestAbort();
    };

    QCOMPARE(f.convert(job()), BatchEnd::Finished);
    QVERIFY(f.driver.state().AbortRequested);
    QCOMPARE(f.status(0), QStringLiteral("Aborted"));
    QCOMPARE(f.status(1), QStringLiteral("Aborted"));
    QCOMPARE(f.status(2), QStringLiteral("earlier"));
    QCOMPARE(pids.size(), Jobs);
    // A killed process can take a moment to disappear, so each check is repeated for up to 2 s.
    for (const qint64 pid : std::as_const(pids))
        QTRY_VERIFY_WITH_TIMEOUT(!processRunning(pid), 2000);
    // The wrappers' own processes (the groups' leaders) are gone as well.
    for (const QString &file : filesIn(dir, QStringLiteral("pid.*")))
        QTRY_VERIFY_WITH_TIMEOUT(!processRunning(file.mid(4).toLongLong()), 2000);
    // The list is exact: a partial result or a forgotten work file would show up as an extra name.
    QCOMPARE(QDir(dir).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("a.avi"), QStringLiteral("b.avi"), QStringLiteral("c.avi"),
                          QStringLiteral("ffmpeg-hang")}
              + filesIn(dir, QStringLiteral("pid.*"))));
    // Each aborted run also gets an entry in the error log, although the summary counts it as
    // aborted and not as failed.
    QCOMPARE(f.driver.state().ErrorCount(), Jobs);
    QCOMPARE(f.view.summary.aborted, Jobs);
}

void TestParallelBatch::sameOutputName_data()
{
    QTest::addColumn<OutputExistsRule>("rule");
    QTest::addColumn<QString>("secondStatus");
    QTest::addColumn<QStringList>("outputs");
    QTest::newRow("rename") << OutputExistsRule::Rename << QStringLiteral("OK - Renamed")
                            << QStringList{QStringLiteral("a.mp4"), QStringLiteral("a_001.mp4")};
    // A result of the same batch is never overwritten.
    QTest::newRow("overwrite") << OutputExistsRule::Overwrite << QStringLiteral("OK - Renamed")
                               << QStringList{QStringLiteral("a.mp4"), QStringLiteral("a_001.mp4")};
    // Nor is a second row's result skipped for a name its own batch took.
    QTest::newRow("skip") << OutputExistsRule::Skip << QStringLiteral("OK - Renamed")
                          << QStringList{QStringLiteral("a.mp4"), QStringLiteral("a_001.mp4")};
}

// a.avi and a.mkv both make a.mp4: the row above gets the name, whichever encoder ends first.
void TestParallelBatch::sameOutputName()
{
    QFETCH(OutputExistsRule, rule);
    QFETCH(QString, secondStatus);
    QFETCH(QStringList, outputs);
    BatchFixture f;
    const QString dir = folder();
    // The row above is the longer one, so it ends last.
    QVERIFY(f.rows.AddToList(copy(m_clip, QStringLiteral("a.avi"))));
    // A copy of the short clip would still hold the bytes of short.avi under another name, so this
    // one is made anew, 1 s long.
    const QString mkv = dir + QStringLiteral("/a.mkv");
    QVERIFY(LavfiClips::make(mkv, 1));
    QVERIFY(f.rows.AddToList(mkv));
    BatchJob batch = job();
    batch.options.OutputExists = rule;

    QCOMPARE(f.convert(batch), BatchEnd::Finished);
    QCOMPARE(f.status(0), QStringLiteral("Done"));
    QCOMPARE(f.status(1), secondStatus);
    QCOMPARE(filesIn(dir, QStringLiteral("*.mp4")), outputs);
    // Each result is its own input's.
    QCOMPARE(LavfiClips::probe(dir + QStringLiteral("/a.mp4"), QStringLiteral("v"), QStringLiteral("duration")).toDouble(),
             3.0);
    if (outputs.size() > 1)
        QCOMPARE(LavfiClips::probe(dir + QStringLiteral("/a_001.mp4"), QStringLiteral("v"), QStringLiteral("duration"))
                     .toDouble(),
                 1.0);
}

// Encoders that fail at the same time, writing line by line: each log entry holds one whole run.
void TestParallelBatch::oneLogEntryPerFailingFile()
{
    BatchFixture f;
    const QString dir = folder();
    // The for loop leaves the last argument, the output path, in $last, and its base name marks
    // each line. Ten lines with a pause of 0.05 s take at least half a second, long enough for two
    // runs to write in turns.
    f.params.FFmpegExe = writeFakeEncoder(
        dir + QStringLiteral("/ffmpeg-failing"),
        QStringLiteral("[ $# -eq 2 ] && exec ffmpeg \"$@\"\n"
                       "for last; do :; done\n"
                       "name=$(basename \"$last\")\n"
                       "for i in 1 2 3 4 5 6 7 8 9 10; do echo \"$name says $i\"; sleep 0.05; done\n"
                       "exit 1\n"));
    const QStringList names = {QStringLiteral("a.avi"), QStringLiteral("b.avi"), QStringLiteral("c.avi")};
    for (const QString &name : names)
        QVERIFY(f.rows.AddToList(copy(m_short, name)));

    QCOMPARE(f.convert(job()), BatchEnd::Finished);
    QCOMPARE(f.driver.state().ErrorCount(), 3);
    QCOMPARE(f.view.summary.failed, 3);
    // The closing rule of 69 dashes separates the entries. The 10 dashes under a heading are too
    // short to match and stay inside their entry.
    const QStringList entries = f.log().split(QString(69, QLatin1Char('-')), Qt::SkipEmptyParts);
    QStringList writers;
    for (const QString &entry : entries) {
        // What follows the last rule is only a line break, not an entry.
        if (entry.trimmed().isEmpty())
            continue;
        static const QRegularExpression said(QStringLiteral("(\\S+) says (\\d+)"));
        QStringList who;
        QList<int> counts;
        for (auto it = said.globalMatch(entry); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            who << m.captured(1);
            counts << m.captured(2).toInt();
        }
        // One name left means one run wrote all the lines of this entry. The comparison after it
        // wants 1 to 10 in order, so no line was lost, repeated or moved to another entry.
        who.removeDuplicates();
        QCOMPARE(who.size(), 1);
        QCOMPARE(counts, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QVERIFY2(entry.contains(QStringLiteral("ExitCode: 1")), qPrintable(entry));
        writers << who;
    }
    // Work file names carry the output's name; which run wrote which entry does not matter.
    QCOMPARE(writers.size(), 3);
}

void TestParallelBatch::afterConversionWaitsForTheLast_data()
{
    QTest::addColumn<AfterConversionAction>("action");
    QTest::addColumn<bool>("abort");
    QTest::addColumn<int>("closes");
    QTest::addColumn<int>("powerOffs");
    QTest::newRow("close application") << AfterConversionAction::CloseProgram << false << 1 << 0;
    // Powering off closes the program too, so both counters are 1. After an abort neither happens.
    QTest::newRow("power off") << AfterConversionAction::PowerOff << false << 1 << 1;
    QTest::newRow("power off after an abort") << AfterConversionAction::PowerOff << true << 0 << 0;
}

void TestParallelBatch::afterConversionWaitsForTheLast()
{
    QFETCH(AfterConversionAction, action);
    QFETCH(bool, abort);
    QFETCH(int, closes);
    QFETCH(int, powerOffs);
    BatchFixture f;
    // The short clip on the first row ends first.
    QVERIFY(f.rows.AddToList(copy(m_short, QStringLiteral("a.avi"))));
    QVERIFY(f.rows.AddToList(copy(m_clip, QStringLiteral("b.avi"))));
    QVERIFY(f.rows.AddToList(copy(m_short, QStringLiteral("c.avi"))));
    QStringList statusesAtClose;
    // Notes the statuses at the moment the program is told to close. By then the summary must have
    // been shown, and just once.
    f.system.onCloseProgram = [&] {
        for (int row = 0; row < f.rows.count(); ++row)
            statusesAtClose << f.status(row);
        QCOMPARE(f.view.summaries, 1);
    };
    if (abort) {
        f.view.onEvent = [&](const QString &event) {
            // The slash ends the row number, so "row 10/" would not match. The abort comes from
            // inside the running batch, while it reports on its first row.
            if (event.startsWith(QStringLiteral("row 1/")))
                f.driver.requestAbort();
        };
    }

    // An aborted batch returns Finished as well, so this holds for all data rows; the counters
    // below show the difference.
    QCOMPARE(f.convert(job(action)), BatchEnd::Finished);
    QCOMPARE(f.system.closeProgramCalls, closes);
    QCOMPARE(f.system.powerOffCalls, powerOffs);
    // Without a close the callback never ran and the list is empty, so it is compared only when
    // one was expected. Three times Done means that the action waited for the longer second row
    // too.
    if (closes > 0)
        QCOMPARE(statusesAtClose, (QStringList{QStringLiteral("Done"), QStringLiteral("Done"), QStringLiteral("Done")}));
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestParallelBatch)
#include "tst_parallelbatch.moc"
