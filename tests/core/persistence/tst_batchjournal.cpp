/*
 * Exercises the journal that lets an interrupted batch be picked up again, from the atomic file
 * write beneath it to the rows put back on the list. A BatchRecord becomes text in journalText and
 * comes back through parseJournal; BatchJournal keeps that text on disk while findUnfinishedBatch
 * sorts what it finds there into None, Running, Damaged or Found. The batch tests call
 * batchStarted before rowFinished, and batchEnded removes the file. A crash is played by letting
 * the journal object go out of scope without batchEnded.
 */
#include "persistence/batchjournal.h"

#include "model/filelistmodel.h"
#include "persistence/atomicfile.h"
#include "testfiles.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using State = JournalRow::State;

// A journal's settings where everything differs from the defaults, so a lost value shows.
BatchJob changedJob()
{
    // A field left at its default would compare equal after the round trip even if the journal had
    // dropped it, so a new setting needs a value of its own here.
    BatchJob job;
    job.settings.OutputFormat = OutputFormat::Aac;
    job.settings.VideoBitrate = QStringLiteral("768");
    job.settings.CreateThumb = false;
    job.settings.Resolution = 2;
    job.settings.AdditionalParams = {QStringLiteral("-tune film"), QStringLiteral("-movflags +faststart")};
    job.options.OutputExists = OutputExistsRule::Skip;
    job.options.AfterConversion = AfterConversionAction::CloseProgram;
    job.options.OutIn = false;
    job.options.OutDir = QStringLiteral("/srv/films/psp");
    job.resolutionList = {QStringLiteral("Auto"), QStringLiteral("Custom"), QStringLiteral("320x240")};
    job.decimalSeparator = QLatin1Char(',');
    return job;
}

// A list of `count` rows for .avi files in `dir` (they need not exist).
void fillList(FileListModel &rows, const QTemporaryDir &dir, int count)
{
    // Names count from 1 and rows from 0, so row 0 is clip1.avi. A failing QVERIFY leaves only
    // this function; the calling test is marked as failed but goes on with a shorter list.
    for (int i = 1; i <= count; ++i)
        QVERIFY(rows.AddToList(dir.filePath(QStringLiteral("clip%1.avi").arg(i))));
}

} // namespace

class TestBatchJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void atomicWriteReplacesInOneStep();
    void atomicWriteFailureKeepsOldFile();
    void journalRoundTrip();
    void journalFollowsBatch();
    void secondBatchDoesNotTakeJournal();
    // Qt Test calls the _data slot first and then runs the slot of the same name once for each row
    // of its table.
    void damagedJournalIgnored_data();
    void damagedJournalIgnored();
    void finishedRowRechecked_data();
    void finishedRowRechecked();
};

// An open handle tells a replaced file from one overwritten in place: in place, the reader would
// meet the new bytes.
void TestBatchJournal::atomicWriteReplacesInOneStep()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.json"));
    writeFileBytes(path, "old content");
    // A reader that opened the file before the write keeps reading the whole old file.
    QFile reader(path);
    // Nothing is read before the write, so the old text compared below must still come from the
    // file itself.
    QVERIFY(reader.open(QIODevice::ReadOnly));

    QString error;
    QVERIFY2(writeFileAtomically(path, "new content, longer than the old", &error), qPrintable(error));
    QCOMPARE(reader.readAll(), QByteArray("old content"));
    QCOMPARE(readFileBytes(path), QByteArray("new content, longer than the old"));
    // Hidden files are listed too, so a temporary file left beside the target would show even with
    // a leading dot in its name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("journal.json")});
}

