#include "app/translators.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/ffmpegdialect.h"
#include "ffmpeg/outputmonitor.h"
#include "ffmpeg/rowarguments.h"
#include "process/consolerunner.h"

#include "batchfixture.h"
#include "fakeencoder.h"
#include "lavficlips.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>


namespace {

// Time allowed for running an exported script, which converts two clips and takes their
// thumbnails. The default wait of QProcess is half as long.
constexpr int MinutesBudgetMs = 60000;

using Fixture = BatchFixture;

// An unreadable file gives an empty string, which fails the comparison in the caller. The file is
// opened without text mode so that the CR LF line ends of a batch file can be compared as written.
QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The test framework calls initTestCase() before the other slots, which rely on the clips it
// makes.
class TestBatchDriver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void defaultSettingsMakePspMp4AndThumbnail();
    void outputFormats_data();
    void outputFormats();
    void existingOutput_data();
    void existingOutput();
    void sameNameGetsNewSuffix();
    void brokenInputFailsAndIsLogged();
    void abortDuringSecondOfThreeRows();
    void missingOutputFolderIsCreated();
    void uncreatableOutputFolderStopsBatch();
    void invalidSizeLimitRefused();
    void missingEncoderRefused();
    void noCheckedRowsDoesNothing();
    void encoderThatCannotStart_data();
    void encoderThatCannotStart();
    void abortStopsEveryEncoderRun_data();
    void abortStopsEveryEncoderRun();
    void outputWithoutLineBreaksStaysBounded();
    void afterConversion_data();
    void afterConversion();
    void batchFileOfTwoRows();
    void batchRunsInTheSortedOrder();
    void shellScriptReproducesBatch();
    void polishOutcomes();
    void summaryCountsOutcomes_data();
    void summaryCountsOutcomes();
    void abortDuringPause_data();
    void abortDuringPause();
    void pauseLeavesTheEventLoopLive();

private:
    TestHome m_home;
    // Holds everything the tests write, and is removed with its contents when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_clip;    // 3 s with sound
    QString m_long;    // 10 s with sound
    QString m_silent;  // 1 s without sound
    QString m_broken;  // not media at all

    // Returns the path of the copy, or an empty string if copying failed. Without a folder name
    // the copy goes to one named after the running test function.
    QString copyClip(const QString &source, const QString &name, const QString &folder = QString());
};

void TestBatchDriver::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The folder has to exist before the clips are written into it.
    QDir(m_dir.path()).mkdir(QStringLiteral("src"));
    m_clip = m_dir.filePath(QStringLiteral("src/clip.avi"));
    m_long = m_dir.filePath(QStringLiteral("src/long.avi"));
    m_silent = m_dir.filePath(QStringLiteral("src/silent.avi"));
    m_broken = m_dir.filePath(QStringLiteral("src/broken.avi"));
    // Long enough for the default thumbnail position of 2 s.
    QVERIFY(LavfiClips::make(m_clip, 3));
    QVERIFY(LavfiClips::make(m_long, 10));
    QVERIFY(LavfiClips::make(m_silent, 1, true));
    QFile broken(m_broken);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Content that no demuxer can take for media, though the name ends like a video's. The file is
    // closed, and so flushed, when the function returns.
    broken.write(QByteArray(4096, 'x'));
}

// A copy of a generated clip in a fresh folder, so each test sees only its own outputs.
QString TestBatchDriver::copyClip(const QString &source, const QString &name, const QString &folder)
{
    // The function name is the same for every data row. Data-driven tests therefore pass a folder
    // for each row, or one row's outputs would be found as existing files by the next.
    const QString dir = m_dir.filePath(folder.isEmpty() ? QString::fromLatin1(QTest::currentTestFunction()) : folder);
    QDir().mkpath(dir);
    const QString target = dir + QLatin1Char('/') + name;
    // QFile::copy refuses to overwrite, so a copy already there has to go first.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return QString();
    return target;
}

// The plain path through a batch, checked from end to end: the files written, the state the driver
// is left in, and what the view was told.
void TestBatchDriver::defaultSettingsMakePspMp4AndThumbnail()
{
    Fixture f;
    const QString input = copyClip(m_clip, QStringLiteral("clip.avi"));
    QVERIFY(f.rows.AddToList(input));
    const BatchEnd end = f.convert(Fixture::defaultJob());

    QCOMPARE(end, BatchEnd::Finished);
    const QString output = QFileInfo(input).path() + QStringLiteral("/clip.mp4");
    QCOMPARE(f.status(0), QStringLiteral("Done"));
    // The view notes a finished row as number/count, input, output and outcome. Other tests
    // compare or match the same form.
    QCOMPARE(f.view.rows, QStringList{QStringLiteral("1/1 %1 -> %2: Done").arg(input, output)});
    // An MP4 file starts with a box whose size and type take four bytes each, so its major brand
    // is in bytes 8 to 11.
    QCOMPARE(LavfiClips::head(output, 12).mid(8, 4), QByteArray("MSNV"));
    QCOMPARE(LavfiClips::probe(output, QStringLiteral("v"), QStringLiteral("codec_name")), QStringLiteral("mpeg4"));
    QCOMPARE(LavfiClips::probe(output, QStringLiteral("a"), QStringLiteral("codec_name")), QStringLiteral("aac"));
    const QString thumb = QFileInfo(input).path() + QStringLiteral("/clip.thm");
    // A JPEG image starts with the bytes FF D8, whatever the extension of its file.
    QCOMPARE(LavfiClips::head(thumb, 2), QByteArray("\xFF\xD8"));
    QCOMPARE(LavfiClips::probe(thumb, QStringLiteral("v"), QStringLiteral("width")), QStringLiteral("160"));

    const BatchState &s = f.driver.state();
    // The state stays readable after the batch: the counters keep their last values, and only
    // Converting goes back to false.
    QVERIFY(!s.Converting);
    QCOMPARE(s.ErrorCount(), 0);
    QCOMPARE(s.FileNo, 1);
    QCOMPARE(s.FileCount, 1);
    QCOMPARE(s.CurrentMediaInfo.Duration, 3);
    QVERIFY(!f.view.locked);
    QCOMPARE(f.view.progressShown, 1);
    QCOMPARE(f.view.statusText, QStringLiteral("Done"));
    // Wrapped in an optional because the view's colour may be unset, and QCOMPARE wants the same
    // type on both sides.
    QCOMPARE(f.view.statusColor, std::optional<RgbColor>(f.params.SuccessColor));
    QCOMPARE(f.view.progress, 100);
    QCOMPARE(f.view.abortCaption, QStringLiteral("Close"));
    QCOMPARE(f.view.errorsCaption, QStringLiteral("Errors"));
    QCOMPARE(f.view.errorsShown, 0);
    // The view now shows the final text, so the one shown while waiting has to be looked up in the
    // recorded events. The lock is checked in the same way below, since the window is unlocked by
    // now.
    QVERIFY(f.view.events.contains(QStringLiteral("status Please wait...")));
    QVERIFY(!f.view.memo.isEmpty());
    QVERIFY(f.view.events.contains(QStringLiteral("locked 1")));
}

