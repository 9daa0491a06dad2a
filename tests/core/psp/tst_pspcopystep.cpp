// "Copy to the PSP" as the end of a real conversion batch: the rows that ended with a result are
// copied with their thumbnails while the progress status says so, a copy that fails is a logged
// failure of the batch, and the stick is ejected only when every file made it; what became of the
// ejection is the batch's last word, and one that did not eject is in the log.

#include "psp/pspcopystep.h"
#include "psp/pspejector.h"
#include "psp/pspstick.h"

#include "batchfixture.h"
#include "fatstick.h"
#include "lavficlips.h"
#include "testfiles.h"
#include "testhome.h"

#include <QDir>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

Q_DECLARE_METATYPE(PspEjector::Result)

namespace {

// Answers each ejection through the event loop, as udisks2 does.
class RecordingEjector : public PspEjector
{
public:
    QStringList ejected;
    Result result = Result::Ejected;
    QString error;
    void eject(const PspStick &stick, Done done) override
    {
        ejected << stick.mountPoint;
        QTimer::singleShot(0, [this, done] { done(result, error); });
    }
};

BatchJob copyJob()
{
    BatchJob job = BatchFixture::defaultJob();
    job.options.AfterConversion = AfterConversionAction::CopyToPsp;
    job.options.EjectPsp = true;
    return job;
}

// The copies the batch told its observers of, as "row target".
class CopyRecorder : public BatchObserver
{
public:
    QStringList copies;
    void batchStarted(const BatchJob &, const FileListModel &) override {}
    void rowFinished(int, const RowOutcome &, const QString &) override {}
    void resultCopied(int index, const QString &copy) override { copies << QStringLiteral("%1 %2").arg(index).arg(copy); }
    void batchEnded() override {}
};

QStringList entries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

class TestPspCopyStep : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesTheResultsThenEjects_data();
    void copiesTheResultsThenEjects();
    void failedCopyIsLoggedAndKeepsTheStick();
    void aPictureFromBeforeIsNotTheThumbnail();
    void onlyCopiesLeft();
    void abortStopsASlowCopy();

private:
    TestHome m_home;
};

void TestPspCopyStep::copiesTheResultsThenEjects_data()
{
    QTest::addColumn<PspEjector::Result>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("said");
    QTest::addColumn<bool>("logged");
    QTest::newRow("ejected") << PspEjector::Result::Ejected << QString()
                             << QStringLiteral("The PSP was ejected; it can be unplugged.") << false;
    QTest::newRow("drive without eject") << PspEjector::Result::Unmounted << QString()
                                         << QStringLiteral("The PSP was unmounted; it can be unplugged.") << false;
    const QString busy = QStringLiteral("The PSP is unmounted and can be unplugged, but udisks2 could not eject it: "
                                        "Device is busy");
    QTest::newRow("eject refused") << PspEjector::Result::Unmounted << busy << busy << true;
    QTest::newRow("still mounted") << PspEjector::Result::Failed << QStringLiteral("Not authorized")
                                   << QStringLiteral("The PSP was not ejected: Not authorized") << true;
}

void TestPspCopyStep::copiesTheResultsThenEjects()
{
    QFETCH(PspEjector::Result, result);
    QFETCH(QString, error);
    QFETCH(QString, said);
    QFETCH(bool, logged);
    QTemporaryDir disk;
    FatStick fat(disk.path(), 8);
    if (fat.path().isEmpty())
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const std::optional<PspStick> stick = pspStickAt(fat.path());
    QVERIFY(stick);
    const QString good = disk.filePath(QStringLiteral("good.avi"));
    const QString broken = disk.filePath(QStringLiteral("broken.avi"));
    QVERIFY(LavfiClips::make(good, 1));
    writeFileBytes(broken, "not a video");
    BatchFixture f;
    QVERIFY(f.rows.AddToList(good));
    QVERIFY(f.rows.AddToList(broken));
    RecordingEjector ejector;
    ejector.result = result;
    ejector.error = error;
    PspCopyStep step(*stick, &ejector);
    f.driver.addObserver(step);
    f.driver.setFinalStep(&step);

    QCOMPARE(f.convert(copyJob()), BatchEnd::Finished);

    QVERIFY(f.view.events.filter(QStringLiteral("status Copying to the PSP")).size() > 0);
    QVERIFY2(f.view.events.contains(QStringLiteral("status ") + said),
             qPrintable(f.view.events.join(QLatin1Char('\n'))));
    QCOMPARE(f.log().contains(said), logged);
    QCOMPARE(step.outcomes().size(), 1);
    QCOMPARE(step.outcomes().at(0).kind, PspCopyOutcome::Kind::Copied);
    const QString output = disk.filePath(QStringLiteral("good.mp4"));
    QCOMPARE(step.outcomes().at(0).item.video, output);
    // The broken row failed; only its failure is in the log.
    QCOMPARE(f.driver.state().ErrorCount(), 1);
    QCOMPARE(ejector.ejected, QStringList{fat.path()});
    QVERIFY(fat.cycle());
    const QString video = fat.path() + QStringLiteral("/VIDEO");
    const QStringList names = entries(video);
    QCOMPARE(names.size(), 2);
    QCOMPARE(names.at(0), QStringLiteral("good.mp4"));
    QCOMPARE(QFileInfo(names.at(1)).completeBaseName(), QStringLiteral("good"));
    QCOMPARE(readFileBytes(video + QStringLiteral("/good.mp4")), readFileBytes(output));
}

