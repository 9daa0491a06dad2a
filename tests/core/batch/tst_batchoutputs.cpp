// What a batch leaves on disk: the input and every existing file stay as they were unless the
// user asked for them to be replaced and a checked result is there to replace them; "Done" only
// for a result that checked out.

#include "util/workfile.h"

#include "batchfixture.h"
#include "deadrun.h"
#include "fakeencoder.h"
#include "lavficlips.h"
#include "testfiles.h"
#include "testhome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The numbers are cast straight to OutputExistsRule in Fixture::job(), so they have to match its
// values. As a plain enum, a Rule converts to int by itself when passed to job().
enum Rule { Rename = 0, Overwrite = 1, Skip = 2 };

// BatchFixture brings the rows, view, params and driver of one batch. This adds only the job that
// the tests vary, so a test can build a second Fixture for a second, independent run, as
// abortKeepsExistingOutput() does.
struct Fixture : BatchFixture
{
    // The rule is an int and not a Rule so that a test can pass a number outside the enum, as
    // unknownStoredRuleRenames() does with 77.
    static BatchJob job(int rule = Rename, bool thumbnail = false)
    {
        BatchJob job = defaultJob();
        job.options.OutputExists = static_cast<OutputExistsRule>(rule);
        job.settings.CreateThumb = thumbnail;
        return job;
    }
};

// Hashes the whole content, so a kept file can be compared before and after a run by 32 bytes
// instead of two copies of a video.
QByteArray digest(const QString &path)
{
    return QCryptographicHash::hash(readFileBytes(path), QCryptographicHash::Sha256);
}

// Work files a run left behind in `folder`.
QStringList leftovers(const QString &folder)
{
    // Names that start with a dot are listed only with QDir::Hidden; without it the result would
    // be empty whatever the folder held. ".clip.quorvex-AbCdEfGh.mp4" matches, "clip.mp4" does
    // not. Subfolders are not searched.
    return QDir(folder).entryList({QStringLiteral(".*quorvex-*")}, QDir::Files | QDir::Hidden);
}

} // namespace

class TestBatchOutputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void inputIsNeverAnOutput_data();
    void inputIsNeverAnOutput();
    void failedRunKeepsExistingOutput_data();
    void failedRunKeepsExistingOutput();
    void abortKeepsExistingOutput();
    void occupiedOutputName_data();
    void occupiedOutputName();
    void nameClaimedDuringConversion_data();
    void nameClaimedDuringConversion();
    void leftoversOfKilledRunRemoved();
    void namesLikeWorkFilesAreOrdinary();
    void resultIsChecked_data();
    void resultIsChecked();
    void cutAtSizeLimitIsDone();
    void inputThatIsNoFile_data();
    void inputThatIsNoFile();
    void unknownStoredRuleRenames();
    void nameWithOnlyLeadingDot();

    void thumbnailOfShortClip_data();
    void thumbnailOfShortClip();
    void noThumbnailWithoutPicture_data();
    void noThumbnailWithoutPicture();
    void noThumbnailAfterFailure();
    void thumbnailFailureLogsItsOwnOutput();

    void scriptCreatesNoFolder();
    void unwritableScriptReportsNoRows();

private:
    TestHome m_home;
    // Holds the sources and the folders of all rows, and removes them together when the test
    // object goes away.
    QTemporaryDir m_dir;
    QString m_clip;  // 3 s with sound
    QString m_long;  // 10 s with sound
    QString m_short; // 1 s
    QString m_wav;   // 2 s of sound alone
    // 4096 bytes of "x" under a video name: the file can be added to the list, but its conversion
    // fails.
    QString m_broken;
    QString m_folder; // a fresh folder per test function and data row

    QString copy(const QString &source, const QString &name);
};

void TestBatchOutputs::initTestCase()
{
    // A failed check here makes Qt Test skip all the test functions, which would have no clips to
    // work on.
    QVERIFY(m_dir.isValid());
    QDir(m_dir.path()).mkdir(QStringLiteral("src"));
    m_clip = m_dir.filePath(QStringLiteral("src/clip.avi"));
    m_long = m_dir.filePath(QStringLiteral("src/long.avi"));
    m_short = m_dir.filePath(QStringLiteral("src/short.avi"));
    m_wav = m_dir.filePath(QStringLiteral("src/sound.wav"));
    m_broken = m_dir.filePath(QStringLiteral("src/broken.avi"));
    QVERIFY(LavfiClips::make(m_clip, 3));
    QVERIFY(LavfiClips::make(m_long, 10));
    QVERIFY(LavfiClips::make(m_short, 1));
    // QProcess::execute() returns ffmpeg's exit code, or a negative number if it could not be
    // started or crashed, so comparing with 0 also catches a machine without ffmpeg.
    QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"),
                                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=duration=2"),
                                m_wav}),
             0);
    writeFileBytes(m_broken, QByteArray(4096, 'x'));
}