void TestBatchDriver::outputFormats_data()
{
    // An empty codec or profile means that the probe finds no video stream, as expected of the
    // audio format.
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("videoCodec");
    QTest::addColumn<QString>("videoProfile");
    QTest::addColumn<QString>("audioCodec");
    QTest::newRow("MP4 (H.264 / AAC)") << OutputFormat::Mp4H264 << "mp4" << "h264" << "Main" << "aac";
    QTest::newRow("MP3 - audio") << OutputFormat::Mp3 << "mp3" << "" << "" << "mp3";
}

void TestBatchDriver::outputFormats()
{
    QFETCH(OutputFormat, format);
    QFETCH(QString, extension);
    QFETCH(QString, videoCodec);
    QFETCH(QString, videoProfile);
    QFETCH(QString, audioCodec);
    Fixture f;
    // The stored value of the format names the folder, so the two outputs and their inputs stay
    // apart.
    const QString input = copyClip(m_clip, QStringLiteral("clip.avi"),
                                   QStringLiteral("formats%1").arg(storedChoice(format)));
    QVERIFY(f.rows.AddToList(input));
    BatchJob job = Fixture::defaultJob();
    job.settings.OutputFormat = format;
    job.settings.CreateThumb = false;
    QCOMPARE(f.convert(job), BatchEnd::Finished);

    const QString output = QFileInfo(input).path() + QStringLiteral("/clip.") + extension;
    QCOMPARE(f.status(0), QStringLiteral("Done"));
    // Set from the format during the batch and still readable after it.
    QCOMPARE(f.driver.state().AudioOnly, isAudioOnly(format));
    QCOMPARE(LavfiClips::probe(output, QStringLiteral("v"), QStringLiteral("codec_name")), videoCodec);
    QCOMPARE(LavfiClips::probe(output, QStringLiteral("v"), QStringLiteral("profile")), videoProfile);
    QCOMPARE(LavfiClips::probe(output, QStringLiteral("a"), QStringLiteral("codec_name")), audioCodec);
    QVERIFY(!QFile::exists(QFileInfo(input).path() + QStringLiteral("/clip.thm")));
}

// The rule is the number of an OutputExistsRule, cast in the test: 0 renames, 1 overwrites, 2
// skips. Renaming takes the first free number: with clip.mp4 and clip_001.mp4 present the output
// is clip_002.mp4.
void TestBatchDriver::existingOutput_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expectedOutput");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("converted");
    QTest::newRow("rename") << 0 << QStringList{"clip.mp4"} << "clip_001.mp4" << "OK - Renamed" << true;
    QTest::newRow("rename twice") << 0 << QStringList{"clip.mp4", "clip_001.mp4"} << "clip_002.mp4"
                                  << "OK - Renamed" << true;
    QTest::newRow("overwrite") << 1 << QStringList{"clip.mp4"} << "clip.mp4" << "OK - Overwritten" << true;
    QTest::newRow("skip") << 2 << QStringList{"clip.mp4"} << "clip.mp4" << "Skipped" << false;
}

void TestBatchDriver::existingOutput()
{
    QFETCH(int, rule);
    QFETCH(QStringList, existing);
    QFETCH(QString, expectedOutput);
    QFETCH(QString, outcome);
    QFETCH(bool, converted);
    Fixture f;
    // Data row names contain spaces, which are replaced for the folder: "rename twice" becomes
    // exists_rename_twice.
    const QString folder = QStringLiteral("exists_") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '_');
    const QString input = copyClip(m_clip, QStringLiteral("clip.avi"), folder);
    const QString dir = QFileInfo(input).path();
    for (const QString &name : existing) {
        QFile file(dir + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Three bytes, fewer than any real output has. The size checks further down rely on this
        // to tell an untouched file from a converted one.
        file.write("old");
    }
    QVERIFY(f.rows.AddToList(input));
    // A skipped row still counts: the next one is number 2.
    if (!converted)
        QVERIFY(f.rows.AddToList(copyClip(m_clip, QStringLiteral("second.avi"), folder)));
    BatchJob job = Fixture::defaultJob();
    job.options.OutputExists = static_cast<OutputExistsRule>(rule);
    QCOMPARE(f.convert(job), BatchEnd::Finished);

    const QString output = dir + QLatin1Char('/') + expectedOutput;
    // The skip case has a second row, so its first row is reported as 1/2 instead of 1/1.
    const int count = converted ? 1 : 2;
    QCOMPARE(f.status(0), outcome);
    QCOMPARE(f.view.rows.first(), QStringLiteral("1/%1 %2 -> %3: %4").arg(count).arg(input, output, outcome));
    if (!converted) {
        QCOMPARE(f.status(1), QStringLiteral("Done"));
        QCOMPARE(f.view.rows.at(1).left(4), QStringLiteral("2/2 "));
    }
    // More than the three bytes of "old" means that the encoder wrote this file; a skipped row
    // must leave it as it was.
    QCOMPARE(QFileInfo(output).size() > 3, converted);
    // The thumbnail takes the output's final name, so clip_001.mp4 comes with clip_001.thm. Only
    // the three letters of the extension are replaced.
    const QString thumb = output.left(output.size() - 3) + QStringLiteral("thm");
    // A skipped row makes no thumbnail either, in which case the bytes read do not match.
    QCOMPARE(LavfiClips::head(thumb, 2) == QByteArray("\xFF\xD8"), converted);
    for (const QString &name : existing) {
        // Files that the rule stepped around must keep their old content.
        if (dir + QLatin1Char('/') + name != output)
            QCOMPARE(QFileInfo(dir + QLatin1Char('/') + name).size(), 3);
    }
}

// When the output would be the input itself, the name gets _NEW, so the encoder does not write
// over the file it reads.
void TestBatchDriver::sameNameGetsNewSuffix()
{
    Fixture f;
    // An MP4 input converted to MP4 in its own folder. Names differing in case are different files.
    const QString input = copyClip(m_clip, QStringLiteral("clip.mp4"));
    // Needs a file system that tells upper from lower case; elsewhere this copy would replace the
    // first one. The output Clip.mp4 differs from its input Clip.MP4 and from clip.mp4, so it
    // needs no suffix.
    const QString other = copyClip(m_clip, QStringLiteral("Clip.MP4"));
    QVERIFY(f.rows.AddToList(input));
    QVERIFY(f.rows.AddToList(other));
    BatchJob job = Fixture::defaultJob();
    job.settings.CreateThumb = false;
    QCOMPARE(f.convert(job), BatchEnd::Finished);
    const QString dir = QFileInfo(input).path();
    QCOMPARE(f.view.rows, QStringList({QStringLiteral("1/2 %1 -> %2/clip_NEW.mp4: Done").arg(input, dir),
                                       QStringLiteral("2/2 %1 -> %2/Clip.mp4: Done").arg(other, dir)}));
    QVERIFY(QFileInfo(dir + QStringLiteral("/clip_NEW.mp4")).size() > 0);
}

