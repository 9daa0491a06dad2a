/*
 * Exercises the journal that lets an interrupted batch be continued, using real files in temporary
 * folders. Most tests follow one path: a BatchJournal is told of batchStarted() and the rows that
 * follow, the object is destroyed without batchEnded() to play a crash, and findUnfinishedBatch()
 * then judges what was left. Others build a BatchRecord, turn it into text with journalText() and
 * damage or replace the file before it is read. The journal's path and the lock file beside it are
 * what two runs share, so the block that closes a journal has to end before anything looks for it.
 */
#include "batch/batchjournal.h"

#include "model/filelistmodel.h"
#include "persistence/atomicfile.h"
#include "recordingmessagesink.h"
#include "testfiles.h"
#include "testhome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <future>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using State = JournalRow::State;

// A journal's settings where everything differs from the defaults, so a lost value shows.
BatchJob changedJob()
{
    BatchJob job;
    job.settings.OutputFormat = OutputFormat::Aac;
    job.settings.VideoBitrate = QStringLiteral("768");
    job.settings.CreateThumb = false;
    job.settings.Resolution = 2;
    // Each entry has a space inside, so a list joined and split again on blanks would come back as
    // four entries instead of two.
    job.settings.AdditionalParams = {QStringLiteral("-tune film"), QStringLiteral("-movflags +faststart")};
    job.options.OutputExists = OutputExistsRule::Skip;
    job.options.AfterConversion = AfterConversionAction::CopyToPsp;
    job.options.EjectPsp = true;
    job.options.OutIn = false;
    job.options.OutDir = QStringLiteral("/srv/films/psp");
    job.resolutionList = {QStringLiteral("Auto"), QStringLiteral("Custom"), QStringLiteral("320x240")};
    job.decimalSeparator = QLatin1Char(',');
    return job;
}

// A list of `count` rows for .avi files in `dir` (they need not exist).
void fillList(FileListModel &rows, const QTemporaryDir &dir, int count)
{
    // Names count from 1 and rows from 0, so clip1.avi is row 0. A failing QVERIFY returns from
    // this helper alone: the calling test is marked as failed but goes on with a shorter list.
    for (int i = 1; i <= count; ++i)
        QVERIFY(rows.AddToList(dir.filePath(QStringLiteral("clip%1.avi").arg(i))));
}

// A list of `count` files and a journal kept for it at `path`.
struct JournaledList
{
    JournaledList(const QString &path, const QTemporaryDir &dir, int count) : journal(path, ffmpeg, messages)
    {
        fillList(rows, dir, count);
    }

    // The order of these fields matters twice. They are built from top to bottom, so ffmpeg and
    // messages exist before the journal that is given them and outlive it; and the tests unpack
    // the struct by position as [rows, ffmpeg, messages, journal].
    FileListModel rows;
    const QString ffmpeg = QStringLiteral("ffmpeg");
    RecordingMessageSink messages;
    BatchJournal journal;
};

// The states of the journal's rows; empty when it cannot be read.
QList<State> statesIn(const QString &path)
{
    // A journal that does not parse gives an empty list, which differs from the expected states
    // and so fails the comparison instead of reading an empty optional.
    const std::optional<BatchRecord> record = parseJournal(readFileBytes(path), nullptr);
    QList<State> states;
    if (record) {
        for (const JournalRow &row : record->rows)
            states << row.state;
    }
    return states;
}

// Tells whether a name still leads to the same untouched file: device and inode change when the
// file is replaced, size and time when it is written in place. The default size of -1 is one no
// existing file has, so a default stamp cannot equal a real one.
struct FileStamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    bool operator==(const FileStamp &) const = default;
};

// What is at `path` itself (a link is not followed); a default stamp when nothing is.
FileStamp stampOf(const QString &path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    // The seconds are widened before they are multiplied: 1,765,000,000 s become about 1.765e18
    // ns, which needs 64 bits and stays below the signed limit of about 9.22e18.
    return {info.st_dev, info.st_ino, info.st_size, qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// symlink() does not look at the target, so this makes dangling links as well. It fails when
// something already has the link's name.
bool linkTo(const QString &target, const QString &link)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table first, and the
// slot of the same name then runs once per table row, reading the columns with QFETCH; column
// names and types must therefore match in both. The class has no fields, so tests pass nothing to
// one another through it.
class TestBatchJournal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void atomicWriteReplacesInOneStep();
    void atomicWriteFailureKeepsOldFile();
    void journalRoundTrip();
    void firstVersionStillRead();
    void journalFollowsBatch();
    void rowsJoinAndLeave();
    void rowEndsAppended();
    void cutLastLineIgnored_data();
    void cutLastLineIgnored();
    void journalRewrittenNowAndThen();
    void hostileJournalRefused_data();
    void hostileJournalRefused();
    void lockFileLinkNotFollowed();
    void unwritableJournalWarnsOnce_data();
    void unwritableJournalWarnsOnce();
    void fullJournalCatchesUp();
    void secondBatchDoesNotTakeJournal();
    void damagedJournalIgnored_data();
    void damagedJournalIgnored();
    void finishedRowRechecked_data();
    void finishedRowRechecked();
    void pathsRecordedAbsolute();
    void relativePathRefused_data();
    void relativePathRefused();
    void copiesToThePspFollowed();
};

void TestBatchJournal::atomicWriteReplacesInOneStep()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("journal.json"));
    writeFileBytes(path, "old content");
    // A reader that opened the file before the write keeps reading the whole old file.
    QFile reader(path);
    QVERIFY(reader.open(QIODevice::ReadOnly));

    QString error;
    QVERIFY2(writeFileAtomically(path, "new content, longer than the old", &error), qPrintable(error));
    // The reader had read nothing before the write, so these bytes come from the file and not from
    // a buffer. They are still the old ones because the new content arrived as another file that
    // took over the name; writing in place would show here.
    QCOMPARE(reader.readAll(), QByteArray("old content"));
    QCOMPARE(readFileBytes(path), QByteArray("new content, longer than the old"));
    // A temporary file left behind would be a second entry; hidden names are listed too, so that a
    // leading dot does not conceal it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("journal.json")});
}