// Runs before each test function and again before each of its data rows. The row "folder, rename"
// of occupiedOutputName() works in "occupiedOutputName_folder,_rename"; a function without data
// has no tag and uses its bare name.
void TestBatchOutputs::init()
{
    QString name = QString::fromLatin1(QTest::currentTestFunction());
    if (QTest::currentDataTag())
        name += QLatin1Char('_') + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    m_folder = m_dir.filePath(name);
    QVERIFY(QDir().mkpath(m_folder));
}

// Gives the path of the copy, or an empty string if copying failed. QFile::copy() does not replace
// a file, so a name can be used only once per folder.
QString TestBatchOutputs::copy(const QString &source, const QString &name)
{
    const QString target = m_folder + QLatin1Char('/') + name;
    return QFile::copy(source, target) ? target : QString();
}

void TestBatchOutputs::inputIsNeverAnOutput_data()
{
    // Qt Test calls this before init() has made the row's folder, so the paths carry the
    // placeholders DIR, NAME and LINK, which the test fills in. Each row ends up at the folder
    // that holds the input.
    QTest::addColumn<QString>("outDir");
    QTest::newRow("doubled slash") << "DIR//";
    QTest::newRow("dot dot") << "DIR/../NAME";
    QTest::newRow("trailing dot") << "DIR/.";
    QTest::newRow("linked folder") << "LINK";
    QTest::newRow("current folder") << ".";
}

void TestBatchOutputs::inputIsNeverAnOutput()
{
    QFETCH(QString, outDir);
    // An MP4 converted to MP4 with "Overwrite", the output folder spelled differently from the input's.
    const QString input = copy(m_clip, QStringLiteral("x.mp4"));
    const QByteArray before = digest(input);
    // The link lies beside the folder and not in it, so the folder has the same content in every
    // row.
    const QString link = m_folder + QStringLiteral("-link");
    QVERIFY(QFile::link(m_folder, link));
    const QString previous = QDir::currentPath();
    // Gives the row "." its meaning: a relative output folder that is the input's own.
    QVERIFY(QDir::setCurrent(m_folder));
    // For the row "dot dot", "DIR/../NAME" becomes the folder's path, "/../" and the folder's own
    // name again: a different text for the same place, which comparing strings would not notice.
    outDir.replace(QLatin1String("DIR"), m_folder).replace(QLatin1String("NAME"), QFileInfo(m_folder).fileName());
    outDir.replace(QLatin1String("LINK"), link);

    Fixture f;
    QVERIFY(f.rows.AddToList(input));
    BatchJob job = Fixture::job(Overwrite);
    job.options.OutIn = false;
    job.options.OutDir = outDir;
    QCOMPARE(f.convert(job), BatchEnd::Finished);
    // The working directory belongs to the whole process, so it is put back before the checks on
    // the result, any of which can leave the function early.
    QDir::setCurrent(previous);

    QCOMPARE(f.status(0), QStringLiteral("Done"));
    QCOMPARE(digest(input), before);
    // An MP4 starts with a 4-byte size, "ftyp" and a 4-byte brand, so bytes 8 to 11 tell a
    // finished MP4 from other content. The result has to turn up under a new name beside the
    // input, although the job says Overwrite.
    QCOMPARE(LavfiClips::head(m_folder + QStringLiteral("/x_NEW.mp4"), 12).mid(8, 4), QByteArray("MSNV"));
    QVERIFY(leftovers(m_folder).isEmpty());
}

void TestBatchOutputs::failedRunKeepsExistingOutput_data()
{
    // The encoders are shell scripts put in ffmpeg's place. They pass the calls they do not spoil
    // on to the real ffmpeg with all arguments.
    QTest::addColumn<QByteArray>("encoder");
    QTest::addColumn<int>("rule");
    // Junk written to the output, then a failure.
    const QByteArray junk = "if [ $# -gt 2 ]; then for last; do :; done; printf junk > \"$last\"; exit 1; fi\n"
                            "exec ffmpeg \"$@\"";
    // The disk fills up in the middle of the run.
    const QByteArray full = "ulimit -f 8\nexec ffmpeg \"$@\"";
    // Calls with more than two arguments are spoiled: the empty loop leaves the last argument, the
    // output path, in "last", which then gets junk before the script exits with 1. Shorter calls
    // reach the real ffmpeg.
    QTest::newRow("junk, overwrite") << junk << int(Overwrite);
    QTest::newRow("junk, rename") << junk << int(Rename);
    // The limit set by ulimit survives exec, so it is ffmpeg itself that cannot write a file
    // beyond a few kilobytes.
    QTest::newRow("disk full, overwrite") << full << int(Overwrite);
}