// A failing row must not stop the ones after it, but it must hold back the action meant for after
// the batch.
void TestBatchDriver::brokenInputFailsAndIsLogged()
{
    Fixture f;
    const QString broken = copyClip(m_broken, QStringLiteral("broken.avi"));
    const QString good = copyClip(m_clip, QStringLiteral("good.avi"));
    QVERIFY(f.rows.AddToList(broken));
    QVERIFY(f.rows.AddToList(good));
    BatchJob job = Fixture::defaultJob();
    job.settings.CreateThumb = false;
    job.options.AfterConversion = AfterConversionAction::CloseProgram;
    QCOMPARE(f.convert(job), BatchEnd::Finished);

    QVERIFY(f.status(0).startsWith(QStringLiteral("Error (")));
    // A failure has to show the encoder's real exit code, so 0 would mean that it was lost on the
    // way.
    QVERIFY(f.status(0) != QStringLiteral("Error (0)"));
    QCOMPARE(f.status(1), QStringLiteral("Done"));
    const BatchState &s = f.driver.state();
    QCOMPARE(s.ErrorCount(), 1);
    const QStringList log = s.Errors.lines();
    QCOMPARE(log.first(), QStringLiteral("Error # 1"));
    // Cuts the number out of the status: "Error (" has 7 characters and the closing bracket is
    // one, so "Error (1)" leaves "1". The log must name the same code.
    const QString code = f.status(0).mid(7).chopped(1);
    QVERIFY(log.contains(QStringLiteral("ExitCode: ") + code));
    // The encoder's own reason is in the entry.
    QVERIFY(s.Errors.text().contains(QStringLiteral("broken.avi")));
    QCOMPARE(f.view.errorsShown, 1);
    QCOMPARE(f.view.errorsCaption, QStringLiteral("Errors (1)"));
    // Closing was asked for, but the program stays open after a failure so that the errors can be
    // read.
    QCOMPARE(f.system.closeProgramCalls, 0);
    // A failed conversion leaves no output file behind.
    QVERIFY(!QFile::exists(QFileInfo(broken).path() + QStringLiteral("/broken.mp4")));
}

void TestBatchDriver::abortDuringSecondOfThreeRows()
{
    Fixture f;
    const QString a = copyClip(m_clip, QStringLiteral("a.avi"));
    const QString b = copyClip(m_long, QStringLiteral("b.avi"));
    const QString c = copyClip(m_clip, QStringLiteral("c.avi"));
    for (const QString &file : {a, b, c})
        QVERIFY(f.rows.AddToList(file));
    // A marker to show that the batch never touched row 3: its status must still read like this at
    // the end.
    f.rows.setStatus(2, QStringLiteral("Earlier"));
    const BatchState &s = f.driver.state();
    // The hook runs inside the batch, in the middle of the driver's work, so it may only request
    // the abort and not wait for it.
    f.view.onEvent = [&](const QString &event) {
        // Row 2's first report from the encoder.
        if (s.FileNo == 2 && event.startsWith(QStringLiteral("status Converting file")))
            f.driver.requestAbort();
    };
    BatchJob job = Fixture::defaultJob();
    job.options.AfterConversion = AfterConversionAction::CloseProgram;
    QCOMPARE(f.convert(job), BatchEnd::Finished);

    QCOMPARE(f.status(0), QStringLiteral("Done"));
    QCOMPARE(f.status(1), QStringLiteral("Aborted"));
    QCOMPARE(f.status(2), QStringLiteral("Earlier"));
    QVERIFY(s.AbortRequested);
    QVERIFY(!s.Converting);
    // The encoder run ended by the abort is logged and counted in the caption, but the error
    // window is not opened for something the user asked for.
    QCOMPARE(s.ErrorCount(), 1);
    QCOMPARE(f.view.errorsShown, 0);
    QCOMPARE(f.view.errorsCaption, QStringLiteral("Errors (1)"));
    QCOMPARE(f.view.abortCaption, QStringLiteral("Close"));
    QCOMPARE(f.view.statusColor, std::optional<RgbColor>(f.params.FailureColor));
    // Row 3 never started, so it is not reported at all.
    QCOMPARE(f.view.rows.size(), 2);
    QCOMPARE(f.system.closeProgramCalls, 0);
    // No thumbnail after an abort; whatever the encoder left is either gone (empty) or non-empty.
    const QString dir = QFileInfo(b).path();
    // Row 1 was complete before the abort and keeps both of its files.
    QVERIFY(QFile::exists(dir + QStringLiteral("/a.thm")));
    QVERIFY(!QFile::exists(dir + QStringLiteral("/b.thm")));
    QVERIFY(!QFile::exists(dir + QStringLiteral("/b.mp4")) || QFileInfo(dir + QStringLiteral("/b.mp4")).size() > 0);
    QVERIFY(!QFile::exists(dir + QStringLiteral("/c.mp4")));
    // Requesting an abort between batches changes nothing.
    f.driver.requestAbort();
    QVERIFY(s.AbortRequested);
}

// The driver creates the whole path to the output folder, here two levels that do not exist yet.
void TestBatchDriver::missingOutputFolderIsCreated()
{
    Fixture f;
    const QString input = copyClip(m_clip, QStringLiteral("clip.avi"));
    const QString outDir = QFileInfo(input).path() + QStringLiteral("/out/deeper/");
    QVERIFY(f.rows.AddToList(input));
    BatchJob job = Fixture::defaultJob();
    // With OutIn off, outputs go to OutDir instead of the input's folder.
    job.options.OutIn = false;
    job.options.OutDir = outDir;
    QCOMPARE(f.convert(job), BatchEnd::Finished);
    QCOMPARE(f.status(0), QStringLiteral("Done"));
    QVERIFY(QFileInfo(outDir + QStringLiteral("clip.mp4")).size() > 0);
    QVERIFY(QFile::exists(outDir + QStringLiteral("clip.thm")));
    QCOMPARE(f.view.outputFile, QFileInfo(input).path() + QStringLiteral("/out/deeper/clip.mp4"));
}

// A folder that cannot be made ends the batch at once with its own result, before any row is
// touched.
void TestBatchDriver::uncreatableOutputFolderStopsBatch()
{
    Fixture f;
    const QString input = copyClip(m_clip, QStringLiteral("clip.avi"));
    // A plain file stands where a parent folder would have to be. Creating the folder then fails
    // for every user, while missing permissions would not stop root.
    const QString blocker = QFileInfo(input).path() + QStringLiteral("/plainfile");
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(f.rows.AddToList(input));
    BatchJob job = Fixture::defaultJob();
    job.options.OutIn = false;
    job.options.OutDir = blocker + QStringLiteral("/sub");
    job.options.AfterConversion = AfterConversionAction::CloseProgram;
    QCOMPARE(f.convert(job), BatchEnd::FolderFailed);
    QCOMPARE(f.messages.messages, QStringList{QStringLiteral("Couldn't create directory \"%1\" !").arg(job.options.OutDir)});
    // The caption did not change to "Close", because this batch stopped without reaching its
    // normal end.
    QCOMPARE(f.view.abortCaption, QStringLiteral("Abort"));
    QCOMPARE(f.system.closeProgramCalls, 0);
    QVERIFY(!f.view.locked);
    QVERIFY(!f.driver.state().Converting);
    QCOMPARE(f.status(0), QStringLiteral("Ready"));
}