void TestBatchJournal::atomicWriteFailureKeepsOldFile()
{
    QTemporaryDir dir;
    // The name is taken by a folder: the rename fails after the data were written.
    const QString path = dir.filePath(QStringLiteral("taken"));
    // The folder inside shows afterwards that the failed write neither replaced nor emptied what
    // held the name.
    QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    QString error;
    QVERIFY(!writeFileAtomically(path, "data", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
    // The data had been written somewhere before the name was refused, and that file has to be
    // gone again after the failure.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("taken")});

    // The second way to fail comes earlier: the parent folder does not exist, so no file can be
    // created there.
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
    converted.outcome = RowOutcome::Kind::Renamed;
    converted.output = QStringLiteral("/srv/films/psp/a b_001.mp4");
    // Above 4,294,967,296, so a size squeezed into 32 bits would come back changed.
    converted.size = 5'000'000'000;
    // Well above 2^53, where a JSON number kept as a double is no longer exact: at this magnitude
    // doubles lie 256 apart, and the last digits would be lost.
    converted.modifiedNs = 1'765'000'000'123'456'789;
    converted.device = 0xfd01;
    // The top bit is set, so the value fits neither a signed 64-bit integer nor, because of its
    // last digit, a double.
    converted.inode = 0xffff'ffff'0000'0001;
    JournalRow unchecked;
    // Letters outside ASCII check the encoding of paths on the way out and back.
    unchecked.input = QStringLiteral("/films/żółw.mkv");
    unchecked.checked = false;
    JournalRow failed;
    failed.input = QStringLiteral("/films/c.avi");
    failed.state = State::Failed;
    failed.outcome = RowOutcome::exited(1);
    JournalRow pending;
    pending.input = QStringLiteral("/films/d.avi");
    record.rows = {converted, unchecked, failed, pending};

    QString problem;
    const std::optional<BatchRecord> read = parseJournal(journalText(record), &problem);
    QVERIFY2(read, qPrintable(problem));
    QCOMPARE(read->job.settings, record.job.settings);
    QCOMPARE(read->job.options, record.job.options);
    QCOMPARE(read->job.resolutionList, record.job.resolutionList);
    QCOMPARE(read->job.decimalSeparator, record.job.decimalSeparator);
    QCOMPARE(read->ffmpeg, record.ffmpeg);
    QCOMPARE(read->rows, record.rows);
    // Of the four rows one is unchecked, which leaves three. The converted and the failed one are
    // finished, the pending one is not, which makes two: a failure counts as finished and is not
    // tried again.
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
    // An unchecked row is not converted but stays in the journal, so that the continued list looks
    // like the one the batch began with.
    rows.setChecked(2, false);
    const QString ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
    RecordingMessageSink messages;
    BatchJournal journal(path, ffmpeg, messages);

    journal.batchStarted(changedJob(), rows);
    // The running batch is recognised even from within the same process, so a look at the path
    // cannot hand out a batch that is still being worked on.
    QCOMPARE(findUnfinishedBatch(path).kind, UnfinishedBatch::Kind::Running);
    std::optional<BatchRecord> written = parseJournal(readFileBytes(path), nullptr);
    QVERIFY(written);
    QCOMPARE(written->ffmpeg, ffmpeg);
    QCOMPARE(written->job.options, changedJob().options);
    QCOMPARE(written->rows.size(), 3);
    QCOMPARE(written->rows.at(2).checked, false);

    const QString output = dir.filePath(QStringLiteral("clip1.mp4"));
    // The result has to exist before rowFinished(), which records its size and identity at that
    // moment; these 6 bytes are the size expected below.
    writeFileBytes(output, "result");
    journal.rowFinished(0, RowOutcome::Kind::Done, output);
    // An aborted row goes back to Pending rather than to a finished state, so a continued batch
    // converts it again.
    journal.rowFinished(1, RowOutcome::Kind::Aborted, QString());
    written = parseJournal(readFileBytes(path), nullptr);
    QVERIFY(written);
    QCOMPARE(written->rows.at(0).state, State::Converted);
    QCOMPARE(written->rows.at(0).size, 6);
    QCOMPARE(written->rows.at(1).state, State::Pending);

    journal.batchEnded();
    QVERIFY(!QFile::exists(path));
    QCOMPARE(findUnfinishedBatch(path).kind, UnfinishedBatch::Kind::None);
    QCOMPARE(messages.messages, QStringList());
}

// The list changes while the batch runs: its rows keep the indexes they started with, rows added
// take the next ones. A later run lists the rows the batch was left with.
void TestBatchJournal::rowsJoinAndLeave()
{
    TestHome home;
    QTemporaryDir dir;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    JournaledList list(path, dir, 3);
    list.journal.batchStarted(changedJob(), list.rows);

    // The flag tells the two ways of leaving apart: with true row 1 vanishes from the journal,
    // with false row 2 stays in it unchecked. Of clip1, clip2 and clip3 this leaves clip1 checked
    // and clip3 unchecked.
    list.journal.rowLeft(1, true);
    list.journal.rowLeft(2, false);
    // Row 3 was added unchecked and stays so; row 4 was added and joined.
    list.journal.rowJoined(4, dir.filePath(QStringLiteral("clip5.avi")));
    // The index is the one from the running batch, although the journal now holds fewer rows:
    // index 4 is clip5.avi, which is written as the third row once clip2 is gone and row 3 was
    // never announced.
    list.journal.rowFinished(4, RowOutcome::exited(1), QString());
    list.journal.rowFinished(0, RowOutcome(RowOutcome::Kind::Skipped), QString());
    // Gone rows get nothing more.
    list.journal.rowFinished(1, RowOutcome::exited(1), QString());

    const std::optional<BatchRecord> written = parseJournal(readFileBytes(path), nullptr);
    QVERIFY(written);
    QStringList inputs;
    QList<bool> checks;
    for (const JournalRow &row : written->rows) {
        inputs << QFileInfo(row.input).fileName();
        checks << row.checked;
    }
    QCOMPARE(inputs, (QStringList{QStringLiteral("clip1.avi"), QStringLiteral("clip3.avi"), QStringLiteral("clip5.avi")}));
    QCOMPARE(checks, (QList<bool>{true, false, true}));
    QCOMPARE(statesIn(path), (QList<State>{State::Skipped, State::Pending, State::Failed}));
    // clip1 and clip5 are checked, clip3 is not. Both checked rows are finished, since a skipped
    // row counts as well as a failed one.
    QCOMPARE(written->checkedCount(), 2);
    QCOMPARE(written->finishedCount(), 2);
    list.journal.batchEnded();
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
    RecordingMessageSink messages;
    BatchJournal running(path, ffmpeg, messages);
    running.batchStarted(BatchJob(), first);
    // Taken before the second journal does anything, so that any byte it adds, replaces or removes
    // shows in the comparison below.
    const QByteArray journal = readFileBytes(path);

    BatchJournal other(path, ffmpeg, messages);
    other.batchStarted(BatchJob(), second);
    other.rowFinished(0, RowOutcome::exited(1), QString());
    // The end of a batch removes its journal, as journalFollowsBatch() shows. A journal object
    // that did not get the path must not do so, or the first batch would lose its record while it
    // is still converting.
    other.batchEnded();
    QCOMPARE(readFileBytes(path), journal);
    // Running without a journal is what a second batch does; nothing to warn about.
    QCOMPARE(messages.messages, QStringList());
}

void TestBatchJournal::damagedJournalIgnored_data()
{
    BatchRecord record;
    record.job = changedJob();
    JournalRow row;
    row.input = QStringLiteral("/films/a.avi");
    record.rows = {row};
    const QByteArray whole = journalText(record);
    // The undamaged text has to be readable, otherwise the rows below would be refused for some
    // reason other than the damage they describe.
    QVERIFY(parseJournal(whole, nullptr));

    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << whole.left(whole.size() / 2);
    QTest::newRow("zeros after a power failure") << QByteArray(whole.size(), '\0');
    // This and the unknown state rely on the compact JSON of the journal. If that spelling
    // changed, nothing would be replaced, the text would stay readable and the test would fail
    // instead of passing without testing anything.
    QTest::newRow("other version") << QByteArray(whole).replace("\"version\":2", "\"version\":7");
    // Well-formed, but without rows there is nothing to continue, so it is treated as damaged too.
    QTest::newRow("no rows") << journalText(BatchRecord{changedJob(), QString(), {}});
    QTest::newRow("unknown state") << QByteArray(whole).replace("\"pending\"", "\"halfway\"");
    row.state = State::Converted;
    row.output = QStringLiteral("/films/a.mp4");
    record.rows = {row};
    // Renaming the key takes the inode away. Without it a converted row cannot be compared with
    // the file on disk, so the journal is refused rather than the row believed.
    QTest::newRow("converted row without identity") << QByteArray(journalText(record)).replace("\"inode\"", "\"x\"");
}

void TestBatchJournal::damagedJournalIgnored()
{
    QFETCH(QByteArray, text);
    TestHome home;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    writeFileBytes(path, text);
    // No batch runs on this path, so the answer concerns the text itself. Damage is reported with
    // a reason and the file stays until it is discarded explicitly.
    const UnfinishedBatch found = findUnfinishedBatch(path);
    QCOMPARE(found.kind, UnfinishedBatch::Kind::Damaged);
    QVERIFY(!found.problem.isEmpty());
    discardUnfinishedBatch(path);
    QVERIFY(!QFile::exists(path));
}

void TestBatchJournal::finishedRowRechecked_data()
{
    // The words in the first column select a branch in the test; the empty one matches none, so
    // the result stays as the batch left it.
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
    fillList(rows, dir, 2);
    const QString output = dir.filePath(QStringLiteral("clip1.mp4"));
    writeFileBytes(output, "converted result");
    {
        const QString ffmpeg = QStringLiteral("ffmpeg");
        RecordingMessageSink messages;
        // Leaving this block destroys the journal without batchEnded(). The file stays and its
        // lock is given up; while the object lived, the look below would answer Running instead of
        // Found.
        BatchJournal journal(path, ffmpeg, messages);
        journal.batchStarted(changedJob(), rows);
        journal.rowFinished(0, RowOutcome::Kind::Done, output);
        // The program dies here: the batch never ends.
    }

    if (change == QLatin1String("delete")) {
        QVERIFY(QFile::remove(output));
    } else if (change == QLatin1String("append")) {
        // The result grows from 16 to 17 bytes in place, so it is the same file with another size.
        QFile file(output);
        QVERIFY(file.open(QIODevice::Append));
        file.write("!");
    } else if (change == QLatin1String("rewrite")) {
        // ReadWrite does not truncate, and the new text has the same 16 bytes as the old one.
        // Inode and size stay equal, which leaves the modification time to give the edit away.
        QFile file(output);
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.write("CONVERTED RESULT");
        // Closed before the time is set: bytes still in the buffer would otherwise be written
        // later and could put a current time over it.
        file.close();
        // However quickly it happens, an edit comes after the result was written.
        QFile touched(output);
        QVERIFY(touched.open(QIODevice::ReadWrite));
        QVERIFY(touched.setFileTime(QFileInfo(output).lastModified().addSecs(1), QFileDevice::FileModificationTime));
    } else if (change == QLatin1String("copy")) {
        // The copy is made while the original still exists, so the two cannot have the same inode.
        // Removing the original first would let the file system hand its number to the copy, and
        // the replacement could look like the same file.
        QVERIFY(QFile::copy(output, output + QStringLiteral(".copy")));
        QVERIFY(QFile::remove(output));
        QVERIFY(QFile::rename(output + QStringLiteral(".copy"), output));
    } else if (change == QLatin1String("folder")) {
        QVERIFY(QFile::remove(output));
        QVERIFY(QDir().mkpath(output));
    }

    const UnfinishedBatch found = findUnfinishedBatch(path);
    QCOMPARE(found.kind, UnfinishedBatch::Kind::Found);
    // The lookup compares the file at the output path with the identity stored by rowFinished().
    // Any difference turns the row back to Pending, so that it is converted again instead of a
    // stranger's file being taken for the result.
    QCOMPARE(found.record.rows.at(0).state, stillFinished ? State::Converted : State::Pending);
    QCOMPARE(found.record.finishedCount(), stillFinished ? 1 : 0);
    QCOMPARE(found.record.job.settings, changedJob().settings);

    // On the list, exactly the rows still to do are checked.
    FileListModel resumed;
    QVERIFY(loadUnfinishedRows(found.record, resumed));
    QCOMPARE(resumed.count(), 2);
    QCOMPARE(resumed.isChecked(0), !stillFinished);
    // The second row never finished, so it is checked whatever happened to the first result.
    QVERIFY(resumed.isChecked(1));
    if (stillFinished)
        QCOMPARE(resumed.row(0).Status, QStringLiteral("Done"));
}

// A journal left by the previous release, one document rewritten after every row, still
// continues its batch.
void TestBatchJournal::firstVersionStillRead()
{
    BatchRecord record;
    record.job = changedJob();
    record.ffmpeg = QStringLiteral("/usr/bin/ffmpeg");
    JournalRow skipped;
    skipped.input = QStringLiteral("/films/a.avi");
    skipped.state = State::Skipped;
    skipped.outcome = RowOutcome::Kind::Skipped;
    JournalRow pending;
    pending.input = QStringLiteral("/films/b.avi");
    record.rows = {skipped, pending};
    // This works because a freshly made text is a single JSON document. With appended lines after
    // it fromJson() would return nothing, which the next check would catch.
    QJsonObject document = QJsonDocument::fromJson(journalText(record)).object();
    QVERIFY(!document.isEmpty());
    document.insert(QStringLiteral("version"), 1);

    QString problem;
    // Indented text spreads the document over many lines, the first of them holding just the
    // opening brace. A reader that took the first line for the header, as the newer form has it,
    // would fail here.
    const std::optional<BatchRecord> read = parseJournal(QJsonDocument(document).toJson(QJsonDocument::Indented), &problem);
    QVERIFY2(read, qPrintable(problem));
    QCOMPARE(read->job.settings, record.job.settings);
    QCOMPARE(read->job.options, record.job.options);
    QCOMPARE(read->rows, record.rows);
}

// After the header, a finished row adds its line and leaves what was written alone.
void TestBatchJournal::rowEndsAppended()
{
    TestHome home;
    QTemporaryDir dir;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    JournaledList journaled(path, dir, 4);
    // The names are bound by position to the fields of JournaledList, and by reference, so the
    // journal used here is the one that belongs to the struct.
    auto &[rows, ffmpeg, messages, journal] = journaled;
    journal.batchStarted(changedJob(), rows);
    const QByteArray header = readFileBytes(path);
    const FileStamp started = stampOf(path);

    const QString output = dir.filePath(QStringLiteral("clip2.mp4"));
    writeFileBytes(output, "result");
    journal.rowFinished(0, RowOutcome::Kind::Skipped, QString());
    // Read while the batch is still running: the line has to be in the file as soon as
    // rowFinished() returns, because a crash may follow at any time.
    QCOMPARE(statesIn(path), (QList<State>{State::Skipped, State::Pending, State::Pending, State::Pending}));
    journal.rowFinished(1, RowOutcome::Kind::Done, output);
    journal.rowFinished(3, RowOutcome::exited(1), QString());
    journal.rowFinished(2, RowOutcome::Kind::Aborted, QString());

    const QByteArray written = readFileBytes(path);
    // The old content is an untouched prefix of the new one, which is what makes a crash during a
    // later row harmless to the rows before it.
    QVERIFY(written.startsWith(header));
    // One header line and one line for each of the four calls. The aborted row adds its line too,
    // although its state stays Pending.
    QCOMPARE(written.count('\n'), 5);
    // The same inode means the lines were appended in place; a rewrite puts a new file at the
    // name.
    QCOMPARE(stampOf(path).inode, started.inode);
    const std::optional<BatchRecord> record = parseJournal(written, nullptr);
    QVERIFY(record);
    QCOMPARE(statesIn(path), (QList<State>{State::Skipped, State::Converted, State::Pending, State::Failed}));
    QCOMPARE(record->rows.at(1).output, output);
    QCOMPARE(record->rows.at(1).size, 6);
    QCOMPARE(record->rows.at(3).outcome, RowOutcome::exited(1));
    QCOMPARE(messages.messages, QStringList());
}

void TestBatchJournal::cutLastLineIgnored_data()
{
    QTest::addColumn<QByteArray>("tail");
    QTest::addColumn<bool>("readable");
    QTest::newRow("half a line") << QByteArray("{\"row\":2,\"state\":\"conv") << true;
    // This line would parse, yet it does not count: a line is complete only with its newline. Row
    // 2 is expected to be pending and not failed.
    QTest::newRow("a whole line cut before its end") << QByteArray("{\"row\":2,\"state\":\"failed\",\"status\":\"E\"}")
                                                    << true;
    QTest::newRow("zeros after a power failure") << QByteArray(40, '\0') << true;
    // The broken line has its newline and another one begins after it, so it is not the tail of an
    // interrupted write. The whole journal is refused.
    QTest::newRow("a damaged line before the end") << QByteArray("{\"row\":2,\"sta\n{\"row\":3}") << false;
    // The rows are 0 to 3, so index 4 lies just past the end. The line is complete, and therefore
    // an error and not something to ignore.
    QTest::newRow("a row that is not there") << QByteArray("{\"row\":4,\"state\":\"failed\"}\n") << false;
}

// A crash while a line is written leaves it without its end: the rows before it count.
void TestBatchJournal::cutLastLineIgnored()
{
    QFETCH(QByteArray, tail);
    QFETCH(bool, readable);
    TestHome home;
    QTemporaryDir dir;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    FileListModel rows;
    fillList(rows, dir, 4);
    {
        const QString ffmpeg = QStringLiteral("ffmpeg");
        RecordingMessageSink messages;
        BatchJournal journal(path, ffmpeg, messages);
        journal.batchStarted(changedJob(), rows);
        journal.rowFinished(0, RowOutcome::Kind::Skipped, QString());
        journal.rowFinished(1, RowOutcome::exited(1), QString());
    }
    // The journal object is gone by now, so the tail goes behind the two finished rows without
    // anyone else writing to the file.
    writeFileBytes(path, readFileBytes(path) + tail);
    const UnfinishedBatch found = findUnfinishedBatch(path);
    if (!readable) {
        QCOMPARE(found.kind, UnfinishedBatch::Kind::Damaged);
        QVERIFY(!found.problem.isEmpty());
        return;
    }
    QCOMPARE(found.kind, UnfinishedBatch::Kind::Found);
    // The skipped and the failed row written before the tail are both kept; the tail adds nothing
    // to them and takes nothing away.
    QCOMPARE(found.record.finishedCount(), 2);
    QCOMPARE(found.record.rows.at(2).state, State::Pending);
}

// The appended lines are folded into a new header now and then; nothing is lost on the way, and
// the appended part stays within a share of the header.
void TestBatchJournal::journalRewrittenNowAndThen()
{
    TestHome home;
    QTemporaryDir dir;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    // Enough lines of about 1,000 bytes to come to some 300,000 bytes, several times the 64 KiB
    // that may be appended behind a small header.
    constexpr int Rows = 300;
    JournaledList journaled(path, dir, Rows);
    auto &[rows, ffmpeg, messages, journal] = journaled;
    journal.batchStarted(changedJob(), rows);
    // Long refusals make long lines, so that a few hundred rows fill what the journal appends.
    const auto refusal = [](int index) { return QStringLiteral("%1 ").arg(index) + QString(1000, QLatin1Char('x')); };

    int rewrites = 0;
    // A new header arrives as another file renamed over the old one. Both exist for a moment, so
    // their inodes differ, and a change between two rows means one rewrite.
    quint64 inode = stampOf(path).inode;
    for (int index = 0; index < Rows; ++index) {
        journal.rowFinished(index, RowOutcome::refused(refusal(index)), QString());
        const FileStamp now = stampOf(path);
        if (now.inode != inode)
            ++rewrites;
        inode = now.inode;
        const QByteArray text = readFileBytes(path);
        // The header is the first line including its newline; whatever follows is the appended
        // part.
        const qsizetype header = text.indexOf('\n') + 1;
        // The allowance is 65,536 bytes or half the header, whichever is larger, plus about two
        // lines of 1,100 bytes. A header of 40,000 bytes allows 65,536 + 2,200 = 67,736 bytes
        // behind it, one of 200,000 allows 100,000 + 2,200 = 102,200.
        QVERIFY2(text.size() - header <= qMax<qsizetype>(64 * 1024, header / 2) + 2 * 1100,
                 qPrintable(QStringLiteral("%1 bytes after a header of %2").arg(text.size() - header).arg(header)));
    }
    // At least two rewrites prove that folding happened more than once. The upper limit of 300 /
    // 10 = 30 would be broken by a journal rewritten after every row.
    QVERIFY2(rewrites >= 2 && rewrites <= Rows / 10, qPrintable(QString::number(rewrites)));
    const std::optional<BatchRecord> record = parseJournal(readFileBytes(path), nullptr);
    QVERIFY(record);
    QCOMPARE(record->rows.size(), Rows);
    for (int index = 0; index < Rows; ++index) {
        QCOMPARE(record->rows.at(index).state, State::Failed);
        // Every message starts with its own index, so a line folded into the wrong row would show
        // here.
        QCOMPARE(record->rows.at(index).outcome, RowOutcome::refused(refusal(index)));
    }
    QCOMPARE(messages.messages, QStringList());
}

void TestBatchJournal::hostileJournalRefused_data()
{
    // The second column tells whether discarding takes the name away. That holds for all kinds but
    // the folder, which stays with its content.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    QTest::newRow("a named pipe") << QStringLiteral("pipe") << true;
    QTest::newRow("a link to /dev/zero") << QStringLiteral("zero") << true;
    QTest::newRow("a link to a journal elsewhere") << QStringLiteral("link") << true;
    QTest::newRow("a dangling link") << QStringLiteral("dangling") << true;
    QTest::newRow("a folder") << QStringLiteral("folder") << false;
    QTest::newRow("larger than a journal can be") << QStringLiteral("huge") << true;
}

// Whatever sits at the journal's name, looking for an unfinished batch returns at once, follows
// no link, and discarding takes away the name only.
void TestBatchJournal::hostileJournalRefused()
{
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    TestHome home;
    QTemporaryDir elsewhere;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    const QByteArray path8 = QFile::encodeName(path);
    // A whole journal outside the data folder, which a followed link would read.
    BatchRecord record;
    record.job = changedJob();
    JournalRow row;
    row.input = QStringLiteral("/films/a.avi");
    record.rows = {row};
    const QString outside = elsewhere.filePath(QStringLiteral("journal.json"));
    writeFileBytes(outside, journalText(record));
    // Compared again after discarding: a write, truncation or replacement through the link would
    // change the stamp.
    const FileStamp outsideBefore = stampOf(outside);

    if (kind == QLatin1String("pipe")) {
        // A plain open() for reading waits on a pipe until somebody opens it for writing, which
        // nobody does here.
        QCOMPARE(::mkfifo(path8.constData(), 0600), 0);
    } else if (kind == QLatin1String("zero")) {
        // The target can be opened and never ends, so reading it to the end would not return.
        QVERIFY(linkTo(QStringLiteral("/dev/zero"), path));
    } else if (kind == QLatin1String("link")) {
        QVERIFY(linkTo(outside, path));
    } else if (kind == QLatin1String("dangling")) {
        QVERIFY(linkTo(elsewhere.filePath(QStringLiteral("missing.json")), path));
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
    } else if (kind == QLatin1String("huge")) {
        // The file starts with a whole journal and is then stretched to one byte above
        // MaxJournalBytes, the least size beyond the limit.
        writeFileBytes(path, journalText(record));
        // Sparse: it takes no room.
        QCOMPARE(::truncate(path8.constData(), MaxJournalBytes + 1), 0);
    }

    // The look runs in a thread of its own, so one that blocks becomes a failure after 20 seconds
    // instead of hanging the test program. The thread holds `path` by reference, and the future,
    // declared later, is waited for before the path goes away.
    std::future<UnfinishedBatch> looking = std::async(std::launch::async, [&path] { return findUnfinishedBatch(path); });
    if (looking.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        // Let a reader stuck on the pipe go, so that the test can end.
        const int writer = ::open(path8.constData(), O_WRONLY | O_NONBLOCK);
        // With O_NONBLOCK this open fails at once when nobody is reading instead of waiting as
        // well. When it succeeds, the stuck open() returns, and the close lets the reader see the
        // end of the pipe.
        if (writer >= 0)
            ::close(writer);
        looking.wait();
        QFAIL("looking for an unfinished batch waited on the journal's name");
    }
    const UnfinishedBatch found = looking.get();
    QCOMPARE(found.kind, UnfinishedBatch::Kind::Damaged);
    QVERIFY(!found.problem.isEmpty());
    // The message has to name the path, so that the user can find what is in the way.
    QVERIFY2(found.problem.contains(path), qPrintable(found.problem));

    discardUnfinishedBatch(path);
    // stampOf() does not follow links, so a link still there, even a dangling one, would give a
    // real stamp. The default stamp means that the name itself is free.
    QCOMPARE(stampOf(path) == FileStamp(), removed);
    if (!removed)
        QVERIFY(QFileInfo(path + QStringLiteral("/inside")).isDir());
    QCOMPARE(stampOf(outside), outsideBefore);
    QCOMPARE(readFileBytes(outside), journalText(record));
    // In the dangling case this also shows that missing.json was not created through the link.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("journal.json")});
}

// A dangling link at the lock file's name would create its target when followed.
void TestBatchJournal::lockFileLinkNotFollowed()
{
    TestHome home;
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    const QString target = elsewhere.filePath(QStringLiteral("created"));
    QVERIFY(linkTo(target, path + QStringLiteral(".lock")));

    // From here the test goes through the whole life of a journal: looking, discarding, starting,
    // a finished row and the end. None of these steps may create the file behind the link.
    QCOMPARE(findUnfinishedBatch(path).kind, UnfinishedBatch::Kind::None);
    discardUnfinishedBatch(path);
    JournaledList journaled(path, dir, 2);
    auto &[rows, ffmpeg, messages, journal] = journaled;
    journal.batchStarted(changedJob(), rows);
    journal.rowFinished(0, RowOutcome::exited(1), QString());
    journal.batchEnded();

    QVERIFY(!QFileInfo::exists(target));
    // The link itself stays too: the journal neither removes it nor puts a lock file of its own in
    // its place.
    QVERIFY(QFileInfo(path + QStringLiteral(".lock")).isSymLink());
    // Without its lock the batch keeps no journal, and says so.
    QCOMPARE(messages.messages.size(), 1);
    QVERIFY2(messages.messages.constFirst().contains(path + QStringLiteral(".lock")),
             qPrintable(messages.messages.constFirst()));
}

void TestBatchJournal::unwritableJournalWarnsOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("a folder at its name") << QStringLiteral("folder");
    QTest::newRow("its folder is a file") << QStringLiteral("file");
}

// A journal that cannot be written costs the batch nothing but one warning.
void TestBatchJournal::unwritableJournalWarnsOnce()
{
    QFETCH(QString, kind);
    TestHome home;
    QTemporaryDir dir;
    QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    if (kind == QLatin1String("folder")) {
        // The file inside keeps the folder from being empty and shows at the end that nothing was
        // cleared away to make room for the journal.
        QVERIFY(QDir().mkpath(path));
        writeFileBytes(path + QStringLiteral("/kept"), "kept");
    } else {
        // A plain file stands where the path below needs a folder, so nothing can be created under
        // it, not even a lock file.
        writeFileBytes(home.filePath(QStringLiteral("data")), "kept");
        path = home.filePath(QStringLiteral("data/unfinished-batch.json"));
    }
    JournaledList journaled(path, dir, 3);
    auto &[rows, ffmpeg, messages, journal] = journaled;
    // The same journal object serves two batches. Three finished rows add no further warning
    // within a batch, but the next batch warns anew, so the count equals the batch number.
    for (int batch = 1; batch <= 2; ++batch) {
        journal.batchStarted(changedJob(), rows);
        for (int index = 0; index < rows.count(); ++index)
            journal.rowFinished(index, RowOutcome::Kind::Skipped, QString());
        journal.batchEnded();
        // Once for every batch.
        QCOMPARE(messages.messages.size(), batch);
    }
    QVERIFY2(messages.messages.constFirst().contains(path), qPrintable(messages.messages.constFirst()));
    if (kind == QLatin1String("folder"))
        QCOMPARE(readFileBytes(path + QStringLiteral("/kept")), QByteArray("kept"));
    else
        QCOMPARE(readFileBytes(home.filePath(QStringLiteral("data"))), QByteArray("kept"));
    // A failed attempt must not leave its temporary file beside the journal either, as such files
    // would pile up with every batch.
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".tmp")), QStringList());
}