void TestBatchJournal::atomicWriteFailureKeepsOldFile()
{
    QTemporaryDir dir;
    // The name is taken by a folder: the rename fails after the data were written.
    const QString path = dir.filePath(QStringLiteral("taken"));
    // The inner folder is looked for after the failed write; it shows that the folder in the way
    // was neither removed nor emptied.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    QString error;
    QVERIFY(!writeFileAtomically(path, "data", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
    // A failed write must clean up after itself: the data already written under another name may
    // not stay in the folder.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("taken")});

    // A missing parent folder is a failure as well; the caller has to make it first.
    QVERIFY(!writeFileAtomically(dir.filePath(QStringLiteral("missing/journal.json")), "data", &error));
    QVERIFY(!error.isEmpty());
}

void TestBatchJournal::journalRoundTrip()
{
    BatchRecord record;
    record.job = changedJob();
    record.ffmpeg = QStringLiteral("/opt/ffmpeg/bin/ffmpeg");
    JournalRow converted;
    converted.input = QStringLiteral("/films/a b.avi");
    converted.state = State::Converted;
    converted.status = QStringLiteral("OK - Renamed");
    converted.output = QStringLiteral("/srv/films/psp/a b_001.mp4");
    // More than 32 bits can hold (4,294,967,296), so a size cut to int or unsigned would come back
    // different.
    converted.size = 5'000'000'000;
    // JSON numbers are often held as doubles, which are exact only up to 2^53. At this magnitude
    // they step by 256, so the last digits would be lost unless the value is kept as a full
    // integer.
    converted.modifiedNs = 1'765'000'000'123'456'789;
    converted.device = 0xfd01;
    // The top bit is set, so the value does not fit a signed 64-bit integer, and a double would
    // round off the final 1.
    converted.inode = 0xffff'ffff'0000'0001;
    JournalRow unchecked;
    unchecked.input = QStringLiteral("/films/żółw.mkv");
    // A row the user left out is still recorded with its place in the list.
    unchecked.checked = false;
    JournalRow failed;
    failed.input = QStringLiteral("/films/c.avi");
    failed.state = State::Failed;
    failed.status = QStringLiteral("Error (1)");
    JournalRow pending;
    pending.input = QStringLiteral("/films/d.avi");
    record.rows = {converted, unchecked, failed, pending};

    QString problem;
    const std::optional<BatchRecord> read = parseJournal(journalText(record), &problem);
    QVERIFY2(read, qPrintable(problem));
    // The parts are compared one by one so that a failure names the one that was lost.
    QCOMPARE(read->job.settings, record.job.settings);
    QCOMPARE(read->job.options, record.job.options);
    QCOMPARE(read->job.resolutionList, record.job.resolutionList);
    QCOMPARE(read->job.decimalSeparator, record.job.decimalSeparator);
    QCOMPARE(read->ffmpeg, record.ffmpeg);
    QCOMPARE(read->rows, record.rows);
    // Of the four rows only the unchecked one is left out, which gives 3. Converted and Failed
    // both count as finished, which gives 2: a failed row is not waiting to be done.
    QCOMPARE(read->checkedCount(), 3);
    QCOMPARE(read->finishedCount(), 2);
}

// Written at the start and after every row; removed at the end; while the batch runs nobody
// else takes it.
void TestBatchJournal::journalFollowsBatch()
{
    TestHome home;
    QTemporaryDir dir;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    FileListModel rows;
    fillList(rows, dir, 3);
    // Row 2 stays in the model, so the journal must hold three rows and not just the two to be
    // converted.
    rows.setChecked(2, false);
    const QString ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
    BatchJournal journal(path, ffmpeg);

    journal.batchStarted(changedJob(), rows);
    // The lookup answers Running even within the same process, as long as the journal object lives
    // and its batch has not ended.
    QCOMPARE(findUnfinishedBatch(path).kind, UnfinishedBatch::Kind::Running);
    // The file is parsed directly here, because the lookup reports a running batch and this test
    // wants the rows as they stand on disk.
    std::optional<BatchRecord> written = parseJournal(readFileBytes(path), nullptr);
    QVERIFY(written);
    QCOMPARE(written->ffmpeg, ffmpeg);
    QCOMPARE(written->job.options, changedJob().options);
    QCOMPARE(written->rows.size(), 3);
    QCOMPARE(written->rows.at(2).checked, false);

    const QString output = dir.filePath(QStringLiteral("clip1.mp4"));
    // The result must exist before rowFinished is called, since the journal takes its size from
    // the file: "result" gives the 6 checked below.
    writeFileBytes(output, "result");
    journal.rowFinished(0, RowResult::Converted, output, QStringLiteral("Done"));
    // An aborted row goes back to Pending, unlike a failed one, so a resumed batch converts it
    // again.
    journal.rowFinished(1, RowResult::Aborted, QString(), QStringLiteral("Aborted"));
    written = parseJournal(readFileBytes(path), nullptr);
    QVERIFY(written);
    QCOMPARE(written->rows.at(0).state, State::Converted);
    QCOMPARE(written->rows.at(0).size, 6);
    QCOMPARE(written->rows.at(1).state, State::Pending);

    journal.batchEnded();
    // A batch that ran to its end leaves nothing to resume, so both the file and the lookup result
    // are gone.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(findUnfinishedBatch(path).kind, UnfinishedBatch::Kind::None);
}

// Two programs converting at once: the second one runs without a journal and leaves the first
// one's alone.
void TestBatchJournal::secondBatchDoesNotTakeJournal()
{
    TestHome home;
    QTemporaryDir dir;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    FileListModel first;
    fillList(first, dir, 2);
    FileListModel second;
    fillList(second, dir, 1);
    const QString ffmpeg = QStringLiteral("ffmpeg");
    BatchJournal running(path, ffmpeg);
    running.batchStarted(BatchJob(), first);
    // The snapshot holds the first batch's two rows; `running` has to stay alive until the final
    // comparison to keep its claim on the path.
    const QByteArray journal = readFileBytes(path);

    // Each call on the second journal would leave a trace if it had taken the file: the start
    // would write a one-row list, the finished row would record a failure, and the end would
    // delete the file.
    BatchJournal other(path, ffmpeg);
    other.batchStarted(BatchJob(), second);
    other.rowFinished(0, RowResult::Failed, QString(), QStringLiteral("Error (1)"));
    other.batchEnded();
    QCOMPARE(readFileBytes(path), journal);
}

void TestBatchJournal::damagedJournalIgnored_data()
{
    BatchRecord record;
    record.job = changedJob();
    JournalRow row;
    row.input = QStringLiteral("/films/a.avi");
    record.rows = {row};
    const QByteArray whole = journalText(record);
    // The undamaged text parses, so a refusal of the rows derived from it comes from the change
    // made to them.
    QVERIFY(parseJournal(whole, nullptr));

    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << whole.left(whole.size() / 2);
    QTest::newRow("zeros after a power failure") << QByteArray(whole.size(), '\0');
    // The replacements in this table rely on the exact spelling in journalText, down to the blank
    // after the colon. If the pattern no longer matched, the journal would stay valid and the row
    // would fail.
    QTest::newRow("other version") << QByteArray(whole).replace("\"version\": 1", "\"version\": 7");
    // This text is well formed, but without rows there is nothing to resume, so it counts as
    // damaged too.
    QTest::newRow("no rows") << journalText(BatchRecord{changedJob(), QString(), {}});
    QTest::newRow("unknown state") << QByteArray(whole).replace("\"pending\"", "\"halfway\"");
    row.state = State::Converted;
    row.output = QStringLiteral("/films/a.mp4");
    record.rows = {row};
    // Renaming the key keeps the JSON valid but takes away the inode. Without it the result could
    // not be checked later, so the whole journal is refused.
    QTest::newRow("converted row without identity") << QByteArray(journalText(record)).replace("\"inode\"", "\"x\"");
}

void TestBatchJournal::damagedJournalIgnored()
{
    QFETCH(QByteArray, text);
    TestHome home;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    writeFileBytes(path, text);
    const UnfinishedBatch found = findUnfinishedBatch(path);
    // Damaged is kept apart from None and comes with a reason, so a broken journal is not silently
    // treated as no journal.
    QCOMPARE(found.kind, UnfinishedBatch::Kind::Damaged);
    QVERIFY(!found.problem.isEmpty());
    discardUnfinishedBatch(path);
    QVERIFY(!QFile::exists(path));
}

void TestBatchJournal::finishedRowRechecked_data()
{
    // The text names the edit finishedRowRechecked makes to the result file; the empty one matches
    // no branch and leaves the file alone.
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("stillFinished");
    QTest::newRow("untouched") << QString() << true;
    QTest::newRow("deleted") << QStringLiteral("delete") << false;
    QTest::newRow("grown") << QStringLiteral("append") << false;
    QTest::newRow("rewritten, same size") << QStringLiteral("rewrite") << false;
    QTest::newRow("replaced by a copy") << QStringLiteral("copy") << false;
    QTest::newRow("a folder of that name") << QStringLiteral("folder") << false;
}

// A converted row counts as finished only while its result is still the file the batch wrote.
void TestBatchJournal::finishedRowRechecked()
{
    QFETCH(QString, change);
    QFETCH(bool, stillFinished);
    TestHome home;
    QTemporaryDir dir;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    FileListModel rows;
    // Row 0 gets a result and row 1 is never reached, so both kinds are present when the batch
    // breaks off.
    fillList(rows, dir, 2);
    const QString output = dir.filePath(QStringLiteral("clip1.mp4"));
    writeFileBytes(output, "converted result");
    {
        const QString ffmpeg = QStringLiteral("ffmpeg");
        // Leaving this block destroys the journal without batchEnded. The claim on the path must
        // go with it, while the file stays; otherwise the lookup below would say Running or None
        // instead of Found.
        BatchJournal journal(path, ffmpeg);
        journal.batchStarted(changedJob(), rows);
        journal.rowFinished(0, RowResult::Converted, output, QStringLiteral("Done"));
        // The program dies here: the batch never ends.
    }

    if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(output));
    } else if (change == QLatin1String("append")) {
        // The file object closes at the end of this branch, so the added byte is on disk before
        // the lookup.
        QFile file(output);
        QVERIFY(file.open(QIODevice::Append));
        file.write("!");
    } else if (change == QLatin1String("rewrite")) {
        QFile file(output);
        // ReadWrite does not truncate, and both texts are 16 bytes long, so the size stays the
        // same and only the modification time can give the edit away.
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write("CONVERTED RESULT");
        // Closed before the time is set, since flushing buffered data later would change the time
        // again.
        file.close();
        // However quickly it happens, an edit comes after the result was written.
        QFile touched(output);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        // A full second is added because a quick edit could fall within the same time step of the
        // file system.
        QVERIFY(touched.setFileTime(QFileInfo(output).lastModified().addSecs(1), QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("copy")) {
        // The copy is made while the original still exists, so it cannot be given the same inode.
        // Deleting first could free that number for reuse.
        QVERIFY(QFile::copy(output, output + QStringLiteral(".copy")));
        QVERIFY(QFile::remove(output));
        QVERIFY(QFile::rename(output + QStringLiteral(".copy"), output));
    } else if (change == QLatin1String("folder")) {
        QVERIFY(QFile::remove(output));
        QVERIFY(QDir().mkpath(output));
    }

    const UnfinishedBatch found = findUnfinishedBatch(path);
    QCOMPARE(found.kind, UnfinishedBatch::Kind::Found);
    // The recheck takes place in the lookup: a result that no longer matches turns its row back to
    // Pending in the returned record, while the job settings stay as written.
    QCOMPARE(found.record.rows.at(0).state, stillFinished ? State::Converted : State::Pending);
    QCOMPARE(found.record.finishedCount(), stillFinished ? 1 : 0);
    QCOMPARE(found.record.job.settings, changedJob().settings);

    // On the list, exactly the rows still to do are checked.
    FileListModel resumed;
    QVERIFY(loadUnfinishedRows(found.record, resumed));
    QCOMPARE(resumed.count(), 2);
    // A finished row is still loaded, so the list keeps its two rows in order, but unchecked, so
    // that it is not converted again.
    QCOMPARE(resumed.isChecked(0), !stillFinished);
    QVERIFY(resumed.isChecked(1));
    if (stillFinished)
        QCOMPARE(resumed.row(0).Status, QStringLiteral("Done"));
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestBatchJournal)
#include "tst_batchjournal.moc"