void TestBatchDriver::invalidSizeLimitRefused()
{
    Fixture f;
    QVERIFY(f.rows.AddToList(copyClip(m_clip, QStringLiteral("clip.avi"))));
    BatchJob job = Fixture::defaultJob();
    job.settings.SizeLimit = true;
    // Two points make this no number, while its characters alone would pass for one.
    job.settings.SizeLimitValue = QStringLiteral("1.2.3");
    QCOMPARE(f.convert(job), BatchEnd::Refused);
    QCOMPARE(f.messages.messages, QStringList{QStringLiteral("File size limit must be a number!")});
    // The refusal comes before the window is locked or the progress shown, so the view has
    // recorded nothing.
    QVERIFY(f.view.events.isEmpty());
}

void TestBatchDriver::missingEncoderRefused()
{
    Fixture f;
    // A path in the test's own folder where nothing is ever written, so the result does not depend
    // on what is installed.
    f.params.FFmpegExe = m_dir.filePath(QStringLiteral("no-such-ffmpeg"));
    QVERIFY(f.rows.AddToList(copyClip(m_clip, QStringLiteral("clip.avi"))));
    QCOMPARE(f.convert(Fixture::defaultJob()), BatchEnd::Refused);
    QCOMPARE(f.messages.messages.size(), 1);
    // Only the start of the message is compared, since more text may follow it.
    QVERIFY(f.messages.messages.first().startsWith(QStringLiteral("Could not find FFmpeg encoder!")));
    QCOMPARE(f.view.progressShown, 0);
    QVERIFY(!f.view.locked);
    QCOMPARE(f.status(0), QStringLiteral("Ready"));
}

// With nothing ticked the batch ends with a result of its own, without a message and without
// showing progress.
void TestBatchDriver::noCheckedRowsDoesNothing()
{
    Fixture f;
    QVERIFY(f.rows.AddToList(copyClip(m_clip, QStringLiteral("clip.avi"))));
    f.rows.setChecked(0, false);
    QCOMPARE(f.convert(Fixture::defaultJob()), BatchEnd::NoCheckedRows);
    QCOMPARE(f.view.progressShown, 0);
    QVERIFY(f.messages.messages.isEmpty());
    QVERIFY(!f.view.locked);
}

// Each row takes two encoder runs, conversion and thumbnail. After run 2 the first row is complete
// and the second row's conversion cannot start; after run 3 it is that row's thumbnail. A
// thumbnail that fails leaves the row "Done", but the log still names it.
void TestBatchDriver::encoderThatCannotStart_data()
{
    QTest::addColumn<int>("lastRun");    // the encoder cannot start after its run number lastRun...
    QTest::addColumn<QString>("status"); // ...so the second row ends thus
    QTest::addColumn<QString>("logged"); // and the log names this file of it
    QTest::newRow("conversion") << 2 << "Error" << "second.avi";
    QTest::newRow("thumbnail") << 3 << "Done" << "second.thm";
}

// An encoder run that cannot start (here the encoder lost its right to run until the row is
// over) fails that run alone: the log says why, the rows after it are converted, and the batch
// ends with its summary and the window unlocked.
void TestBatchDriver::encoderThatCannotStart()
{
    QFETCH(int, lastRun);
    QFETCH(QString, status);
    QFETCH(QString, logged);
    Fixture f;
    const QString name = QStringLiteral("cannot-start-") + QString::fromLatin1(QTest::currentDataTag());
    const QString folder = m_dir.filePath(name);
    QStringList inputs;
    for (const char *input : {"first.avi", "second.avi", "third.avi"}) {
        inputs << copyClip(m_clip, QLatin1String(input), name);
        QVERIFY(f.rows.AddToList(inputs.last()));
    }
    const QString runs = folder + QStringLiteral("/runs");
    // The script notes each run in a file, passes its arguments on to the real encoder and keeps
    // the exit status. When the number of noted runs equals lastRun it takes away its own right to
    // be executed, so the next start is refused by the system. A refused start is not noted, so
    // the count reaches lastRun only once.
    const QString encoder = writeFakeEncoder(folder + QStringLiteral("/ffmpeg-wrapper"),
                                             QStringLiteral("echo run >> '%1'\n"
                                                            "ffmpeg \"$@\"\n"
                                                            "status=$?\n"
                                                            "[ $(wc -l < '%1') -ne %2 ] || chmod a-x \"$0\"\n"
                                                            "exit $status\n")
                                                 .arg(runs)
                                                 .arg(lastRun));
    f.params.FFmpegExe = encoder;
    // The event for the end of row 2 gives the right back in time for row 3.
    f.view.onEvent = [&](const QString &event) {
        if (event.startsWith(QLatin1String("row 2/3")))
            QFile::setPermissions(encoder, QFile::permissions(encoder) | QFileDevice::ExeOwner);
    };

    QCOMPARE(f.convert(Fixture::defaultJob()), BatchEnd::Finished);
    QCOMPARE(f.status(0), QStringLiteral("Done"));
    QCOMPARE(f.status(1), status);
    QCOMPARE(f.status(2), QStringLiteral("Done"));
    for (int row = 0; row < 3; ++row) {
        const QString thumb = inputs.at(row).chopped(3) + QStringLiteral("thm");
        // Row 2 has no thumbnail in either case: its conversion failed and there is nothing to
        // picture, or the thumbnail run itself could not start.
        QCOMPARE(LavfiClips::head(thumb, 2), row == 1 ? QByteArray() : QByteArray("\xFF\xD8"));
    }
    // One entry in both cases. After a conversion that could not start, no thumbnail run is tried
    // that would add a second.
    QCOMPARE(f.driver.state().ErrorCount(), 1);
    QVERIFY2(f.log().contains(folder + QLatin1Char('/') + logged + QStringLiteral("\r\nCannot start ") + encoder
                              + QStringLiteral(": Permission denied\r\n")),
             qPrintable(f.log()));
    QCOMPARE(f.view.summaries, 1);
    // The summary counts rows, not encoder runs, so a lost thumbnail is in the log but is not a
    // failed row.
    QCOMPARE(f.view.summary.failed, status == QLatin1String("Done") ? 0 : 1);
    QVERIFY(!f.driver.state().Converting);
    QVERIFY(!f.view.locked);
    // Files whose names begin with a dot are listed only with the Hidden flag. The check is that
    // no temporary file of the program stays behind.
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(entries.filter(QStringLiteral(".quorvex-")), QStringList());
}