void TestBatchOutputs::failedRunKeepsExistingOutput()
{
    QFETCH(QByteArray, encoder);
    QFETCH(int, rule);
    const QString input = copy(m_long, QStringLiteral("clip.avi"));
    // This takes the very name the conversion of clip.avi would use, so the rule decides what the
    // run aims at: clip.mp4 itself with Overwrite, clip_001.mp4 with Rename.
    const QString existing = copy(m_clip, QStringLiteral("clip.mp4"));
    const QByteArray before = digest(existing);

    Fixture f;
    f.params.FFmpegExe = writeFakeEncoder(m_folder + QStringLiteral("/encoder"), QString::fromUtf8(encoder));
    QVERIFY(f.rows.AddToList(input));
    QCOMPARE(f.convert(Fixture::job(rule)), BatchEnd::Finished);

    // The bracket matters: an encoder that fails gives "Error (" and more, while a result refused
    // after exit code 0 gives the bare "Error" that resultIsChecked() expects.
    QVERIFY2(f.status(0).startsWith(QStringLiteral("Error (")), qPrintable(f.status(0)));
    QCOMPARE(digest(existing), before);
    // With Rename the result would have had this name, so a failed run must not leave even a
    // partial file there.
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/clip_001.mp4")));
    QVERIFY(leftovers(m_folder).isEmpty());
}

void TestBatchOutputs::abortKeepsExistingOutput()
{
    const QString input = copy(m_long, QStringLiteral("clip.avi"));
    const QString existing = copy(m_clip, QStringLiteral("clip.mp4"));
    const QByteArray before = digest(existing);

    Fixture f;
    QVERIFY(f.rows.AddToList(input));
    // The abort is asked for from inside the event that announces the conversion, so it comes at a
    // fixed point of the run and does not depend on a timer.
    f.view.onEvent = [&](const QString &event) {
        if (event.startsWith(QStringLiteral("status Converting file")))
            f.driver.requestAbort();
    };
    // An aborted batch still ends as Finished; only the status of the row tells that it was cut
    // short.
    QCOMPARE(f.convert(Fixture::job(Overwrite)), BatchEnd::Finished);
    QCOMPARE(f.status(0), QStringLiteral("Aborted"));
    QCOMPARE(digest(existing), before);
    QVERIFY(leftovers(m_folder).isEmpty());

    // A later run that skips existing outputs finds only the old, complete file.
    Fixture again;
    QVERIFY(again.rows.AddToList(input));
    QCOMPARE(again.convert(Fixture::job(Skip)), BatchEnd::Finished);
    QCOMPARE(again.status(0), QStringLiteral("Skipped"));
    QCOMPARE(digest(existing), before);
}

// An empty "written" means that no result may appear. Only the row that overwrites a link may
// replace what holds the name; a folder is kept under every rule, and with Overwrite it makes the
// row an error.
void TestBatchOutputs::occupiedOutputName_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("written");
    QTest::newRow("dangling link, skip") << "link" << int(Skip) << "Skipped" << "";
    QTest::newRow("dangling link, rename") << "link" << int(Rename) << "OK - Renamed" << "clip_001.mp4";
    QTest::newRow("dangling link, overwrite") << "link" << int(Overwrite) << "OK - Overwritten" << "clip.mp4";
    QTest::newRow("folder, rename") << "folder" << int(Rename) << "OK - Renamed" << "clip_001.mp4";
    QTest::newRow("folder, overwrite") << "folder" << int(Overwrite) << "Error" << "";
}