void TestPspCopyStep::failedCopyIsLoggedAndKeepsTheStick()
{
    QTemporaryDir disk;
    FatStick fat(disk.path(), 4);
    if (fat.path().isEmpty())
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    // The stick is all but full.
    const QString filler = fat.path() + QStringLiteral("/PSP/filler.bin");
    const QByteArray fill(QStorageInfo(fat.path()).bytesAvailable() - 32 * 1024, 'f');
    writeFileBytes(filler, fill);
    const std::optional<PspStick> stick = pspStickAt(fat.path());
    QVERIFY(stick);
    const QString clip = disk.filePath(QStringLiteral("long.avi"));
    QVERIFY(LavfiClips::make(clip, 5));
    BatchFixture f;
    QVERIFY(f.rows.AddToList(clip));
    RecordingEjector ejector;
    PspCopyStep step(*stick, &ejector);
    f.driver.addObserver(step);
    f.driver.setFinalStep(&step);
    QCOMPARE(f.convert(copyJob()), BatchEnd::Finished);

    const QString output = disk.filePath(QStringLiteral("long.mp4"));
    QVERIFY(QFileInfo(output).size() > stick->freeBytes);
    QCOMPARE(f.status(0), QStringLiteral("Done"));
    QCOMPARE(step.outcomes().size(), 1);
    QCOMPARE(step.outcomes().at(0).kind, PspCopyOutcome::Kind::Failed);
    QCOMPARE(f.driver.state().ErrorCount(), 1);
    QVERIFY2(f.log().contains(QStringLiteral("Not copied to the PSP: ") + output), qPrintable(f.log()));
    QVERIFY(ejector.ejected.isEmpty());
    QCOMPARE(f.view.statusText, QStringLiteral("Some files were not copied to the PSP."));
    QVERIFY(fat.cycle());
    QCOMPARE(entries(fat.path() + QStringLiteral("/VIDEO")), QStringList());
    QCOMPARE(readFileBytes(filler), fill);
    QVERIFY(QFileInfo(output).size() > 0);
}

void TestPspCopyStep::aPictureFromBeforeIsNotTheThumbnail()
{
    // The user's clip.thm stays beside the input; the batch's own thumbnail gets another name and
    // goes to the stick in its place.
    QTemporaryDir disk;
    FatStick fat(disk.path(), 8);
    if (fat.path().isEmpty())
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const QString clip = disk.filePath(QStringLiteral("clip.avi"));
    QVERIFY(LavfiClips::make(clip, 1));
    const QString picture = disk.filePath(QStringLiteral("clip.thm"));
    writeFileBytes(picture, "the user's picture");
    QFile old(picture);
    QVERIFY(old.open(QIODevice::ReadWrite));
    QVERIFY(old.setFileTime(QDateTime(QDate(2020, 5, 1), QTime(12, 0)), QFileDevice::FileModificationTime));
    old.close();
    BatchFixture f;
    QVERIFY(f.rows.AddToList(clip));
    PspCopyStep step(*pspStickAt(fat.path()), nullptr);
    f.driver.addObserver(step);
    f.driver.setFinalStep(&step);

    QCOMPARE(f.convert(copyJob()), BatchEnd::Finished);

    QCOMPARE(f.status(0), QStringLiteral("Done"));
    const QString thumbnail = disk.filePath(QStringLiteral("clip_001.thm"));
    QVERIFY(QFile::exists(thumbnail));
    QCOMPARE(step.outcomes().size(), 1);
    QCOMPARE(step.outcomes().at(0).item.thumbnail, thumbnail);
    QCOMPARE(f.driver.state().ErrorCount(), 0);
    QVERIFY(fat.cycle());
    const QString video = fat.path() + QStringLiteral("/VIDEO");
    QCOMPARE(entries(video), QStringList({QStringLiteral("clip.mp4"), QStringLiteral("clip.thm")}));
    QCOMPARE(readFileBytes(video + QStringLiteral("/clip.thm")), readFileBytes(thumbnail));
    QCOMPARE(readFileBytes(picture), QByteArray("the user's picture"));
}