void TestBatchDriver::abortStopsEveryEncoderRun_data()
{
    // The stage is put into the script and also names the folder, so the two data rows do not see
    // each other's files.
    QTest::addColumn<QString>("stage");
    QTest::addColumn<int>("errors");
    QTest::newRow("conversion") << "conversion" << 1;
    QTest::newRow("thumbnail") << "thumbnail" << 0;
}

// An encoder behind a wrapper script hangs at one stage of the row; Abort ends it, and the
// real encoder the script started with it. The row ends only after its thumbnail, so it is
// aborted at either stage; the log keeps what the ended conversion said, but the thumbnail's
// run that the abort ended is no failure of the batch.
void TestBatchDriver::abortStopsEveryEncoderRun()
{
    QFETCH(QString, stage);
    QFETCH(int, errors);
    Fixture f;
    const QString input = copyClip(m_clip, QStringLiteral("clip.avi"), QStringLiteral("abort-") + stage);
    const QString pidFile = QFileInfo(input).path() + QStringLiteral("/encoder.pid");
    // The script tells the stages apart by the word mjpeg among its arguments; the blanks around
    // them make sure that only a whole argument matches. At the chosen stage it starts a child
    // that writes its process id and then sleeps, at the other it becomes the real encoder through
    // exec. The child is not started with exec, so ending the script alone would leave it running.
    f.params.FFmpegExe = writeFakeEncoder(
        QFileInfo(input).path() + QStringLiteral("/ffmpeg-wrapper"),
        QStringLiteral("stage=conversion\n"
                       "case \" $* \" in *\" mjpeg \"*) stage=thumbnail ;; esac\n"
                       "if [ $stage = %1 ]; then\n"
                       "  @CHILD@ --write-pid '%2' --write 'working\\n' --sleep 30000\n"
                       "fi\n"
                       "exec ffmpeg \"$@\"\n")
            .arg(stage, pidFile));
    QVERIFY(f.rows.AddToList(input));
    // The abort waits until the process id can be read, which shows that the child is running. An
    // abort before that would not test whether the child is ended too.
    f.view.onTick = [&] {
        if (readPidFile(pidFile) > 0)
            f.driver.requestAbort();
    };

    QCOMPARE(f.convert(Fixture::defaultJob()), BatchEnd::Finished);
    QVERIFY(f.driver.state().AbortRequested);
    QCOMPARE(f.status(0), QStringLiteral("Aborted"));
    const qint64 pid = readPidFile(pidFile);
    QVERIFY(pid > 0);
    // A process that was told to end can take a moment to disappear, so the check is repeated for
    // up to 2 s.
    QTRY_VERIFY_WITH_TIMEOUT(!processRunning(pid), 2000);
    QVERIFY2(f.driver.state().ErrorCount() == errors, qPrintable(f.driver.state().Errors.text()));
    // A shell reports a command ended by a signal as 128 plus the signal's number, which for
    // SIGTERM is 128 + 15 = 143.
    if (errors > 0)
        QVERIFY2(f.driver.state().Errors.lines().contains(QStringLiteral("ExitCode: %1").arg(128 + SIGTERM)),
                 qPrintable(f.driver.state().Errors.text()));
}

// An encoder that writes without line breaks until it is aborted: what is kept of its output,
// in the memo and in the error log, stays within bounds and says that the start is missing.
void TestBatchDriver::outputWithoutLineBreaksStaysBounded()
{
    Fixture f;
    const QString input = copyClip(m_clip, QStringLiteral("clip.avi"));
    // Writes one endless line, so output that is only cut at line breaks would grow without limit.
    // With exec the script is replaced by the writer.
    f.params.FFmpegExe = writeFakeEncoder(QFileInfo(input).path() + QStringLiteral("/ffmpeg-chatter"),
                                          QStringLiteral("exec @CHILD@ --forever x\n"));
    QVERIFY(f.rows.AddToList(input));
    const BatchState &s = f.driver.state();
    // Well past what is kept.
    const qint64 enough = 8 * OutputKeepChars / ConsoleLineMax;
    // Counts the entries the monitor has examined, not those it has kept, since the kept number
    // stops growing once the limit is reached.
    f.view.onTick = [&] {
        if (s.Converting && s.Monitor.examinedEntries() > enough)
            f.driver.requestAbort();
    };
    BatchJob job = Fixture::defaultJob();
    job.settings.CreateThumb = false;

    QCOMPARE(f.convert(job), BatchEnd::Finished);
    QCOMPARE(f.status(0), QStringLiteral("Aborted"));
    QCOMPARE(s.ErrorCount(), 1);

    // The line that takes the place of the dropped start, such as "... (12 earlier lines not
    // kept)". The number is captured so that it can be checked to be above 0.
    static const QRegularExpression note(QStringLiteral("^\\.\\.\\. \\(([0-9]+) earlier lines not kept\\)$"));
    QVERIFY(!f.view.memo.isEmpty());
    // The note must be the first line, because it is the start of the output that is gone.
    const QRegularExpressionMatch shown = note.match(f.view.memo.first());
    QVERIFY2(shown.hasMatch(), qPrintable(f.view.memo.first().left(100)));
    QVERIFY(shown.captured(1).toLongLong() > 0);

    const QStringList log = s.Errors.lines();
    QVERIFY(!log.filter(note).isEmpty());
    qint64 chars = 0;
    for (const QString &line : log)
        chars += line.size();
    // The limits allow twice what is kept of one output, plus a few lines and characters for the
    // rest of the log entry.
    QVERIFY2(log.size() <= 2 * OutputKeepLines + 10, qPrintable(QString::number(log.size())));
    QVERIFY2(chars <= 2 * OutputKeepChars + 1000, qPrintable(QString::number(chars)));
}

void TestBatchDriver::afterConversion_data()
{
    // Powering off also closes the program, hence one call of each. After a failure neither
    // happens, although the action was asked for.
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<int>("shutdowns");
    QTest::addColumn<int>("closes");
    QTest::newRow("do nothing") << 0 << false << 0 << 0;
    QTest::newRow("close application") << 1 << false << 0 << 1;
    QTest::newRow("power off") << 2 << false << 1 << 1;
    QTest::newRow("power off after a failure") << 2 << true << 0 << 0;
}

void TestBatchDriver::afterConversion()
{
    QFETCH(int, action);
    QFETCH(bool, fail);
    QFETCH(int, shutdowns);
    QFETCH(int, closes);
    Fixture f;
    // The flag is inserted as 0 or 1, so powering off uses the folder after20, and after21 when a
    // row fails.
    const QString folder = QStringLiteral("after%1%2").arg(action).arg(fail);
    // Only the failing case needs a real conversion: an export runs no encoder, so it could not
    // produce a failed row.
    QVERIFY(f.rows.AddToList(copyClip(fail ? m_broken : m_clip, QStringLiteral("clip.avi"), folder)));
    BatchJob job = Fixture::defaultJob();
    job.settings.CreateThumb = false;
    job.options.AfterConversion = static_cast<AfterConversionAction>(action);
    // A script export performs the action too, and runs nothing.
    const BatchEnd end = fail ? f.convert(job)
                              : f.script(job, m_dir.filePath(folder + QStringLiteral("/job.sh")));
    QCOMPARE(end, BatchEnd::Finished);
    QCOMPARE(f.system.powerOffCalls, shutdowns);
    QCOMPARE(f.system.closeProgramCalls, closes);
}