// A full disk stops the lines for a while: the batch is warned once, and the lines that could not
// be written follow with the first row after room was made.
void TestBatchJournal::fullJournalCatchesUp()
{
    TestHome home;
    QTemporaryDir dir;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    JournaledList journaled(path, dir, 6);
    auto &[rows, ffmpeg, messages, journal] = journaled;
    // The header and the first line are written before the limit is set, so what fails below is
    // the appending and not the start of the journal.
    journal.batchStarted(changedJob(), rows);
    journal.rowFinished(0, RowOutcome::Kind::Skipped, QString());

    // Files may not grow past what the journal has now plus a few bytes (root too is bound by
    // this); the write fails instead of raising a signal.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit old;
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Just the soft limit is lowered. The hard one stays as it was, since an ordinary process
    // could not raise it again afterwards.
    struct rlimit small = old;
    // A line is longer than 10 bytes, so at best its beginning fits. Such a rest has no newline
    // and must neither count as a row nor spoil the lines written later.
    small.rlim_cur = rlim_t(stampOf(path).size + 10);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
    journal.rowFinished(1, RowOutcome::exited(1), QString());
    journal.rowFinished(2, RowOutcome::Kind::Skipped, QString());
    // The states are read here but compared below: a failing check returns from the test, and the
    // lowered limit and the ignored signal would stay in force for the tests that follow.
    const QList<State> whileFull = statesIn(path);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, oldHandler);

    // Two rows could not be written, but the warning belongs to the batch and comes once.
    QCOMPARE(messages.messages.size(), 1);
    // The journal stays readable, with the rows that made it.
    QCOMPARE(whileFull, (QList<State>{State::Skipped, State::Pending, State::Pending, State::Pending, State::Pending,
                                      State::Pending}));
    // This one call has to bring in the lines of rows 1 and 2 along with its own, and with their
    // true outcomes, Failed and Skipped.
    journal.rowFinished(3, RowOutcome::Kind::Skipped, QString());
    QCOMPARE(statesIn(path), (QList<State>{State::Skipped, State::Failed, State::Skipped, State::Skipped,
                                           State::Pending, State::Pending}));
    QCOMPARE(messages.messages.size(), 1);
}