void TestBatchOutputs::occupiedOutputName()
{
    QFETCH(QString, kind);
    QFETCH(int, rule);
    QFETCH(QString, outcome);
    QFETCH(QString, written);
    const QString input = copy(m_clip, QStringLiteral("clip.avi"));
    const QString output = m_folder + QStringLiteral("/clip.mp4");
    const QString target = m_folder + QStringLiteral("/elsewhere.mp4");
    if (kind == QLatin1String("link")) {
        // The target is never made, so the link dangles. QFile::exists() follows links and would
        // call clip.mp4 free, yet the name is taken and the rule has to apply.
        QVERIFY(QFile::link(target, output));
    } else {
        QVERIFY(QDir().mkdir(output));
        // Without the write bit the folder has an unusual mode, so the comparison below notices if
        // a run changed it while trying to replace the folder.
        QVERIFY(QFile::setPermissions(output, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QFileDevice::Permissions permissions = QFile::permissions(output);

    Fixture f;
    QVERIFY(f.rows.AddToList(input));
    QCOMPARE(f.convert(Fixture::job(rule)), BatchEnd::Finished);

    QCOMPARE(f.status(0), outcome);
    // Nothing is ever written through a link.
    QVERIFY(!QFile::exists(target));
    if (!written.isEmpty())
        QCOMPARE(LavfiClips::head(m_folder + QLatin1Char('/') + written, 12).mid(8, 4), QByteArray("MSNV"));
    // In every other row the occupant has to be the same kind of thing as before, with the same
    // permissions. isSymLink() looks at the link itself, so it holds for a dangling one too.
    if (written != QLatin1String("clip.mp4")) {
        const QFileInfo kept(output);
        QVERIFY(kind == QLatin1String("link") ? kept.isSymLink() : kept.isDir());
        QCOMPARE(QFile::permissions(output), permissions);
    }
    if (outcome == QLatin1String("Error"))
        QVERIFY(f.log().contains(QStringLiteral("is a folder")));
    QVERIFY(leftovers(m_folder).isEmpty());
    // Gives the folder its write bit back now that its mode has been compared, so that clearing up
    // m_dir does not meet a read-only folder.
    QFile::setPermissions(output, permissions | QFileDevice::WriteOwner);
}

void TestBatchOutputs::nameClaimedDuringConversion_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("existing"); // clip.mp4 is there before the batch starts
    QTest::newRow("rename") << int(Rename) << "OK - Renamed" << "clip_001.mp4" << false;
    QTest::newRow("skip") << int(Skip) << "Skipped" << "" << false;
    // The numbers go on from the name asked for.
    QTest::newRow("rename, numbered name taken") << int(Rename) << "OK - Renamed" << "clip_002.mp4" << true;
}

// The name is free when the batch picks it and taken when the result is ready, so the rule has to
// be applied a second time at the end.
void TestBatchOutputs::nameClaimedDuringConversion()
{
    QFETCH(int, rule);
    QFETCH(QString, outcome);
    QFETCH(QString, written);
    QFETCH(bool, existing);
    // Another program writes the name this one chose after it found the name free.
    const QString input = copy(m_clip, QStringLiteral("clip.avi"));
    if (existing)
        writeFileBytes(m_folder + QStringLiteral("/clip.mp4"), "the user's");
    // With clip.mp4 there from the start, the run first aims at clip_001.mp4; the encoder claims
    // that, which leaves clip_002.mp4 and not clip_001_001.mp4. Otherwise clip.mp4 itself is
    // claimed and the result becomes clip_001.mp4.
    const QString claimed = m_folder + (existing ? QStringLiteral("/clip_001.mp4") : QStringLiteral("/clip.mp4"));
    Fixture f;
    // Writes "other" only if the name is still free, so a further encoder call cannot repair a
    // claimed file that the batch has replaced. One arg() call fills both places marked %1.
    f.params.FFmpegExe = writeFakeEncoder(m_folder + QStringLiteral("/encoder"),
                                          QStringLiteral("[ -e '%1' ] || printf other > '%1'\nexec ffmpeg \"$@\"")
                                              .arg(claimed));
    QVERIFY(f.rows.AddToList(input));
    QCOMPARE(f.convert(Fixture::job(rule)), BatchEnd::Finished);

    QCOMPARE(f.status(0), outcome);
    QCOMPARE(readFileBytes(claimed), QByteArray("other"));
    if (!written.isEmpty()) {
        // The row that is reported must carry the name the result finally got, not the one picked
        // before the conversion.
        QCOMPARE(f.view.rows.first(), QStringLiteral("1/1 %1 -> %2/%3: %4").arg(input, m_folder, written, outcome));
        QCOMPARE(LavfiClips::head(m_folder + QLatin1Char('/') + written, 12).mid(8, 4), QByteArray("MSNV"));
    }
    QVERIFY(leftovers(m_folder).isEmpty());
}

void TestBatchOutputs::leftoversOfKilledRunRemoved()
{
    const QString input = copy(m_clip, QStringLiteral("clip.avi"));
    const QString output = m_folder + QStringLiteral("/clip.mp4");
    // A live run's work file (held here) and a dead run's (made by a program that died).
    WorkFile live;
    // "live" stays in scope to the end of the function, so its file is held during the whole
    // conversion to the same output.
    QVERIFY(live.create(output));
    const std::optional<QByteArray> dead = fromRunThatDies([&output] {
        // Allocated and never deleted, so no destructor runs and the file outlives its maker. The
        // path travels back as bytes; an empty array reports that create() failed.
        auto *work = new WorkFile;
        return work->create(output) ? QFile::encodeName(work->path()) : QByteArray();
    });
    QVERIFY(dead && !dead->isEmpty());
    const QString deadPath = QFile::decodeName(*dead);
    // Shows that the file really was left behind; otherwise the check after the run would pass
    // without anything having been removed.
    QVERIFY(QFile::exists(deadPath));
    // Somebody else's files that only look alike.
    const QString other = WorkFile::namePrefix(output) + QStringLiteral("notmine.mp4");
    writeFileBytes(other, "keep");
    // Has the full shape of a work file's name, prefix, eight letters and suffix, so a clean-up
    // that went by names alone would delete it.
    const QString alike = WorkFile::namePrefix(output) + QStringLiteral("AbCdEfGh") + WorkFile::nameSuffix(output);
    writeFileBytes(alike, "keep");

    Fixture f;
    QVERIFY(f.rows.AddToList(input));
    QCOMPARE(f.convert(Fixture::job(Rename)), BatchEnd::Finished);
    QCOMPARE(f.status(0), QStringLiteral("Done"));
    QVERIFY(!QFile::exists(deadPath));
    QVERIFY(QFile::exists(live.path()));
    QCOMPARE(readFileBytes(other), QByteArray("keep"));
    QCOMPARE(readFileBytes(alike), QByteArray("keep"));
}

// Names like those of work files mean nothing: a source with such a name is converted like any
// other and its result stays, as does a file of the user's in the output folder.
void TestBatchOutputs::namesLikeWorkFilesAreOrdinary()
{
    const QString alikeSource = copy(m_clip, QStringLiteral(".clip.quorvex-AbCdEfGh.avi"));
    const QString other = copy(m_clip, QStringLiteral("other.avi"));
    // The batch writes its results into this "out" folder, so the file lies exactly where a
    // clean-up of old work files would look.
    const QString backup = m_folder + QStringLiteral("/out/.config.quorvex-settings.bak");
    QVERIFY(QDir().mkpath(QFileInfo(backup).path()));
    writeFileBytes(backup, "settings");

    Fixture f;
    QVERIFY(f.rows.AddToList(alikeSource));
    QVERIFY(f.rows.AddToList(other));
    BatchJob job = Fixture::job(Rename);
    job.options.OutIn = false;
    job.options.OutDir = QFileInfo(backup).path();
    QCOMPARE(f.convert(job), BatchEnd::Finished);

    QCOMPARE(f.status(0), QStringLiteral("Done"));
    QCOMPARE(f.status(1), QStringLiteral("Done"));
    // The names are checked one by one because leftovers() would count the first result as a work
    // file.
    for (const char *name : {".clip.quorvex-AbCdEfGh.mp4", "other.mp4"})
        QCOMPARE(LavfiClips::head(job.options.OutDir + QLatin1Char('/') + QLatin1String(name), 12).mid(8, 4),
                 QByteArray("MSNV"));
    QCOMPARE(readFileBytes(backup), QByteArray("settings"));
}

void TestBatchOutputs::resultIsChecked_data()
{
    // "why" is a text that the log has to contain, so a row fails if the result is refused for
    // some other reason.
    QTest::addColumn<QByteArray>("encoder");
    QTest::addColumn<QString>("why");
    QTest::addColumn<QString>("sizeLimitKB"); // empty: no limit
    QTest::newRow("exit 0, nothing written") << QByteArray("exit 0") << "wrote nothing" << QString();
    // Cuts every run to its first second.
    QTest::newRow("too short") << QByteArray("exec ffmpeg -t 1 \"$@\"") << "The output is 0:01 long, expected 0:10."
                               << QString();
    // A limit far above what was written does not excuse a short result.
    QTest::newRow("too short, size limit not reached")
        << QByteArray("exec ffmpeg -t 1 \"$@\"") << "The output is 0:01 long, expected 0:10." << "50000";
}

void TestBatchOutputs::resultIsChecked()
{
    QFETCH(QByteArray, encoder);
    QFETCH(QString, why);
    QFETCH(QString, sizeLimitKB);
    const QString input = copy(m_long, QStringLiteral("clip.avi"));
    Fixture f;
    f.params.FFmpegExe = writeFakeEncoder(m_folder + QStringLiteral("/encoder"), QString::fromUtf8(encoder));
    QVERIFY(f.rows.AddToList(input));
    // A thumbnail is asked for so that the listing at the end also proves that none is made for a
    // refused result.
    BatchJob job = Fixture::job(Rename, true);
    job.settings.SizeLimit = !sizeLimitKB.isEmpty();
    job.settings.SizeLimitValue = sizeLimitKB;
    job.settings.SizeLimitUnit = 0;
    QCOMPARE(f.convert(job), BatchEnd::Finished);

    QCOMPARE(f.status(0), QStringLiteral("Error"));
    QCOMPARE(f.driver.state().ErrorCount(), 1);
    QVERIFY2(f.log().contains(why), qPrintable(f.log()));
    QCOMPARE(f.view.errorsShown, 1);
    // The listing has to match exactly: only the source and the fake encoder, with no result, work
    // file or thumbnail. QDir::Hidden brings dot files into it.
    QCOMPARE(QDir(m_folder).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("clip.avi"), QStringLiteral("encoder")}));
}

