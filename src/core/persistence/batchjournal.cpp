/*
 * Keeps a record of a running batch on disk so that a later run can continue it. batchStarted
 * takes a lock and writes the rows, rowFinished rewrites the whole record with each result, and
 * batchEnded removes it; a journal found while nobody holds the lock therefore belongs to an
 * unfinished batch. findUnfinishedBatch reads it back, loadUnfinishedRows puts its rows into the
 * list, and continueWith hands the record to the next batchStarted. journalText and parseJournal
 * must agree on entry names and forms.
 */
#include "persistence/batchjournal.h"

#include "model/filelistmodel.h"
#include "persistence/atomicfile.h"
#include "persistence/inifile.h"
#include "persistence/profiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int JournalVersion = 1;

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchJournal", text);
}

// One table serves both directions, so writing and reading cannot disagree. The names are part of
// the file format: after renaming one, journals holding the former name are refused.
const QList<std::pair<JournalRow::State, QString>> &stateNames()
{
    static const QList<std::pair<JournalRow::State, QString>> names = {
        {JournalRow::State::Pending, QStringLiteral("pending")},
        {JournalRow::State::Converted, QStringLiteral("converted")},
        {JournalRow::State::Skipped, QStringLiteral("skipped")},
        {JournalRow::State::Failed, QStringLiteral("failed")},
    };
    return names;
}

// Wide numbers travel as text: JSON numbers are doubles.
QString wide(quint64 value)
{
    return QString::number(value);
}

// Only a decimal string is accepted: a missing entry or a plain JSON number reads as an empty
// string, which does not convert and gives nullopt.
std::optional<quint64> wide(const QJsonValue &value)
{
    bool ok = false;
    const quint64 number = value.toString().toULongLong(&ok);
    return ok ? std::optional<quint64>(number) : std::nullopt;
}

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

// The lock sits on a file of its own because each write replaces the journal by rename, and a lock
// on the journal would stay with the replaced file. O_CLOEXEC keeps programs started meanwhile
// from inheriting the descriptor, which would hold the lock after this process closed it.
int openLockFile(const QString &journalPath)
{
    return ::open(nativePath(journalPath + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

// Fills the identity of the file at `row.output`; false when there is no regular file.
bool stampResult(JournalRow &row)
{
    struct stat info;
    if (::stat(nativePath(row.output).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    row.size = info.st_size;
    // Seconds and nanoseconds make one number: 1700000000 s and 5 ns give 1700000000000000005. The
    // cast comes first so that the product is computed in 64 bits.
    row.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    row.device = info.st_dev;
    row.inode = info.st_ino;
    return true;
}

// The row as it was before the batch visited it.
JournalRow unvisited(const JournalRow &row)
{
    JournalRow fresh;
    fresh.input = row.input;
    fresh.checked = row.checked;
    return fresh;
}

// An aborted row counts as pending, so a continued batch can take it up again.
JournalRow::State stateOf(RowResult result)
{
    switch (result) {
    case RowResult::Converted:
        return JournalRow::State::Converted;
    case RowResult::Skipped:
        return JournalRow::State::Skipped;
    case RowResult::Failed:
        return JournalRow::State::Failed;
    case RowResult::Aborted:
        break;
    }
    return JournalRow::State::Pending;
}

} // namespace

int BatchRecord::checkedCount() const
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const JournalRow &row) { return row.checked; }));
}

// Skipped and failed rows count as finished too: of three checked rows that are converted, failed
// and pending, two count.
int BatchRecord::finishedCount() const
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const JournalRow &row) {
        return row.checked && row.state != JournalRow::State::Pending;
    }));
}

QByteArray journalText(const BatchRecord &record)
{
    IniFile profile;
    SaveProfile(record.job.settings, profile);
    QJsonObject options{
        {QStringLiteral("outputExists"), storedChoice(record.job.options.OutputExists)},
        {QStringLiteral("afterConversion"), storedChoice(record.job.options.AfterConversion)},
        {QStringLiteral("outIn"), record.job.options.OutIn},
        {QStringLiteral("outDir"), record.job.options.OutDir},
    };
    QJsonArray rows;
    for (const JournalRow &row : record.rows) {
        QJsonObject item{
            {QStringLiteral("input"), row.input},
            {QStringLiteral("checked"), row.checked},
        };
        for (const auto &[state, name] : stateNames()) {
            if (state == row.state)
                item.insert(QStringLiteral("state"), name);
        }
        if (row.state != JournalRow::State::Pending)
            item.insert(QStringLiteral("status"), row.status);
        if (row.state == JournalRow::State::Converted) {
            item.insert(QStringLiteral("output"), row.output);
            item.insert(QStringLiteral("size"), wide(quint64(row.size)));
            // A time before the epoch wraps to an unsigned number here and back in parseJournal:
            // -1 is stored as 18446744073709551615 and read as -1.
            item.insert(QStringLiteral("modifiedNs"), wide(quint64(row.modifiedNs)));
            item.insert(QStringLiteral("device"), wide(row.device));
            item.insert(QStringLiteral("inode"), wide(row.inode));
        }
        rows.append(item);
    }
    const QJsonObject root{
        {QStringLiteral("version"), JournalVersion},
        {QStringLiteral("profile"), profile.toText()},
        {QStringLiteral("additionalParams"), QJsonArray::fromStringList(record.job.settings.AdditionalParams)},
        {QStringLiteral("options"), options},
        {QStringLiteral("resolutions"), QJsonArray::fromStringList(record.job.resolutionList)},
        {QStringLiteral("decimalSeparator"), QString(record.job.decimalSeparator)},
        {QStringLiteral("ffmpeg"), record.ffmpeg},
        {QStringLiteral("rows"), rows},
    };
    return QJsonDocument(root).toJson();
}