// Names given relative to the current folder are journalled as the absolute paths they stood for,
// so that a continued batch finds its results from any folder.
void TestBatchJournal::pathsRecordedAbsolute()
{
    TestHome home;
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    // The current folder belongs to the whole process, so it is put back before the checks: a
    // failing one returns early and would leave later tests in a temporary folder.
    const QString started = QDir::currentPath();
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("out")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("stick/VIDEO")));
    // The result has to be there when the row finishes, and again when the journal is read, or the
    // row would fall back to Pending.
    writeFileBytes(dir.filePath(QStringLiteral("out/clip1.mp4")), "result");
    writeFileBytes(dir.filePath(QStringLiteral("out/clip1.thm")), "picture");
    {
        JournaledList journaled(path, dir, 2);
        auto &[rows, ffmpeg, messages, journal] = journaled;
        BatchJob job = changedJob();
        job.options.OutDir = QStringLiteral("out");
        job.pspMountPoint = QStringLiteral("stick");
        // Set before the journal hears any relative name, because the names are meant from the
        // folder current at the time of the call: out/clip1.mp4 stands for the file of that name
        // below `dir`.
        QVERIFY(QDir::setCurrent(dir.path()));
        journal.batchStarted(job, rows);
        journal.thumbnailMade(0, QStringLiteral("out/clip1.thm"));
        journal.rowFinished(0, RowOutcome::Kind::Done, QStringLiteral("out/clip1.mp4"));
        journal.resultCopied(0, QStringLiteral("stick/VIDEO/clip1.mp4"));
        // The folder changes before the journal is read. A name kept relative would now lead into
        // `elsewhere`, where no such result exists.
        QVERIFY(QDir::setCurrent(elsewhere.path()));
    }
    const UnfinishedBatch found = findUnfinishedBatch(path);
    QVERIFY(QDir::setCurrent(started));
    QCOMPARE(found.kind, UnfinishedBatch::Kind::Found);
    QCOMPARE(found.record.job.options.OutDir, dir.filePath(QStringLiteral("out")));
    QCOMPARE(found.record.job.pspMountPoint, dir.filePath(QStringLiteral("stick")));
    const JournalRow &row = found.record.rows.at(0);
    QCOMPARE(row.state, State::Converted);
    QCOMPARE(row.output, dir.filePath(QStringLiteral("out/clip1.mp4")));
    QCOMPARE(row.thumbnail, dir.filePath(QStringLiteral("out/clip1.thm")));
    QCOMPARE(row.pspCopy, dir.filePath(QStringLiteral("stick/VIDEO/clip1.mp4")));
}