void TestBatchOutputs::cutAtSizeLimitIsDone()
{
    // 10 s at the default bitrate make far more than 100 KB: the encoder stops early.
    const QString input = copy(m_long, QStringLiteral("clip.avi"));
    Fixture f;
    QVERIFY(f.rows.AddToList(input));
    BatchJob job = Fixture::job();
    job.settings.SizeLimit = true;
    job.settings.SizeLimitValue = QStringLiteral("100");
    // Unit 0 counts in kilobytes, so the limit is 100 * 1024 = 102400 bytes.
    job.settings.SizeLimitUnit = 0;
    QCOMPARE(f.convert(job), BatchEnd::Finished);

    QVERIFY2(f.status(0) == QLatin1String("Done"), qPrintable(f.status(0) + QLatin1Char('\n') + f.log()));
    QCOMPARE(f.driver.state().ErrorCount(), 0);
    const QString output = m_folder + QStringLiteral("/clip.mp4");
    QVERIFY(QFile::exists(output));
    // Accepts 98 percent of the limit: 102400 * 49 / 50 = 100352 bytes. The encoder stops near the
    // limit and not exactly on it, while a much smaller file would mean that something else ended
    // the run.
    QVERIFY2(QFileInfo(output).size() >= 100 * 1024 * 49 / 50, qPrintable(QString::number(QFileInfo(output).size())));
    const double length = LavfiClips::probe(output, QStringLiteral("v"), QStringLiteral("duration")).toDouble();
    QVERIFY2(length > 0 && length < 9, qPrintable(QString::number(length)));
    // A single digit after "0:0" allows 0:00 to 0:09, so the log has to name a point before the
    // full ten seconds.
    const QRegularExpression noted(QStringLiteral("cut at the size limit at 0:0\\d of 0:10"));
    QVERIFY2(f.log().contains(noted), qPrintable(f.log()));
    QVERIFY(leftovers(m_folder).isEmpty());
}

