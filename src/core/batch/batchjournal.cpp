// The journal of a running batch: an append-only file of JSON lines with a header that is
// rewritten now and then, read back after a crash to continue the batch. Writing and reading
// are kept in one file on purpose: the format exists only here, and each line kind is read next
// to where it is written.

#include "batch/batchjournal.h"

#include "app/messagesink.h"
#include "model/filelistmodel.h"
#include "persistence/atomicfile.h"
#include "persistence/inifile.h"
#include "persistence/profiles.h"
#include "util/filesystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Version 1 was a single document, rewritten after every row.
constexpr int DocumentVersion = 1;
constexpr int JournalVersion = 2;

// The appended lines are folded into a new header once they are half as large as the header,
// and never for less than this: the journal stays within twice its header, and a row's share of
// the rewrites does not grow with the list.
constexpr qint64 MinAppendedBytes = 64 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("BatchJournal", text);
}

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

const QList<std::pair<RowOutcome::Kind, QString>> &outcomeNames()
{
    static const QList<std::pair<RowOutcome::Kind, QString>> names = {
        {RowOutcome::Kind::Done, QStringLiteral("done")},
        {RowOutcome::Kind::Renamed, QStringLiteral("renamed")},
        {RowOutcome::Kind::Overwritten, QStringLiteral("overwritten")},
        {RowOutcome::Kind::Skipped, QStringLiteral("skipped")},
        {RowOutcome::Kind::Failed, QStringLiteral("failed")},
        {RowOutcome::Kind::Aborted, QStringLiteral("aborted")},
    };
    return names;
}

// The outcome a journal without one (of an earlier release) stands for: its row's state.
RowOutcome::Kind outcomeOfState(JournalRow::State state)
{
    switch (state) {
    case JournalRow::State::Converted:
        return RowOutcome::Kind::Done;
    case JournalRow::State::Skipped:
        return RowOutcome::Kind::Skipped;
    case JournalRow::State::Pending:
    case JournalRow::State::Failed:
        break;
    }
    return RowOutcome::Kind::Failed;
}

// Wide numbers travel as text: JSON numbers are doubles.
QString wide(quint64 value)
{
    return QString::number(value);
}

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