// Compares the exported Windows batch file with one put together here line by line, including
// quoting, percent signs and line ends.
void TestBatchDriver::batchFileOfTwoRows()
{
    Fixture f;
    const QString a = copyClip(m_clip, QStringLiteral("a.avi"));
    // The name has a blank, which forces quotes around the title, and a percent sign, which means
    // something to the batch interpreter.
    const QString b = copyClip(m_clip, QStringLiteral("b 100%.avi"));
    QVERIFY(f.rows.AddToList(a));
    QVERIFY(f.rows.AddToList(b));
    const QString dir = QFileInfo(a).path();
    // The extension selects the kind of script, and upper case must do so as well.
    const QString bat = dir + QStringLiteral("/job.BAT");
    BatchJob job = Fixture::defaultJob();
    job.options.AfterConversion = AfterConversionAction::CloseProgram;
    QCOMPARE(f.script(job, bat), BatchEnd::Finished);
    QVERIFY(!f.driver.state().ScriptMode);
    // A script converts nothing, so it has no summary.
    QCOMPARE(f.view.summaries, 0);

    RecordingMessageSink sink;
    // The argument texts come from the same builder that the driver uses. The test therefore
    // checks how the script is put together, not which encoder options are chosen.
    const ArgumentPieces p = *ArgumentBuilder(job.settings, job.resolutionList, sink, QLatin1Char('.')).buildPieces();
    const QString ffmpeg = QFileInfo(QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))).filePath();
    // Each output is titled with its input's name, quoted where the name needs it.
    const QString conv = QStringLiteral("%ffmpeg% -y -i \"%1\" -metadata %3 %VCodec% %VParams% %ACodec% %AParams% "
                                        "%AdvParams% %AddParams% \"%2\"");
    // The thumbnail is taken as clean as the conversion's picture.
    const QString thumb = QStringLiteral("%ffmpeg% -y -i \"%1\" ")
        + ArgumentBuilder(job.settings, job.resolutionList, sink, QLatin1Char('.'))
              .GetThumbParamsStr(DeinterlaceFilter(TMediaInfo()))
        + QStringLiteral(" \"%2\"");
    // In a batch file a literal percent sign is written twice, so "b 100%" appears as "b 100%%".
    const QString bEsc = dir + QStringLiteral("/b 100%%");
    // Script rows are not probed: frames marked interlaced are deinterlaced, before the fitting.
    QVERIFY(p.AdvParams.isEmpty() && p.AFilters.isEmpty());
    // Makes sure that scaling is the only filter of these settings, because the expected line
    // below is built on that.
    QVERIFY(p.VFilters.size() == 1 && p.VFilters.first().startsWith(QLatin1String("scale=")));
    // Deinterlacing goes first since scaling would mix the lines of the two fields. Both filters
    // share one -vf option, separated by a comma.
    const QString advanced = QStringLiteral("-vf bwdif=mode=send_frame:deint=interlaced,") + p.VFilters.first();
    // The paths are filled in with one call of arg() for all the markers, so percent signs inside
    // a path are not taken for further markers.
    const QStringList expected = {
        QStringLiteral("@echo off"), QStringLiteral("set ffmpeg=\"%1\"").arg(ffmpeg),
        QStringLiteral("set VCodec=") + p.VCodec, QStringLiteral("set VParams=") + p.VParams,
        QStringLiteral("set ACodec=") + p.ACodec, QStringLiteral("set AParams=") + p.AParams,
        QStringLiteral("set AdvParams=") + advanced, QStringLiteral("set AddParams=") + p.AddParams,
        conv.arg(a, dir + QStringLiteral("/a.mp4"), QStringLiteral("title=a")),
        thumb.arg(a, dir + QStringLiteral("/a.thm")),
        conv.arg(bEsc + QStringLiteral(".avi"), bEsc + QStringLiteral(".mp4"), QStringLiteral("\"title=b 100%%\"")),
        thumb.arg(bEsc + QStringLiteral(".avi"), bEsc + QStringLiteral(".thm")), QStringLiteral("pause")};
    // Every line ends in CR LF, the last one too.
    QCOMPARE(fileText(bat), expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    // Nothing was run, no row was touched, no window shown; the after-conversion action follows.
    QVERIFY(!QFile::exists(dir + QStringLiteral("/a.mp4")));
    QCOMPARE(f.status(0), QStringLiteral("Ready"));
    QCOMPARE(f.view.progressShown, 0);
    QCOMPARE(f.system.closeProgramCalls, 1);
}

// A list sorted by a header click converts top to bottom as shown, the unchecked row skipped.
void TestBatchDriver::batchRunsInTheSortedOrder()
{
    Fixture f;
    QStringList inputs;
    // Added in neither ascending nor descending order, so the result cannot come from the order of
    // adding.
    for (const char *name : {"b.avi", "c.avi", "a.avi"}) {
        inputs << copyClip(m_clip, QString::fromLatin1(name));
        QVERIFY(f.rows.AddToList(inputs.last()));
    }
    // Has to come before the sort, while b.avi is still at index 0.
    f.rows.setChecked(0, false); // b.avi
    // The list now shows c, b, a. With b unticked, c becomes row 1/2 and a becomes row 2/2.
    f.rows.sort(FileListModel::ColFileName, Qt::DescendingOrder);
    QCOMPARE(f.convert(Fixture::defaultJob()), BatchEnd::Finished);
    const QString dir = QFileInfo(inputs.first()).path() + QLatin1Char('/');
    QCOMPARE(f.view.rows, (QStringList{QStringLiteral("1/2 %1c.avi -> %1c.mp4: Done").arg(dir),
                                       QStringLiteral("2/2 %1a.avi -> %1a.mp4: Done").arg(dir)}));
    // Index 1 is b.avi after the sort, which still has the status it was added with.
    QCOMPARE(f.status(1), QStringLiteral("Ready"));
}