void TestBatchOutputs::inputThatIsNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("missing") << "missing";
}

void TestBatchOutputs::inputThatIsNoFile()
{
    QFETCH(QString, kind);
    const QString odd = m_folder + QStringLiteral("/x.avi");
    // Opening a fifo for reading waits until someone writes to it, and nobody does here, so a
    // batch that simply opened its input would hang instead of reporting an error.
    if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(odd).constData(), 0600), 0);
    else if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(odd));
    const QString good = copy(m_clip, QStringLiteral("y.avi"));

    Fixture f;
    // The file has to be there while it is added and is deleted right after, so it is the
    // conversion and not the list that finds it missing.
    if (kind == QLatin1String("missing"))
        writeFileBytes(odd, "soon gone");
    QVERIFY(f.rows.AddToList(odd));
    if (kind == QLatin1String("missing"))
        QFile::remove(odd);
    // Comes after the odd input, so its "Done" shows that the batch goes on past a row that
    // failed.
    QVERIFY(f.rows.AddToList(good));
    QCOMPARE(f.convert(Fixture::job()), BatchEnd::Finished);

    QCOMPARE(f.status(0), QStringLiteral("Error"));
    QVERIFY(f.log().contains(odd));
    QCOMPARE(f.status(1), QStringLiteral("Done"));
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/x.mp4")));
}