std::optional<BatchRecord> parseJournal(const QByteArray &text, QString *problem)
{
    const auto refuse = [problem](const QString &why) {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (document.isNull())
        return refuse(error.errorString());
    const QJsonObject root = document.object();
    if (root.value(QStringLiteral("version")).toInt() != JournalVersion)
        return refuse(tr("unknown version"));
    const QJsonValue profile = root.value(QStringLiteral("profile"));
    const QJsonValue options = root.value(QStringLiteral("options"));
    const QJsonArray rows = root.value(QStringLiteral("rows")).toArray();
    const QString separator = root.value(QStringLiteral("decimalSeparator")).toString();
    // Missing entries read as undefined, empty or zero values, so an incomplete journal stops
    // here, as does one without rows. The separator must be exactly one character because it is
    // kept as a single one below.
    if (!profile.isString() || !options.isObject() || rows.isEmpty() || separator.size() != 1)
        return refuse(tr("incomplete"));

    BatchRecord record;
    // The resolutions come first because LoadProfile is given their number. The additional
    // parameters have an array of their own, so whatever the profile put there is cleared before
    // they are read.
    for (const QJsonValue &resolution : root.value(QStringLiteral("resolutions")).toArray())
        record.job.resolutionList << resolution.toString();
    LoadProfile(IniFile::fromText(profile.toString()), record.job.settings, int(record.job.resolutionList.size()));
    record.job.settings.AdditionalParams.clear();
    for (const QJsonValue &line : root.value(QStringLiteral("additionalParams")).toArray())
        record.job.settings.AdditionalParams << line.toString();
    const QJsonObject out = options.toObject();
    record.job.options.OutputExists = outputExistsRule(out.value(QStringLiteral("outputExists")).toInt());
    record.job.options.AfterConversion = afterConversionAction(out.value(QStringLiteral("afterConversion")).toInt());
    record.job.options.OutIn = out.value(QStringLiteral("outIn")).toBool(true);
    record.job.options.OutDir = out.value(QStringLiteral("outDir")).toString();
    record.job.decimalSeparator = separator.at(0);
    record.ffmpeg = root.value(QStringLiteral("ffmpeg")).toString();

    for (const QJsonValue &value : rows) {
        const QJsonObject item = value.toObject();
        JournalRow row;
        row.input = item.value(QStringLiteral("input")).toString();
        row.checked = item.value(QStringLiteral("checked")).toBool();
        const QString state = item.value(QStringLiteral("state")).toString();
        const auto named = std::find_if(stateNames().cbegin(), stateNames().cend(),
                                        [&state](const auto &entry) { return entry.second == state; });
        // An entry that is no object gives empty values and is refused here as well. One bad row
        // refuses the whole journal, because rows are matched with the list by position.
        if (row.input.isEmpty() || named == stateNames().cend())
            return refuse(tr("a row is incomplete"));
        row.state = named->first;
        row.status = item.value(QStringLiteral("status")).toString();
        if (row.state == JournalRow::State::Converted) {
            row.output = item.value(QStringLiteral("output")).toString();
            const auto size = wide(item.value(QStringLiteral("size")));
            const auto modified = wide(item.value(QStringLiteral("modifiedNs")));
            const auto device = wide(item.value(QStringLiteral("device")));
            const auto inode = wide(item.value(QStringLiteral("inode")));
            if (row.output.isEmpty() || !size || !modified || !device || !inode)
                return refuse(tr("a converted row is incomplete"));
            row.size = qint64(*size);
            row.modifiedNs = qint64(*modified);
            row.device = *device;
            row.inode = *inode;
        }
        record.rows.append(row);
    }
    return record;
}

bool resultStillThere(const JournalRow &row)
{
    // The copy keeps the output path and takes fresh numbers from the disk, leaving the recorded
    // ones for the comparison. Device and inode tell apart two files of equal size and time.
    JournalRow now = row;
    return stampResult(now) && now.size == row.size && now.modifiedNs == row.modifiedNs && now.device == row.device
        && now.inode == row.inode;
}

UnfinishedBatch findUnfinishedBatch(const QString &journalPath)
{
    UnfinishedBatch found;
    const int lockFd = openLockFile(journalPath);
    // A batch holds its lock from start to end, so failing to get it at once means that one is
    // running; LOCK_NB avoids waiting for it. A lock file that cannot be opened counts as not
    // running. A lock taken here ends with the close.
    const bool running = lockFd >= 0 && ::flock(lockFd, LOCK_EX | LOCK_NB) != 0;
    if (lockFd >= 0)
        ::close(lockFd);
    if (running) {
        found.kind = UnfinishedBatch::Kind::Running;
        return found;
    }
    QFile file(journalPath);
    if (!file.exists())
        return found;
    if (!file.open(QIODevice::ReadOnly)) {
        found.kind = UnfinishedBatch::Kind::Damaged;
        found.problem = file.errorString();
        return found;
    }
    std::optional<BatchRecord> record = parseJournal(file.readAll(), &found.problem);
    if (!record) {
        found.kind = UnfinishedBatch::Kind::Damaged;
        return found;
    }
    // A name alone proves nothing: the result must still be the file this batch made.
    for (JournalRow &row : record->rows) {
        // A converted row whose file is gone or changed becomes pending again. The state is tested
        // a second time so that only confirmed results get into earlierResults.
        if (row.state == JournalRow::State::Converted && !resultStillThere(row))
            row = unvisited(row);
        if (row.state == JournalRow::State::Converted)
            record->job.earlierResults.append(row.output);
    }
    found.kind = UnfinishedBatch::Kind::Found;
    found.record = *record;
    return found;
}

void discardUnfinishedBatch(const QString &journalPath)
{
    const int lockFd = openLockFile(journalPath);
    if (lockFd < 0)
        return;
    // The journal is removed only under the lock, so that of a running batch stays. The lock file
    // itself is left in place.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0)
        QFile::remove(journalPath);
    ::close(lockFd);
}

// Relies on AddToList to append, since the row just added is taken to be the last one. At the
// first input that is refused it returns false, and the rows added before remain in the list.
bool loadUnfinishedRows(const BatchRecord &record, FileListModel &rows)
{
    for (const JournalRow &row : record.rows) {
        if (!rows.AddToList(row.input))
            return false;
        const int index = rows.count() - 1;
        const bool finished = row.state != JournalRow::State::Pending;
        // Finished rows are unchecked to keep them out of the next batch, while the journal's
        // record still has them as checked.
        rows.setChecked(index, row.checked && !finished);
        if (row.checked && finished)
            rows.setStatus(index, row.status);
    }
    return true;
}

BatchJournal::BatchJournal(QString journalPath, const QString &ffmpeg)
    : m_path(std::move(journalPath))
    , m_ffmpeg(ffmpeg)
{
}

BatchJournal::~BatchJournal()
{
    unlock();
}

void BatchJournal::continueWith(const BatchRecord &record)
{
    m_continued = record;
}

void BatchJournal::batchStarted(const BatchJob &job, const FileListModel &rows)
{
    std::optional<BatchRecord> continued;
    // Taken out before anything can fail, so the record serves one start at most and a later batch
    // does not pick it up.
    continued.swap(m_continued);
    if (!lock())
        return;
    // The stored record is preferred to the list because it still has the finished rows as checked
    // and with their results, where loadUnfinishedRows unchecked them. Rows are matched by
    // position, so a different count leads to a fresh record.
    if (continued && continued->rows.size() == rows.count()) {
        m_record = *continued;
    } else {
        m_record = BatchRecord{job, m_ffmpeg, {}};
        for (int index = 0; index < rows.count(); ++index) {
            JournalRow row;
            row.input = rows.fullPath(index);
            row.checked = rows.isChecked(index);
            m_record.rows.append(row);
        }
    }
    write();
}

void BatchJournal::rowFinished(int index, RowResult result, const QString &output, const QString &status)
{
    // A negative descriptor means that batchStarted got no lock or the batch has ended; the
    // journal must not be written then.
    if (m_lockFd < 0 || index < 0 || index >= m_record.rows.size())
        return;
    JournalRow &row = m_record.rows[index];
    // Clearing first drops the output and identity of an earlier result, which a failed or skipped
    // row would otherwise keep.
    row = unvisited(row);
    row.state = stateOf(result);
    row.status = status;
    if (row.state == JournalRow::State::Converted) {
        row.output = output;
        // A result that cannot be identified is converted again by a later run.
        if (!stampResult(row))
            row = unvisited(row);
    }
    write();
}

void BatchJournal::batchEnded()
{
    if (m_lockFd < 0)
        return;
    // Removed before unlocking: once the lock is free, another process could start its own journal
    // at this path, and that one would be deleted.
    QFile::remove(m_path);
    unlock();
}

bool BatchJournal::lock()
{
    // A descriptor still held is closed first. Otherwise a second start would leak it and also
    // fail on it, since flock treats two separate opens as rivals even within one process.
    unlock();
    if (m_path.isEmpty())
        return false;
    m_lockFd = openLockFile(m_path);
    if (m_lockFd >= 0 && ::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0)
        return true;
    unlock();
    return false;
}

void BatchJournal::unlock()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

void BatchJournal::write()
{
    // A journal that cannot be written costs only the chance to continue; the batch goes on.
    writeFileAtomically(m_path, journalText(m_record));
}