// `path` against the current folder, which is the batch's; empty stays empty.
QString absolute(const QString &path)
{
    return path.isEmpty() ? path : QDir::current().absoluteFilePath(path);
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Why `path` could not be opened, as the user reads it.
QString openProblem(const QString &path, int code)
{
    if (code == ELOOP)
        return tr("%1 is a symbolic link").arg(path);
    return path + QStringLiteral(": ") + systemError(code);
}

// Opens the lock file beside the journal, creating it, never through a link (a dangling one
// would create its target) and never waiting on a pipe. -1, with the reason in `problem`, when
// there is no regular file to lock.
int openLockFile(const QString &journalPath, QString *problem = nullptr)
{
    const QString path = journalPath + QStringLiteral(".lock");
    const int fd = ::open(nativePath(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (problem)
            *problem = openProblem(path, errno);
        return -1;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        if (problem)
            *problem = tr("%1 is not a regular file").arg(path);
        return -1;
    }
    return fd;
}

// What is at the journal's name.
struct JournalFile
{
    enum class Kind { Missing, Read, Refused };
    Kind kind = Kind::Missing;
    QByteArray text;
    QString problem;
};

// Only a regular file of a sane size is read: a link is not followed, a pipe or a device not
// waited on.
JournalFile readJournalFile(const QString &path)
{
    JournalFile file;
    const auto refuse = [&file](const QString &problem) {
        file.kind = JournalFile::Kind::Refused;
        file.problem = problem;
        return file;
    };
    const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT || code == ENOTDIR)
            return file;
        return refuse(openProblem(path, code));
    }
    const auto closeAndRefuse = [fd, &refuse](const QString &problem) {
        ::close(fd);
        return refuse(problem);
    };
    struct stat info;
    if (::fstat(fd, &info) != 0)
        return closeAndRefuse(openProblem(path, errno));
    if (!S_ISREG(info.st_mode))
        return closeAndRefuse(tr("%1 is not a regular file").arg(path));
    const QString tooLarge = tr("%1 is larger than %2 MB").arg(path).arg(MaxJournalBytes / (1024 * 1024));
    if (info.st_size > MaxJournalBytes)
        return closeAndRefuse(tooLarge);
    // It may grow while it is read.
    QByteArray text(qsizetype(info.st_size) + 1, Qt::Uninitialized);
    qsizetype done = 0;
    for (;;) {
        if (done == text.size()) {
            if (text.size() > MaxJournalBytes)
                return closeAndRefuse(tooLarge);
            text.resize(qMin<qsizetype>(text.size() * 2, MaxJournalBytes + 1));
        }
        const ssize_t n = ::read(fd, text.data() + done, size_t(text.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return closeAndRefuse(openProblem(path, errno));
        if (n == 0)
            break;
        done += n;
    }
    ::close(fd);
    text.truncate(done);
    file.kind = JournalFile::Kind::Read;
    file.text = text;
    return file;
}

// Fills the identity of the file at `row.output`; false when there is no regular file.
bool stampResult(JournalRow &row)
{
    struct stat info;
    if (::stat(nativePath(row.output).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    row.size = info.st_size;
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

int BatchRecord::finishedCount() const
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [](const JournalRow &row) {
        return row.checked && row.state != JournalRow::State::Pending;
    }));
}

bool BatchRecord::nothingLeft() const
{
    return finishedCount() == checkedCount() && job.pendingCopies.isEmpty();
}

namespace {

// The outcome of a visited row: what a row line says, and what a header row says besides its
// file and check mark.
void addOutcome(QJsonObject &item, const JournalRow &row)
{
    for (const auto &[state, name] : stateNames()) {
        if (state == row.state)
            item.insert(QStringLiteral("state"), name);
    }
    if (row.state != JournalRow::State::Pending) {
        for (const auto &[kind, name] : outcomeNames()) {
            if (kind == row.outcome.kind)
                item.insert(QStringLiteral("outcome"), name);
        }
        if (row.outcome.exitCode)
            item.insert(QStringLiteral("exitCode"), qint64(*row.outcome.exitCode));
        if (!row.outcome.refusal.isEmpty())
            item.insert(QStringLiteral("refusal"), row.outcome.refusal);
    }
    if (!row.output.isEmpty()) {
        item.insert(QStringLiteral("output"), row.output);
        item.insert(QStringLiteral("size"), wide(quint64(row.size)));
        item.insert(QStringLiteral("modifiedNs"), wide(quint64(row.modifiedNs)));
        item.insert(QStringLiteral("device"), wide(row.device));
        item.insert(QStringLiteral("inode"), wide(row.inode));
    }
    if (!row.thumbnail.isEmpty())
        item.insert(QStringLiteral("thumbnail"), row.thumbnail);
    if (!row.pspCopy.isEmpty())
        item.insert(QStringLiteral("pspCopy"), row.pspCopy);
}

// Fills the outcome of `row` from `item`; the reason when it is incomplete.
std::optional<QString> readOutcome(const QJsonObject &item, JournalRow &row)
{
    const QString state = item.value(QStringLiteral("state")).toString();
    const auto named = std::find_if(stateNames().cbegin(), stateNames().cend(),
                                    [&state](const auto &entry) { return entry.second == state; });
    if (named == stateNames().cend())
        return tr("a row is incomplete");
    row.state = named->first;
    if (row.state != JournalRow::State::Pending) {
        const QString outcome = item.value(QStringLiteral("outcome")).toString();
        const auto kind = std::find_if(outcomeNames().cbegin(), outcomeNames().cend(),
                                       [&outcome](const auto &entry) { return entry.second == outcome; });
        row.outcome = kind != outcomeNames().cend() ? kind->first : outcomeOfState(row.state);
        if (item.contains(QStringLiteral("exitCode")))
            row.outcome.exitCode = quint32(item.value(QStringLiteral("exitCode")).toInteger());
        row.outcome.refusal = item.value(QStringLiteral("refusal")).toString();
    }
    row.thumbnail = item.value(QStringLiteral("thumbnail")).toString();
    row.pspCopy = item.value(QStringLiteral("pspCopy")).toString();
    if (row.state == JournalRow::State::Converted || item.contains(QStringLiteral("output"))) {
        row.output = item.value(QStringLiteral("output")).toString();
        const auto size = wide(item.value(QStringLiteral("size")));
        const auto modified = wide(item.value(QStringLiteral("modifiedNs")));
        const auto device = wide(item.value(QStringLiteral("device")));
        const auto inode = wide(item.value(QStringLiteral("inode")));
        if (row.output.isEmpty() || !size || !modified || !device || !inode)
            return tr("a converted row is incomplete");
        row.size = qint64(*size);
        row.modifiedNs = qint64(*modified);
        row.device = *device;
        row.inode = *inode;
    }
    return std::nullopt;
}

// One JSON value a line, so that a line end always ends a whole value.
QByteArray line(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject headerObject(const BatchRecord &record)
{
    IniFile profile;
    SaveProfile(record.job.settings, profile);
    QJsonObject options{
        {QStringLiteral("outputExists"), storedChoice(record.job.options.OutputExists)},
        {QStringLiteral("afterConversion"), storedChoice(record.job.options.AfterConversion)},
        {QStringLiteral("ejectPsp"), record.job.options.EjectPsp},
        {QStringLiteral("outIn"), record.job.options.OutIn},
        {QStringLiteral("outDir"), record.job.options.OutDir},
    };
    QJsonArray rows;
    for (const JournalRow &row : record.rows) {
        QJsonObject item{
            {QStringLiteral("input"), row.input},
            {QStringLiteral("checked"), row.checked},
        };
        addOutcome(item, row);
        rows.append(item);
    }
    return QJsonObject{
        {QStringLiteral("version"), JournalVersion},
        {QStringLiteral("profile"), profile.toText()},
        {QStringLiteral("additionalParams"), QJsonArray::fromStringList(record.job.settings.AdditionalParams)},
        {QStringLiteral("options"), options},
        {QStringLiteral("resolutions"), QJsonArray::fromStringList(record.job.resolutionList)},
        {QStringLiteral("decimalSeparator"), QString(record.job.decimalSeparator)},
        {QStringLiteral("ffmpeg"), record.ffmpeg},
        {QStringLiteral("pspMountPoint"), record.job.pspMountPoint},
        {QStringLiteral("rows"), rows},
    };
}

// The record a header (or a whole first-version document) describes; the reason when it is
// incomplete.
std::optional<BatchRecord> readHeader(const QJsonObject &root, QString &problem)
{
    const QJsonValue profile = root.value(QStringLiteral("profile"));
    const QJsonValue options = root.value(QStringLiteral("options"));
    const QJsonArray rows = root.value(QStringLiteral("rows")).toArray();
    const QString separator = root.value(QStringLiteral("decimalSeparator")).toString();
    if (!profile.isString() || !options.isObject() || rows.isEmpty() || separator.size() != 1) {
        problem = tr("incomplete");
        return std::nullopt;
    }

    BatchRecord record;
    for (const QJsonValue &resolution : root.value(QStringLiteral("resolutions")).toArray())
        record.job.resolutionList << resolution.toString();
    LoadProfile(IniFile::fromText(profile.toString()), record.job.settings, int(record.job.resolutionList.size()));
    record.job.settings.AdditionalParams.clear();
    for (const QJsonValue &line : root.value(QStringLiteral("additionalParams")).toArray())
        record.job.settings.AdditionalParams << line.toString();
    const QJsonObject out = options.toObject();
    record.job.options.OutputExists = outputExistsRule(out.value(QStringLiteral("outputExists")).toInt());
    record.job.options.AfterConversion = afterConversionAction(out.value(QStringLiteral("afterConversion")).toInt());
    record.job.options.EjectPsp = out.value(QStringLiteral("ejectPsp")).toBool(false);
    record.job.options.OutIn = out.value(QStringLiteral("outIn")).toBool(true);
    record.job.options.OutDir = out.value(QStringLiteral("outDir")).toString();
    record.job.decimalSeparator = separator.at(0);
    record.ffmpeg = root.value(QStringLiteral("ffmpeg")).toString();
    record.job.pspMountPoint = root.value(QStringLiteral("pspMountPoint")).toString();

    record.rows.reserve(rows.size());
    for (const QJsonValue &value : rows) {
        const QJsonObject item = value.toObject();
        JournalRow row;
        row.input = item.value(QStringLiteral("input")).toString();
        row.checked = item.value(QStringLiteral("checked")).toBool();
        if (row.input.isEmpty()) {
            problem = tr("a row is incomplete");
            return std::nullopt;
        }
        if (const std::optional<QString> incomplete = readOutcome(item, row)) {
            problem = *incomplete;
            return std::nullopt;
        }
        record.rows.append(row);
    }
    return record;
}

// The line that makes `record.rows[index]` what it is now.
QByteArray rowLine(const BatchRecord &record, int index)
{
    QJsonObject item{{QStringLiteral("row"), index}};
    addOutcome(item, record.rows.at(index));
    return line(item);
}

} // namespace

QByteArray journalText(const BatchRecord &record)
{
    return line(headerObject(record));
}

bool sameBatch(const BatchRecord &a, const BatchRecord &b)
{
    const auto asStarted = [](BatchRecord record) {
        for (JournalRow &row : record.rows)
            row = unvisited(row);
        // A continued batch may have gone to the stick where it is mounted now.
        record.job.pspMountPoint.clear();
        return journalText(record);
    };
    return asStarted(a) == asStarted(b);
}

std::optional<BatchRecord> parseJournal(const QByteArray &text, QString *problem)
{
    const auto refuse = [problem](const QString &reason) {
        if (problem)
            *problem = reason;
        return std::nullopt;
    };
    QString why;
    const qsizetype headerEnd = text.indexOf('\n');
    const QJsonObject header = QJsonDocument::fromJson(headerEnd < 0 ? text : text.left(headerEnd)).object();
    if (header.value(QStringLiteral("version")).toInt() != JournalVersion) {
        // The single document of the first version, which spans many lines.
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(text, &error);
        if (document.isNull())
            return refuse(error.errorString());
        if (document.object().value(QStringLiteral("version")).toInt() != DocumentVersion)
            return refuse(tr("unknown version"));
        std::optional<BatchRecord> record = readHeader(document.object(), why);
        if (!record)
            return refuse(why);
        return record;
    }

    std::optional<BatchRecord> record = readHeader(header, why);
    if (!record)
        return refuse(why);
    // A last line without its end was being written when the program died: it never happened.
    for (qsizetype start = headerEnd + 1, end; (end = text.indexOf('\n', start)) >= 0; start = end + 1) {
        const QJsonObject item = QJsonDocument::fromJson(text.sliced(start, end - start)).object();
        const int index = item.value(QStringLiteral("row")).toInt(-1);
        if (index < 0 || index >= record->rows.size())
            return refuse(tr("a row line is damaged"));
        JournalRow &row = record->rows[index];
        row = unvisited(row);
        if (const std::optional<QString> incomplete = readOutcome(item, row))
            return refuse(*incomplete);
    }
    return record;
}

namespace {

// The first path in `record` that is relative (only an earlier version wrote such); empty when
// there is none.
QString relativePathIn(const BatchRecord &record)
{
    const auto relative = [](const QString &path) { return !path.isEmpty() && QDir::isRelativePath(path); };
    if (relative(record.job.pspMountPoint))
        return record.job.pspMountPoint;
    if (!record.job.options.OutIn && relative(record.job.options.OutDir))
        return record.job.options.OutDir;
    for (const JournalRow &row : record.rows) {
        for (const QString *path : {&row.input, &row.output, &row.thumbnail, &row.pspCopy}) {
            if (relative(*path))
                return *path;
        }
    }
    return {};
}

} // namespace

bool resultStillThere(const JournalRow &row)
{
    JournalRow now = row;
    return stampResult(now) && now.size == row.size && now.modifiedNs == row.modifiedNs && now.device == row.device
        && now.inode == row.inode;
}

UnfinishedBatch findUnfinishedBatch(const QString &journalPath)
{
    UnfinishedBatch found;
    const int lockFd = openLockFile(journalPath);
    const bool running = lockFd >= 0 && ::flock(lockFd, LOCK_EX | LOCK_NB) != 0;
    if (lockFd >= 0)
        ::close(lockFd);
    if (running) {
        found.kind = UnfinishedBatch::Kind::Running;
        return found;
    }
    const JournalFile file = readJournalFile(journalPath);
    switch (file.kind) {
    case JournalFile::Kind::Missing:
        return found;
    case JournalFile::Kind::Refused:
        found.kind = UnfinishedBatch::Kind::Damaged;
        found.problem = file.problem;
        return found;
    case JournalFile::Kind::Read:
        break;
    }
    std::optional<BatchRecord> record = parseJournal(file.text, &found.problem);
    if (!record) {
        found.kind = UnfinishedBatch::Kind::Damaged;
        return found;
    }
    if (const QString relative = relativePathIn(*record); !relative.isEmpty()) {
        found.kind = UnfinishedBatch::Kind::Refused;
        found.problem = tr("it names %1 relative to the folder it was started from, which it does not record")
                            .arg(relative);
        return found;
    }
    const bool toPsp = record->job.options.AfterConversion == AfterConversionAction::CopyToPsp;
    // A name alone proves nothing: the result must still be the file this batch made.
    for (qsizetype index = 0; index < record->rows.size(); ++index) {
        JournalRow &row = record->rows[index];
        if (!row.output.isEmpty() && !resultStillThere(row))
            row = unvisited(row);
        if (row.output.isEmpty())
            continue;
        record->job.earlierResults.append(row.output);
        // Stopped after its result took its name: the row keeps that result.
        if (row.state == JournalRow::State::Pending)
            record->job.ownResults.insert(int(index), row.output);
        else if (toPsp && row.state == JournalRow::State::Converted && !IsRegularFile(row.pspCopy))
            record->job.pendingCopies.insert(int(index), PendingCopy{row.output, row.thumbnail});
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
    // The name only: a link goes, not what it points to; a folder stays.
    if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0)
        ::unlink(nativePath(journalPath).constData());
    ::close(lockFd);
}

bool loadUnfinishedRows(const BatchRecord &record, FileListModel &rows)
{
    for (const JournalRow &row : record.rows) {
        if (!rows.AddToList(row.input))
            return false;
        const int index = rows.count() - 1;
        const bool finished = row.state != JournalRow::State::Pending;
        rows.setChecked(index, row.checked && !finished);
        if (row.checked && finished)
            rows.setStatus(index, row.outcome.text());
    }
    return true;
}

BatchJournal::BatchJournal(QString journalPath, const QString &ffmpeg, MessageSink &messages)
    : m_path(std::move(journalPath))
    , m_ffmpeg(ffmpeg)
    , m_messages(messages)
{
}

BatchJournal::~BatchJournal()
{
    closeJournal();
    unlock();
}

void BatchJournal::continueWith(const BatchRecord &record)
{
    m_continued = record;
}

void BatchJournal::batchStarted(const BatchJob &job, const FileListModel &rows)
{
    std::optional<BatchRecord> continued;
    continued.swap(m_continued);
    m_warned = false;
    closeJournal();
    m_pending.clear();
    m_appended = 0;
    if (!lock())
        return;
    m_thumbnails.clear();
    if (continued && continued->rows.size() == rows.count()) {
        m_record = *continued;
    } else {
        m_record = BatchRecord{job, m_ffmpeg, {}};
        m_record.job.options.OutDir = absolute(job.options.OutDir);
        m_record.rows.reserve(rows.count());
        for (int index = 0; index < rows.count(); ++index) {
            JournalRow row;
            row.input = rows.fullPath(index);
            row.checked = rows.isChecked(index);
            m_record.rows.append(row);
        }
    }
    m_recordRows.clear();
    for (int index = 0; index < m_record.rows.size(); ++index)
        m_recordRows.append(index);
    // A continued batch too copies to the stick where it is mounted now.
    m_record.job.pspMountPoint = absolute(job.pspMountPoint);
    rewrite();
}

void BatchJournal::rowFinished(int index, const RowOutcome &outcome, const QString &output)
{
    const int recorded = recordRow(index);
    if (recorded < 0)
        return;
    JournalRow &row = m_record.rows[recorded];
    // Stopped after its result took its name (resultNaming), the row keeps that result as its
    // own: a later run makes only its thumbnail.
    if (outcome.result() == RowResult::Aborted && row.state == JournalRow::State::Pending) {
        writeRow(recorded);
        return;
    }
    row = unvisited(row);
    row.state = stateOf(outcome.result());
    row.outcome = outcome;
    const QString thumbnail = m_thumbnails.take(index);
    if (row.state == JournalRow::State::Converted) {
        row.output = absolute(output);
        row.thumbnail = thumbnail;
        // A result that cannot be identified is converted again by a later run.
        if (!stampResult(row))
            row = unvisited(row);
    }
    writeRow(recorded);
}

void BatchJournal::thumbnailMade(int index, const QString &thumbnail)
{
    if (recordRow(index) >= 0)
        m_thumbnails.insert(index, absolute(thumbnail));
}

void BatchJournal::resultCopied(int index, const QString &copy)
{
    const int recorded = recordRow(index);
    if (recorded < 0)
        return;
    m_record.rows[recorded].pspCopy = absolute(copy);
    writeRow(recorded);
}

void BatchJournal::resultNaming(int index, const QString &workPath, const QString &output)
{
    const int recorded = recordRow(index);
    if (recorded < 0)
        return;
    // The work file keeps its identity when it takes its name, so a later run knows the result.
    JournalRow &row = m_record.rows[recorded];
    row = unvisited(row);
    row.output = workPath;
    if (!stampResult(row))
        return;
    row.output = absolute(output);
    writeRow(recorded);
}

void BatchJournal::rowJoined(int index, const QString &input)
{
    if (m_lockFd < 0 || index < 0)
        return;
    // A row removed from the list never joins again, so a row without a record is a new one
    // (or one that was added unchecked).
    while (m_recordRows.size() <= index)
        m_recordRows.append(-1);
    if (m_recordRows.at(index) < 0) {
        JournalRow row;
        row.input = absolute(input);
        m_recordRows[index] = int(m_record.rows.size());
        m_record.rows.append(row);
    }
    m_record.rows[m_recordRows.at(index)].checked = true;
    // The header line is the one place rows are added.
    rewrite();
}

void BatchJournal::rowLeft(int index, bool removed)
{
    const int recorded = recordRow(index);
    if (recorded < 0)
        return;
    if (removed) {
        // A later run does not list it at all.
        m_record.rows.removeAt(recorded);
        m_recordRows[index] = -1;
        for (int &row : m_recordRows) {
            if (row > recorded)
                --row;
        }
    } else {
        // A later run lists it unchecked, as the batch left it.
        m_record.rows[recorded].checked = false;
    }
    rewrite();
}

int BatchJournal::recordRow(int index) const
{
    return m_lockFd >= 0 && index >= 0 && index < m_recordRows.size() ? m_recordRows.at(index) : -1;
}

void BatchJournal::writeRow(int index)
{
    m_pending += rowLine(m_record, index);
    if (m_appended + m_pending.size() >= m_rewriteAt)
        rewrite();
    else
        appendPending();
}

void BatchJournal::batchEnded()
{
    if (m_lockFd < 0)
        return;
    closeJournal();
    // Only the journal itself, never what a link at its name points to.
    struct stat info;
    const QByteArray path = nativePath(m_path);
    if (::lstat(path.constData(), &info) == 0 && S_ISREG(info.st_mode))
        ::unlink(path.constData());
    unlock();
}

bool BatchJournal::lock()
{
    unlock();
    if (m_path.isEmpty())
        return false;
    QString problem;
    m_lockFd = openLockFile(m_path, &problem);
    if (m_lockFd < 0) {
        failed(problem);
        return false;
    }
    if (::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0)
        return true;
    // Another batch keeps the journal; this one runs without, as intended.
    if (errno != EWOULDBLOCK)
        failed(systemError(errno));
    unlock();
    return false;
}

void BatchJournal::unlock()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

void BatchJournal::closeJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void BatchJournal::rewrite()
{
    const QByteArray header = journalText(m_record);
    QString error;
    if (!writeFileAtomically(m_path, header, &error)) {
        // The journal that is there, if any, still takes the lines; the next try waits until as
        // much again was appended, so that a lasting failure does not cost a rewrite per row.
        m_rewriteAt = 2 * (m_appended + m_pending.size()) + MinAppendedBytes;
        appendPending();
        failed(m_path + QStringLiteral(": ") + error);
        return;
    }
    closeJournal();
    m_pending.clear();
    m_appended = 0;
    m_size = header.size();
    m_rewriteAt = qMax(MinAppendedBytes, qint64(header.size() / 2));
    m_fd = ::open(nativePath(m_path).constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        failed(openProblem(m_path, errno));
        return;
    }
    struct stat info;
    // Something else took the name since it was written.
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size != m_size) {
        closeJournal();
        failed(tr("%1 was replaced while it was written").arg(m_path));
    }
}

void BatchJournal::appendPending()
{
    if (m_fd < 0 || m_pending.isEmpty())
        return;
    QString error;
    if (appendDurably(m_fd, m_pending, &error)) {
        m_size += m_pending.size();
        m_appended += m_pending.size();
        m_pending.clear();
        return;
    }
    // A line cut short would hide the lines after it: the journal goes back to its last whole
    // line, and the lines are tried again with the next row.
    if (::ftruncate(m_fd, m_size) != 0)
        closeJournal();
    failed(m_path + QStringLiteral(": ") + error);
}

void BatchJournal::failed(const QString &problem)
{
    if (m_warned)
        return;
    m_warned = true;
    m_messages.warning(tr("The journal of this batch cannot be written (%1). The batch goes on, but if it is "
                          "interrupted it cannot be continued where it stopped.")
                           .arg(problem));
}