void TestBatchOutputs::unknownStoredRuleRenames()
{
    const QString input = copy(m_clip, QStringLiteral("clip.avi"));
    const QString existing = copy(m_clip, QStringLiteral("clip.mp4"));
    const QByteArray before = digest(existing);
    Fixture f;
    QVERIFY(f.rows.AddToList(input));
    // 77 is none of the three rules. It has to act like Rename, which leaves the existing file
    // alone.
    QCOMPARE(f.convert(Fixture::job(77)), BatchEnd::Finished);
    QCOMPARE(f.status(0), QStringLiteral("OK - Renamed"));
    QCOMPARE(digest(existing), before);
}

void TestBatchOutputs::nameWithOnlyLeadingDot()
{
    // One rule for extensions everywhere: ".avi" has none, so it is no video file, while
    // ".clip.avi" is a hidden video whose outputs and their numbered copies keep ".mp4" and get
    // thumbnails of their own.
    QVERIFY(!FileListModel::IsSupportedFile(m_folder + QStringLiteral("/.avi")));
    const QString input = copy(m_clip, QStringLiteral(".clip.avi"));
    Fixture f;
    QVERIFY(f.rows.AddToList(input));
    // The same path is listed twice on purpose: the first row makes .clip.mp4, the second finds it
    // taken and goes to .clip_001.mp4.
    QVERIFY(f.rows.AddToList(input));
    QCOMPARE(f.convert(Fixture::job(Rename, true)), BatchEnd::Finished);
    QCOMPARE(f.status(0), QStringLiteral("Done"));
    QCOMPARE(f.status(1), QStringLiteral("OK - Renamed"));
    // QFileInfo::size() is 0 for a missing file, so one check covers both missing and empty files.
    for (const char *name : {"/.clip.mp4", "/.clip_001.mp4", "/.clip.thm", "/.clip_001.thm"})
        QVERIFY2(QFileInfo(m_folder + QLatin1String(name)).size() > 0, name);
}

void TestBatchOutputs::thumbnailOfShortClip_data()
{
    // The durations are strings because they are appended as they are to the descriptions of
    // ffmpeg's generated sources.
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("sound");
    // The default position (2 s) lies past the end of a 1 s clip; in a clip whose sound runs a
    // little longer than its 2 s of picture, it lies past the last frame.
    QTest::newRow("1 s") << "1" << "1";
    QTest::newRow("sound a little longer") << "2" << "2.1";
}

void TestBatchOutputs::thumbnailOfShortClip()
{
    QFETCH(QString, picture);
    QFETCH(QString, sound);
    const QString input = m_folder + QStringLiteral("/short.mkv");
    QCOMPARE(QProcess::execute(QStringLiteral("ffmpeg"),
                               {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                                QStringLiteral("-i"), QStringLiteral("testsrc=size=160x120:rate=25:duration=") + picture,
                                QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                QStringLiteral("sine=duration=") + sound, QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                QStringLiteral("-c:a"), QStringLiteral("aac"), input}),
             0);
    Fixture f;
    QVERIFY(f.rows.AddToList(input));
    QCOMPARE(f.convert(Fixture::job(Rename, true)), BatchEnd::Finished);
    QCOMPARE(f.status(0), QStringLiteral("Done"));
    // The status alone is not enough: a thumbnail that fails leaves the row at "Done" and shows
    // only in the error count.
    QVERIFY2(f.driver.state().ErrorCount() == 0, qPrintable(f.log()));
    // FF D8 is the marker that starts every JPEG.
    QCOMPARE(LavfiClips::head(m_folder + QStringLiteral("/short.thm"), 2), QByteArray("\xFF\xD8"));
}

void TestBatchOutputs::noThumbnailWithoutPicture_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<OutputFormat>("format");
    QTest::addColumn<QString>("output");
    QTest::newRow("sound file to MP3") << "wav" << OutputFormat::Mp3 << "in.mp3";
    QTest::newRow("video to MP3") << "clip" << OutputFormat::Mp3 << "in.mp3";
    QTest::newRow("video to WAV") << "clip" << OutputFormat::Wav << "in.wav";
}