// Exports a batch as a shell script, runs it, and compares the files it makes with those of the
// same batch run directly.
void TestBatchDriver::shellScriptReproducesBatch()
{
    // The second name holds characters that a shell would act on: both kinds of quotes, a dollar
    // sign, backquotes and blanks, plus letters outside ASCII. A mistake in quoting would change
    // the name or run something.
    const QStringList names = {QStringLiteral("plain.avi"),
                               QStringLiteral("it's a \"clip\" 100% $HOME `x` zażółć gęślą.avi")};
    Fixture script;
    Fixture batch;
    const QString scriptDir = m_dir.filePath(QStringLiteral("viaScript"));
    const QString batchDir = m_dir.filePath(QStringLiteral("viaBatch"));
    for (const QString &name : names) {
        QVERIFY(script.rows.AddToList(copyClip(m_clip, name, QStringLiteral("viaScript"))));
        QVERIFY(batch.rows.AddToList(copyClip(m_clip, name, QStringLiteral("viaBatch"))));
    }
    // An existing output so that the numbering shows up in both.
    QFile existing(scriptDir + QStringLiteral("/plain.mp4"));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    // Both folders must start out the same, or the numbering of the outputs would differ.
    QVERIFY(QFile::copy(existing.fileName(), batchDir + QStringLiteral("/plain.mp4")));

    const QString sh = m_dir.filePath(QStringLiteral("job.sh"));
    // The output names are settled during the export, so the existing plain.mp4 has to be in place
    // before this call.
    QCOMPARE(script.script(Fixture::defaultJob(), sh), BatchEnd::Finished);
    QVERIFY(QFileInfo(sh).isExecutable());
    QProcess run;
    // Started through sh, so the script must also work for a plain POSIX shell.
    run.start(QStringLiteral("sh"), {sh});
    QVERIFY(run.waitForFinished(MinutesBudgetMs));
    QCOMPARE(run.exitCode(), 0);

    QCOMPARE(batch.convert(Fixture::defaultJob()), BatchEnd::Finished);
    QCOMPARE(batch.driver.state().ErrorCount(), 0);
    QCOMPARE(batch.status(0), QStringLiteral("OK - Renamed"));
    QCOMPARE(batch.status(1), QStringLiteral("Done"));

    // Sorted by name, so the two folders can be compared entry by entry.
    const QStringList made = QDir(batchDir).entryList(QDir::Files, QDir::Name);
    QCOMPARE(QDir(scriptDir).entryList(QDir::Files, QDir::Name), made);
    // Two inputs, one existing file, and a video with its thumbnail for each of the two rows: 2 +
    // 1 + 4 = 7.
    QCOMPARE(made.size(), 2 + 1 + 2 * 2);
    for (const QString &name : made) {
        // plain.mp4 is the existing file with the text "old", not a video.
        if (name.endsWith(QLatin1String(".mp4")) && name != QLatin1String("plain.mp4")) {
            QCOMPARE(LavfiClips::head(scriptDir + QLatin1Char('/') + name, 12).mid(8, 4), QByteArray("MSNV"));
            // Equal sizes stand for equal encoder arguments; the content itself is not compared.
            QCOMPARE(QFileInfo(scriptDir + QLatin1Char('/') + name).size(), QFileInfo(batchDir + QLatin1Char('/') + name).size());
        }
    }
    QVERIFY(made.contains(QStringLiteral("plain_001.mp4")));
    QVERIFY(made.contains(QStringLiteral("plain_001.thm")));
    QVERIFY(made.contains(QStringLiteral("it's a \"clip\" 100% $HOME `x` zażółć gęślą.thm")));
}

void TestBatchDriver::polishOutcomes()
{
    Translators translators;
    // Applied before the fixture is created and the batch runs, so that the texts they produce are
    // already in Polish.
    translators.apply(Language::Polish);
    Fixture f;
    const QString input = copyClip(m_clip, QStringLiteral("clip.avi"));
    QVERIFY(f.rows.AddToList(input));
    QVERIFY(f.rows.AddToList(copyClip(m_broken, QStringLiteral("broken.avi"))));
    BatchJob job = Fixture::defaultJob();
    job.settings.CreateThumb = false;
    QCOMPARE(f.convert(job), BatchEnd::Finished);
    QCOMPARE(f.status(0), QStringLiteral("Zrobiono"));
    // Only the start is compared, since the exit code follows in the brackets.
    QVERIFY(f.status(1).startsWith(QStringLiteral("Błąd (")));
    QCOMPARE(f.view.abortCaption, QStringLiteral("Zamknij"));
    QVERIFY(f.view.events.contains(QStringLiteral("status Proszę czekać...")));
    QVERIFY(f.view.events.contains(QStringLiteral("abortCaption Przerwij")));
    // The counts are fixed, while the time taken varies and is matched as minutes and two digits
    // of seconds.
    static const QRegularExpression summary(
        QStringLiteral("^Podsumowanie: 1 gotowy, 1 nieudany, 0 pominiętych, 0 przerwanych w [0-9]+:[0-9]{2}$"));
    QVERIFY2(summary.match(f.view.summary.text()).hasMatch(), qPrintable(f.view.summary.text()));
    // The tests after this one compare English texts.
    translators.apply(Language::English);
}

void TestBatchDriver::summaryCountsOutcomes_data()
{
    // Four rows run in each case: a.avi, broken.avi, b.avi, for which an output already exists,
    // and c.avi. Renaming or overwriting makes b.avi count as done, giving 3 done and 1 failed. In
    // the last case b.avi is skipped and c.avi aborted, so each outcome occurs once.
    QTest::addColumn<int>("outputExists");
    QTest::addColumn<bool>("abortLast");
    QTest::addColumn<QString>("counts");
    QTest::newRow("renamed counts as done") << 0 << false << "Summary: 3 done, 1 failed, 0 skipped, 0 aborted";
    QTest::newRow("overwritten counts as done") << 1 << false << "Summary: 3 done, 1 failed, 0 skipped, 0 aborted";
    QTest::newRow("skipped, then aborted") << 2 << true << "Summary: 1 done, 1 failed, 1 skipped, 1 aborted";
}