void TestBatchJournal::relativePathRefused_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("relative");
    // The words in the first column choose which of the four names the test makes relative; the
    // second is the name itself, which the message has to repeat.
    QTest::newRow("output folder") << QStringLiteral("outDir") << QStringLiteral("out");
    QTest::newRow("a result") << QStringLiteral("output") << QStringLiteral("out/clip1.mp4");
    QTest::newRow("a result stopped while it took its name") << QStringLiteral("naming")
                                                             << QStringLiteral("out/clip2.mp4");
    QTest::newRow("the stick") << QStringLiteral("stick") << QStringLiteral("media/stick");
}

// A journal of an earlier version that names a path relative to the folder it was started from
// is not continued from whatever folder is current now.
void TestBatchJournal::relativePathRefused()
{
    QFETCH(QString, where);
    QFETCH(QString, relative);
    TestHome home;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    BatchRecord record;
    record.job = changedJob();
    JournalRow converted;
    converted.input = QStringLiteral("/films/clip1.avi");
    converted.state = State::Converted;
    converted.outcome = RowOutcome::Kind::Done;
    // Absolute to begin with, like the output folder from changedJob(), so that the name replaced
    // below is the single relative one.
    converted.output = QStringLiteral("/srv/films/psp/clip1.mp4");
    JournalRow pending;
    // A pending row normally has no output. The "naming" case gives it one, so names in unfinished
    // rows are checked as well.
    pending.input = QStringLiteral("/films/clip2.avi");
    if (where == QLatin1String("outDir"))
        record.job.options.OutDir = relative;
    else if (where == QLatin1String("output"))
        converted.output = relative;
    else if (where == QLatin1String("naming"))
        pending.output = relative;
    else
        record.job.pspMountPoint = relative;
    record.rows = {converted, pending};
    // The text is written directly, since a BatchJournal would record the absolute paths, as
    // pathsRecordedAbsolute() shows.
    writeFileBytes(path, journalText(record));

    const UnfinishedBatch found = findUnfinishedBatch(path);
    // Refused and not Damaged: the text can be read, but what it names depends on a folder that is
    // no longer known.
    QCOMPARE(found.kind, UnfinishedBatch::Kind::Refused);
    QVERIFY2(found.problem.contains(relative), qPrintable(found.problem));
    discardUnfinishedBatch(path);
    QVERIFY(!QFile::exists(path));
}