// A continued batch whose rows were all converted before the stop still copies the results the
// stick does not have yet, and tells its observers (the journal) of each copy.
void TestPspCopyStep::onlyCopiesLeft()
{
    QTemporaryDir disk;
    FatStick fat(disk.path(), 8);
    if (fat.path().isEmpty())
        QSKIP("No FAT file system can be mounted here (kernel vfat as root, or fusefat and /dev/fuse)");
    const QString earlier = disk.filePath(QStringLiteral("earlier.mp4"));
    writeFileBytes(earlier, "an earlier result");
    BatchFixture f;
    QVERIFY(f.rows.AddToList(disk.filePath(QStringLiteral("earlier.avi"))));
    f.rows.setChecked(0, false);
    PspCopyStep step(*pspStickAt(fat.path()), nullptr);
    CopyRecorder recorder;
    f.driver.addObserver(step);
    f.driver.addObserver(recorder);
    f.driver.setFinalStep(&step);
    BatchJob job = copyJob();
    job.pendingCopies.insert(0, PendingCopy{earlier, QString()});

    QCOMPARE(f.convert(job), BatchEnd::Finished);

    QCOMPARE(step.outcomes().size(), 1);
    QCOMPARE(step.outcomes().at(0).kind, PspCopyOutcome::Kind::Copied);
    QVERIFY(step.complete());
    const QString video = fat.path() + QStringLiteral("/VIDEO");
    QCOMPARE(recorder.copies, QStringList{QStringLiteral("0 ") + video + QStringLiteral("/earlier.mp4")});
    QVERIFY(fat.cycle());
    QCOMPARE(entries(video), QStringList{QStringLiteral("earlier.mp4")});
    QCOMPARE(readFileBytes(video + QStringLiteral("/earlier.mp4")), QByteArray("an earlier result"));
}

// The copy runs beside the batch's thread: a timer of that thread fires while a large file is being
// copied, and the Abort it gives stops the copy at its next block, which leaves no file behind.
void TestPspCopyStep::abortStopsASlowCopy()
{
    QTemporaryDir disk;
    QTemporaryDir stickFolder;
    // Holes read fast, but writing a gigabyte takes a good while longer than one progress report.
    const QString large = disk.filePath(QStringLiteral("large.mp4"));
    {
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(qint64(1) << 30));
    }
    BatchFixture f;
    QVERIFY(f.rows.AddToList(disk.filePath(QStringLiteral("large.avi"))));
    f.rows.setChecked(0, false);
    PspStick stick;
    stick.mountPoint = stickFolder.path();
    PspCopyStep step(stick, nullptr);
    f.driver.addObserver(step);
    f.driver.setFinalStep(&step);
    BatchJob job = copyJob();
    job.pendingCopies.insert(0, PendingCopy{large, QString()});
    int copyingReports = 0;
    bool abortedWhileCopying = false;
    f.view.onEvent = [&](const QString &event) {
        if (!event.startsWith(QStringLiteral("status Copying to the PSP: ")) || copyingReports++ > 0)
            return;
        QTimer::singleShot(0, &f.driver, [&] {
            abortedWhileCopying = step.outcomes().isEmpty();
            f.driver.requestAbort();
        });
    };

    QCOMPARE(f.convert(job), BatchEnd::Finished);

    QVERIFY(abortedWhileCopying);
    QCOMPARE(step.outcomes().size(), 1);
    QCOMPARE(step.outcomes().at(0).kind, PspCopyOutcome::Kind::Aborted);
    QVERIFY(!step.complete());
    QCOMPARE(entries(stickFolder.path() + QStringLiteral("/VIDEO")), QStringList());
    QVERIFY(f.driver.state().AbortRequested);
}

QTEST_GUILESS_MAIN(TestPspCopyStep)
#include "tst_pspcopystep.moc"