void TestBatchDriver::summaryCountsOutcomes()
{
    QFETCH(int, outputExists);
    QFETCH(bool, abortLast);
    QFETCH(QString, counts);
    Fixture f;
    const QString folder = QStringLiteral("summary ") + QString::fromLatin1(QTest::currentDataTag());
    const QString a = copyClip(m_clip, QStringLiteral("a.avi"), folder);
    const QString broken = copyClip(m_broken, QStringLiteral("broken.avi"), folder);
    const QString b = copyClip(m_clip, QStringLiteral("b.avi"), folder);
    const QString c = copyClip(m_long, QStringLiteral("c.avi"), folder);
    {
        // The inner block closes the file, so its content is on disk before the batch looks at it.
        QFile existing(QFileInfo(b).path() + QStringLiteral("/b.mp4"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("older");
    }
    for (const QString &file : {a, broken, b, c})
        QVERIFY(f.rows.AddToList(file));
    const BatchState &s = f.driver.state();
    // Row 4 is c.avi, the 10 s clip. The abort waits for its first progress text, so the encoder
    // is already at work.
    f.view.onEvent = [&](const QString &event) {
        if (abortLast && s.FileNo == 4 && event.startsWith(QStringLiteral("status Converting file")))
            f.driver.requestAbort();
    };
    BatchJob job = Fixture::defaultJob();
    job.settings.CreateThumb = false;
    job.options.OutputExists = static_cast<OutputExistsRule>(outputExists);
    QCOMPARE(f.convert(job), BatchEnd::Finished);

    QCOMPARE(f.view.summaries, 1);
    const QString text = f.view.summary.text();
    // The counts are escaped so that they match literally; only the time is left open.
    const QRegularExpression form(QRegularExpression::escape(counts) + QStringLiteral(" in [0-9]+:[0-9]{2}$"));
    QVERIFY2(form.match(text).hasMatch(), qPrintable(text));
    QVERIFY(f.view.summary.elapsedMs >= 0);
    // It comes after the last row.
    const qsizetype at = f.view.events.indexOf(QStringLiteral("summary ") + text);
    QVERIFY(at >= 0);
    // Looks only at the events from the summary on, where no finished row may be reported any
    // more.
    QVERIFY(f.view.events.mid(at).filter(QRegularExpression(QStringLiteral("^row "))).isEmpty());
    QCOMPARE(f.view.rows.size(), 4);
    // Each of the three cases has a failed row, so the final colour is the one for failure even
    // when nothing was aborted.
    QCOMPARE(f.view.statusColor, std::optional<RgbColor>(f.params.FailureColor));
}

// The pauses before a row and after its probe keep the view live; an Abort handled there stops
// the batch before the row's encoder starts.
void TestBatchDriver::abortDuringPause_data()
{
    // Before the first row nothing has begun, so both statuses stay and no row is reported. After
    // the probe the first row has begun, so it ends as "Aborted" and is reported.
    QTest::addColumn<bool>("afterProbe");
    QTest::addColumn<QString>("firstStatus");
    QTest::addColumn<int>("rowsFinished");
    QTest::newRow("before the first row") << false << "Earlier" << 0;
    QTest::newRow("after the first row's probe") << true << "Aborted" << 1;
}

void TestBatchDriver::abortDuringPause()
{
    QFETCH(bool, afterProbe);
    QFETCH(QString, firstStatus);
    QFETCH(int, rowsFinished);
    Fixture f(50);
    const QString folder = QStringLiteral("pause ") + QString::fromLatin1(QTest::currentDataTag());
    const QString a = copyClip(m_clip, QStringLiteral("a.avi"), folder);
    const QString b = copyClip(m_clip, QStringLiteral("b.avi"), folder);
    QVERIFY(f.rows.AddToList(a));
    QVERIFY(f.rows.AddToList(b));
    // Markers that tell a row the batch never reached from one that it gave a status.
    f.rows.setStatus(0, QStringLiteral("Earlier"));
    f.rows.setStatus(1, QStringLiteral("Earlier"));
    const BatchState &s = f.driver.state();
    // The view ticks during the pauses as well, which is how the abort can arrive inside one. The
    // condition keeps the request from coming in another phase.
    f.view.onTick = [&] {
        // FileNo counts a row once its pause is over; the probe sets the duration.
        const bool inPause = afterProbe ? s.FileNo == 1 && s.CurrentMediaInfo.Duration == 3 : s.FileNo == 0;
        if (inPause)
            f.driver.requestAbort();
    };
    QCOMPARE(f.convert(Fixture::defaultJob()), BatchEnd::Finished);

    QVERIFY(s.AbortRequested);
    QCOMPARE(f.status(0), firstStatus);
    QCOMPARE(f.status(1), QStringLiteral("Earlier"));
    QCOMPARE(f.view.rows.size(), rowsFinished);
    // No encoder ran: nothing was killed and logged, no progress was shown, nothing was written.
    QCOMPARE(s.ErrorCount(), 0);
    QVERIFY(f.view.events.filter(QStringLiteral("status Converting file")).isEmpty());
    // Hidden files are listed too, so a temporary file left by a run would show up beside the two
    // inputs.
    QCOMPARE(QDir(QFileInfo(a).path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{QStringLiteral("a.avi"), QStringLiteral("b.avi")}));
    // Rows that never began are not counted as aborted, so the count equals that of the reported
    // rows.
    QCOMPARE(f.view.summary.aborted, rowsFinished);
}

// A batch runs on the thread's event loop: start() returns before any row ran, and what the thread
// is given to do in the pause before a row (a timer, a queued call) is done in that pause.
void TestBatchDriver::pauseLeavesTheEventLoopLive()
{
    Fixture f(500);
    const QString folder = QStringLiteral("live pause");
    QVERIFY(f.rows.AddToList(copyClip(m_clip, QStringLiteral("a.avi"), folder)));
    QVERIFY(f.rows.AddToList(copyClip(m_clip, QStringLiteral("b.avi"), folder)));
    BatchJob job = Fixture::defaultJob();
    job.settings.CreateThumb = false;
    const BatchState &s = f.driver.state();
    // Has to exist before the start, or an early signal would go unnoticed.
    QSignalSpy ended(&f.driver, &BatchDriver::ended);

    QVERIFY(f.driver.start(job));
    // These checks run before control returns to the event loop: the batch counts as running, but
    // no row has been counted or reported.
    QVERIFY(s.Converting);
    QVERIFY(f.driver.running());
    QCOMPARE(s.FileNo, 0);
    QVERIFY(f.view.rows.isEmpty());
    QCOMPARE(ended.count(), 0);
    // A second start is refused while the batch runs.
    QVERIFY(!f.driver.start(job));
    // Each as "converting, file number" when it was handled.
    QString byTimer;
    QString byQueuedCall;
    // Gives "1, 0" while the batch runs and its first row is still in the pause; FileNo counts
    // that row only after it.
    const auto seen = [&s] { return QStringLiteral("%1, %2").arg(s.Converting).arg(s.FileNo); };
    // Nothing runs at this point yet. Both calls are handled later, inside the wait below, so the
    // local variables they refer to are still there.
    QTimer::singleShot(0, &f.driver, [&] { byTimer = seen(); });
    QMetaObject::invokeMethod(&f.driver, [&] { byQueuedCall = seen(); }, Qt::QueuedConnection);

    // Runs the event loop in which the whole batch takes place, and gives up after two minutes.
    QVERIFY(ended.wait(120000));
    // Had the pause blocked the thread, the timer would have been handled only later, with the
    // first row already counted.
    QCOMPARE(byTimer, QStringLiteral("1, 0"));
    QCOMPARE(byQueuedCall, QStringLiteral("1, 0"));
    // The spy keeps each signal as a list of its arguments, so this is the first argument of the
    // first signal.
    const BatchOutcome outcome = ended.constFirst().constFirst().value<BatchOutcome>();
    QCOMPARE(outcome.end, BatchEnd::Finished);
    QVERIFY(!outcome.failure);
    QCOMPARE(outcome.summary.done, 2);
    QVERIFY(!f.driver.running());
    QCOMPARE(f.status(0), QStringLiteral("Done"));
    QCOMPARE(f.status(1), QStringLiteral("Done"));
}

// No window is needed, as the fixture's view only records what it is told.
QTEST_GUILESS_MAIN(TestBatchDriver)
#include "tst_batchdriver.moc"
