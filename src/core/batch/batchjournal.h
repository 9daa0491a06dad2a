#pragma once

#include "batch/batchjob.h"
#include "batch/batchobserver.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class FileListModel;
class MessageSink;

// One row of a journalled batch, in the order of the list.
struct JournalRow
{
    enum class State { Pending, Converted, Skipped, Failed };

    QString input;
    bool checked = true;
    State state = State::Pending;
    // How a finished row ended; worded when the list shows it, in the language of that moment.
    RowOutcome outcome;
    // A converted row's result, and what identifies it as this batch's own: the file keeps its
    // device, inode, size and modification time until something else touches it. A pending row
    // has one when the batch was stopped between naming the row's result and the row's end.
    QString output;
    qint64 size = -1;
    qint64 modifiedNs = 0;
    quint64 device = 0;
    quint64 inode = 0;
    // A converted row's thumbnail, when the batch made one.
    QString thumbnail;
    // Where Copy to the PSP put the result; empty while it is not on the stick.
    QString pspCopy;

    bool operator==(const JournalRow &) const = default;
};

// Everything needed to run a batch again as it was started: its own settings, the encoder, and
// its rows with what became of them.
struct BatchRecord
{
    BatchJob job;
    QString ffmpeg;
    QList<JournalRow> rows;

    // The rows the batch was to convert, and those of them that are finished.
    int checkedCount() const;
    int finishedCount() const;
    // Every row is finished and no copy to the PSP is left (see findUnfinishedBatch).
    bool nothingLeft() const;
};

// Whether two records are of one batch (its settings and its list), however far each got.
bool sameBatch(const BatchRecord &a, const BatchRecord &b);

// The journal is a header line (the record as it stands) followed by one line for every row
// that finished after it, applied in order. journalText gives the header line. Every path in it
// is absolute, so that a continued batch works in the places the batch was started for,
// whatever the current folder.
QByteArray journalText(const BatchRecord &record);
// std::nullopt, with the reason in `problem`, for a text that is not a whole journal. A last row
// line without its line end was cut short by a crash and is left out. The single document of
// the first version is read too.
std::optional<BatchRecord> parseJournal(const QByteArray &text, QString *problem);

// A journal larger than this is not read: it is damaged or not a journal.
constexpr qint64 MaxJournalBytes = 256 * 1024 * 1024;

// Whether the converted row's result is still the file this batch wrote.
bool resultStillThere(const JournalRow &row);

// What the data folder holds of an earlier batch.
struct UnfinishedBatch
{
    enum class Kind {
        None,    // nothing to continue
        Found,   // `record`; converted rows whose result did not check out are pending again
        Damaged, // a journal that cannot be read; `problem` says why
        Refused, // a journal whose batch cannot be continued safely; `problem` says why
        Running, // another batch of this user is running and writes the journal
    };
    Kind kind = Kind::None;
    BatchRecord record;
    QString problem;
};

// A batch that copies to the PSP has the converted results that are not on the stick yet as
// its job's pendingCopies. One of an earlier version that names a path relative to the folder it
// was started from is refused: the current folder may hold other files of the same names.
UnfinishedBatch findUnfinishedBatch(const QString &journalPath);
// Removes the journal (a damaged one too), unless a running batch holds it.
void discardUnfinishedBatch(const QString &journalPath);

// Puts the record's rows on the (empty) list: finished rows with their statuses and without
// check marks, so that a batch over the list converts exactly the rest. False when a row's file
// type is no longer accepted.
bool loadUnfinishedRows(const BatchRecord &record, FileListModel &rows);

// Keeps the journal of the running conversion batch at `journalPath`: written whole when the
// batch starts, a line appended after every row, rewritten whole now and then so that it does
// not grow without end, removed when the batch ends inside the program. Only a batch that is
// killed, crashes or loses power leaves it behind. While one batch journals, another one
// (a second program) runs without a journal. A journal that cannot be written is said once
// per batch to `messages`; the batch goes on.
class BatchJournal : public BatchObserver
{
public:
    // `ffmpeg` is read when a batch starts: the encoder it runs.
    BatchJournal(QString journalPath, const QString &ffmpeg, MessageSink &messages);
    ~BatchJournal() override;
    BatchJournal(const BatchJournal &) = delete;
    BatchJournal &operator=(const BatchJournal &) = delete;

    // The next batch continues `record`: its rows, also the finished ones, stay in the journal,
    // whose rows match the list's one to one (see loadUnfinishedRows).
    void continueWith(const BatchRecord &record);

    void batchStarted(const BatchJob &job, const FileListModel &rows) override;
    void resultNaming(int index, const QString &workPath, const QString &output) override;
    void thumbnailMade(int index, const QString &thumbnail) override;
    void rowFinished(int index, const RowOutcome &outcome, const QString &output) override;
    void resultCopied(int index, const QString &copy) override;
    void rowJoined(int index, const QString &input) override;
    void rowLeft(int index, bool removed) override;
    void batchEnded() override;

private:
    bool lock();
    void unlock();
    void closeJournal();
    // Writes the whole record anew, in one step; the lines not yet written are in it.
    void rewrite();
    // Appends the lines not yet written.
    void appendPending();
    // Records the row's line: appended, or the journal rewritten once the appended part is large.
    void writeRow(int index);
    void failed(const QString &error);
    // The record's row of the batch's row `index`; -1 when there is none (removed from the list).
    int recordRow(int index) const;

    QString m_path;
    const QString &m_ffmpeg;
    MessageSink &m_messages;
    std::optional<BatchRecord> m_continued;
    BatchRecord m_record;
    int m_lockFd = -1;
    // The journal opened for appending, and how long it is.
    int m_fd = -1;
    qint64 m_size = 0;
    // Row lines not in the file yet, and the size of the appended part at which the journal is
    // rewritten instead.
    // The record's row of each of the batch's rows, -1 for the rows removed from the list.
    QList<int> m_recordRows;
    // Thumbnails of rows that have not ended yet, by index.
    QHash<int, QString> m_thumbnails;
    QByteArray m_pending;
    qint64 m_appended = 0;
    qint64 m_rewriteAt = 0;
    bool m_warned = false;
};