void TestBatchOutputs::noThumbnailWithoutPicture()
{
    QFETCH(QString, source);
    QFETCH(OutputFormat, format);
    QFETCH(QString, output);
    const QString input = copy(source == QLatin1String("wav") ? m_wav : m_clip,
                               source == QLatin1String("wav") ? QStringLiteral("in.wav") : QStringLiteral("in.avi"));
    Fixture f;
    QVERIFY(f.rows.AddToList(input));
    BatchJob job = Fixture::job(Rename, true);
    job.settings.OutputFormat = format;
    QCOMPARE(f.convert(job), BatchEnd::Finished);
    QCOMPARE(f.driver.state().ErrorCount(), 0);
    QVERIFY(f.status(0) == QLatin1String("Done") || f.status(0) == QLatin1String("OK - Renamed"));
    QVERIFY(QDir(m_folder).entryList({QStringLiteral("*.thm")}, QDir::Files).isEmpty());
    // Exactly two files, the source and its one result, so any extra picture would show whatever
    // its name.
    QVERIFY(QDir(m_folder).entryList(QDir::Files).size() == 2);
}

void TestBatchOutputs::noThumbnailAfterFailure()
{
    Fixture f;
    QVERIFY(f.rows.AddToList(copy(m_broken, QStringLiteral("broken.avi"))));
    QCOMPARE(f.convert(Fixture::job(Rename, true)), BatchEnd::Finished);
    QVERIFY(f.status(0).startsWith(QStringLiteral("Error (")));
    // One error for the conversion. A thumbnail that was tried and failed would add a second, as
    // it is counted separately.
    QCOMPARE(f.driver.state().ErrorCount(), 1);
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/broken.thm")));
}

void TestBatchOutputs::thumbnailFailureLogsItsOwnOutput()
{
    Fixture f;
    // "$*" joins all arguments into one text, so a call that mentions rawvideo anywhere fails with
    // 3 and its own message. This counts on the picture being fetched as raw video and on the
    // conversion not using that word.
    f.params.FFmpegExe = writeFakeEncoder(m_folder + QStringLiteral("/encoder"),
                                          QStringLiteral("case \"$*\" in *rawvideo*) echo 'no picture today' >&2; exit 3;; esac\n"
                                                         "exec ffmpeg \"$@\""));
    QVERIFY(f.rows.AddToList(copy(m_clip, QStringLiteral("clip.avi"))));
    QCOMPARE(f.convert(Fixture::job(Rename, true)), BatchEnd::Finished);
    // The video is good, so the row stays "Done" while the failed thumbnail still counts as one
    // error.
    QCOMPARE(f.status(0), QStringLiteral("Done"));
    QCOMPARE(f.driver.state().ErrorCount(), 1);
    QVERIFY(f.log().contains(QStringLiteral("ExitCode: 3")));
    QVERIFY(f.log().contains(QStringLiteral("no picture today")));
    // Not the conversion's report.
    QVERIFY(!f.log().contains(QStringLiteral("Output #0")));
    QVERIFY(!QFile::exists(m_folder + QStringLiteral("/clip.thm")));
    QVERIFY(leftovers(m_folder).isEmpty());
}

void TestBatchOutputs::scriptCreatesNoFolder()
{
    Fixture f;
    const QString input = copy(m_clip, QStringLiteral("clip.avi"));
    QVERIFY(f.rows.AddToList(input));
    BatchJob job = Fixture::job();
    job.options.OutIn = false;
    job.options.OutDir = m_folder + QStringLiteral("/later");
    // Only writes the commands to job.sh. The row is reported as "Done" with its future path,
    // though nothing has been converted and the folder does not exist yet.
    QCOMPARE(f.script(job, m_folder + QStringLiteral("/job.sh")), BatchEnd::Finished);
    QVERIFY(!QFile::exists(job.options.OutDir));
    QCOMPARE(f.view.rows, QStringList{QStringLiteral("1/1 %1 -> %2/clip.mp4: Done").arg(input, job.options.OutDir)});
    // The script makes the folder when it runs.
    QCOMPARE(QProcess::execute(QStringLiteral("sh"), {m_folder + QStringLiteral("/job.sh")}), 0);
    QCOMPARE(LavfiClips::head(job.options.OutDir + QStringLiteral("/clip.mp4"), 12).mid(8, 4), QByteArray("MSNV"));
}

void TestBatchOutputs::unwritableScriptReportsNoRows()
{
    Fixture f;
    QVERIFY(f.rows.AddToList(copy(m_clip, QStringLiteral("clip.avi"))));
    const BatchJob job = Fixture::job();
    // The parent folders do not exist, so the script cannot be opened for writing. The error has
    // to come before any row is reported, or the user would see results that no script contains.
    QVERIFY_THROWS_EXCEPTION(ScriptWriteError,
                             f.script(job, m_folder + QStringLiteral("/no/such/folder/job.sh")));
    QVERIFY(f.view.rows.isEmpty());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestBatchOutputs)
#include "tst_batchoutputs.moc"