// A batch that copies to the PSP keeps its stick and every copy made: continued, it has the
// converted results that are not on the stick as its copies still to make.
void TestBatchJournal::copiesToThePspFollowed()
{
    TestHome home;
    QTemporaryDir dir;
    const QString path = home.filePath(QStringLiteral("unfinished-batch.json"));
    const QString stick = dir.filePath(QStringLiteral("stick"));
    QVERIFY(QDir().mkpath(stick + QStringLiteral("/VIDEO")));
    QStringList outputs;
    for (int i = 1; i <= 3; ++i) {
        outputs << dir.filePath(QStringLiteral("clip%1.mp4").arg(i));
        writeFileBytes(outputs.last(), "result");
    }
    const QString copy = stick + QStringLiteral("/VIDEO/clip1.mp4");
    // The one copy that really exists on the stick; its row needs no further work.
    writeFileBytes(copy, "result");
    {
        // Four rows for three results: row 3 is left unfinished, so the continued batch has both a
        // conversion and copies to do.
        JournaledList journaled(path, dir, 4);
        auto &[rows, ffmpeg, messages, journal] = journaled;
        BatchJob job = changedJob();
        job.pspMountPoint = stick;
        journal.batchStarted(job, rows);
        for (int i = 0; i < 3; ++i) {
            journal.thumbnailMade(i, dir.filePath(QStringLiteral("clip%1.thm").arg(i + 1)));
            journal.rowFinished(i, RowOutcome::Kind::Done, outputs.at(i));
        }
        journal.resultCopied(0, copy);
        // Reported as copied, but the file is never created, which stands for a copy deleted from
        // the stick after the crash. Row 1 is not reported at all, so rows 1 and 2 both have to be
        // copied.
        journal.resultCopied(2, stick + QStringLiteral("/VIDEO/clip3.mp4"));
    }

    UnfinishedBatch found = findUnfinishedBatch(path);
    QCOMPARE(found.kind, UnfinishedBatch::Kind::Found);
    QCOMPARE(found.record.job.pspMountPoint, stick);
    // A missing copy does not undo the conversion: rows 0 to 2 stay finished and only their copies
    // are looked at again.
    QCOMPARE(found.record.finishedCount(), 3);
    // The third copy is gone from the stick: it is made again.
    QCOMPARE(found.record.job.pendingCopies,
             (QMap<int, PendingCopy>{{1, {outputs.at(1), dir.filePath(QStringLiteral("clip2.thm"))}},
                                     {2, {outputs.at(2), dir.filePath(QStringLiteral("clip3.thm"))}}}));
    QVERIFY(!found.record.nothingLeft());

    // Continued to its last copy and killed before its end: nothing is left to do.
    {
        const QString ffmpeg = QStringLiteral("ffmpeg");
        RecordingMessageSink messages;
        BatchJournal journal(path, ffmpeg, messages);
        FileListModel resumed;
        QVERIFY(loadUnfinishedRows(found.record, resumed));
        // Comes before batchStarted(), so that the new journal begins with the results and copies
        // already recorded. Rows 0 to 2 are not finished again in this run, and the last checks
        // need their earlier outcomes.
        journal.continueWith(found.record);
        journal.batchStarted(found.record.job, resumed);
        journal.rowFinished(3, RowOutcome::Kind::Skipped, QString());
        for (int i = 1; i <= 2; ++i) {
            const QString made = stick + QStringLiteral("/VIDEO/clip%1.mp4").arg(i + 1);
            // The copy has to be on the stick before it is reported and when the journal is read
            // next, or it would be listed as pending again.
            writeFileBytes(made, "result");
            journal.resultCopied(i, made);
        }
    }
    found = findUnfinishedBatch(path);
    // The journal is still found although no work remains, because batchEnded() never removed it.
    // Whoever continues a batch has to ask nothingLeft() as well.
    QCOMPARE(found.kind, UnfinishedBatch::Kind::Found);
    QCOMPARE(found.record.job.pendingCopies, (QMap<int, PendingCopy>{}));
    QVERIFY(found.record.nothingLeft());
}

// Starts the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestBatchJournal)
#include "tst_batchjournal.moc"
