#include "util/runregistry.h"

#include "app/appparams.h"

#include <QAtomicInteger>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <functional>
#include <optional>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr QByteArrayView RecordHeader("quorvex-made 1");
constexpr QByteArrayView FileKind("file");
constexpr QByteArrayView FolderKind("folder");
// No record of ours comes near this; a larger file in the folder is no record of ours.
constexpr qsizetype RecordBytesMax = 64 * 1024;
constexpr int TokenLength = 16;

constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

QByteArray randomName()
{
    QByteArray name;
    for (int i = 0; i < TokenLength; ++i)
        name += Letters[QRandomGenerator::system()->bounded(int(sizeof Letters) - 1)];
    return name;
}

bool isToken(QByteArrayView text)
{
    if (text.size() != TokenLength)
        return false;
    for (const char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The whole file, when it is a regular one of at most RecordBytesMax bytes.
std::optional<QByteArray> readSmall(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> bytes;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        bytes.emplace();
        char block[4096];
        for (;;) {
            const ssize_t n = ::read(fd, block, sizeof block);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || bytes->size() + n > RecordBytesMax)
                bytes.reset();
            if (n <= 0 || !bytes)
                break;
            bytes->append(block, n);
        }
    }
    ::close(fd);
    return bytes;
}

// What a reservation's link says: the token of the program and its batch; empty when it is no
// link of ours.
QByteArray linkTarget(const QByteArray &link)
{
    char target[64];
    const ssize_t length = ::readlink(link.constData(), target, sizeof target);
    return length > 0 && length < qsizetype(sizeof target) ? QByteArray(target, length) : QByteArray();
}

QByteArray tokenOf(const QByteArray &target)
{
    return target.left(target.indexOf(':'));
}

// Calls `visit` with each name in `folder` that does not start with ".".
void forEachEntry(const QByteArray &folder, const std::function<void(const QByteArray &)> &visit)
{
    DIR *entries = ::opendir(folder.constData());
    if (!entries)
        return;
    while (const dirent *entry = ::readdir(entries)) {
        if (entry->d_name[0] != '.')
            visit(QByteArray(entry->d_name));
    }
    ::closedir(entries);
}

void lockFile(int fd, int operation)
{
    while (::flock(fd, operation) != 0 && errno == EINTR) {
    }
}

// This program's place among the runs of the data folder it uses.
struct Owner
{
    // The folder of the records, ending in "/".
    QByteArray root;
    QByteArray token;
    pid_t pid = 0;
    // The lock of the whole folder, held while records are read or written.
    int lockFd = -1;
    // This program's token's file, locked for as long as the program runs.
    int ownerFd = -1;
    // Tokens of programs found dead: none of them runs again.
    QSet<QByteArray> dead;

    ~Owner()
    {
        // Ended in order: its token's file goes; any record left behind names a dead run.
        if (ownerFd >= 0 && pid == ::getpid())
            ::unlink((root + "owners/" + token).constData());
    }

    bool open(const QByteArray &folder);
    void close();
    bool alive(const QByteArray &token);
    void sweep();
};

bool Owner::open(const QByteArray &folder)
{
    for (const char *part : {"", "owners", "work", "names"}) {
        if (::mkdir((folder + part).constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    lockFd = ::open((folder + "lock").constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0)
        return false;
    // Made while the folder is locked: nobody sees the token's file before it is held.
    lockFile(lockFd, LOCK_EX);
    for (int attempt = 0; attempt < 10 && ownerFd < 0; ++attempt) {
        token = randomName();
        ownerFd = ::open((folder + "owners/" + token).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         0600);
    }
    if (ownerFd >= 0 && ::flock(ownerFd, LOCK_EX | LOCK_NB) != 0) {
        ::unlink((folder + "owners/" + token).constData());
        ::close(ownerFd);
        ownerFd = -1;
    }
    root = folder;
    pid = ::getpid();
    if (ownerFd >= 0)
        sweep();
    lockFile(lockFd, LOCK_UN);
    return ownerFd >= 0;
}

void Owner::close()
{
    // A copy of the program made by fork() shares the descriptors; closing them here leaves the
    // original's locks as they are.
    if (ownerFd >= 0 && pid == ::getpid())
        ::unlink((root + "owners/" + token).constData());
    for (int *fd : {&lockFd, &ownerFd}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    root.clear();
    token.clear();
    dead.clear();
    pid = 0;
}

bool Owner::alive(const QByteArray &other)
{
    if (other == token)
        return true;
    if (!isToken(other) || dead.contains(other))
        return false;
    const QByteArray file = root + "owners/" + other;
    const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        // Not there: the program ended or its token's file was found dead. Unreadable: kept.
        if (errno != ENOENT)
            return true;
        dead.insert(other);
        return false;
    }
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    if (!held) {
        ::unlink(file.constData());
        dead.insert(other);
    }
    ::close(fd);
    return held;
}

// Takes away the tokens and the name reservations of programs that died.
void Owner::sweep()
{
    forEachEntry(root + "owners/", [this](const QByteArray &name) { alive(name); });
    forEachEntry(root + "names/", [this](const QByteArray &name) {
        const QByteArray link = root + "names/" + name;
        if (!alive(tokenOf(linkTarget(link))))
            ::unlink(link.constData());
    });
}

QMutex registryMutex;

Owner &thisProgram()
{
    static Owner instance;
    return instance;
}

// The records of the data folder in use, held against this program's other threads and against
// other programs while this object lives. No owner when the data folder takes no records.
class Held
{
public:
    Held()
        : m_locker(&registryMutex)
    {
        Owner &o = thisProgram();
        const QByteArray root = QFile::encodeName(dataDir()) + "/running/";
        // Another data folder (tests switch them), or a copy of the program made by fork().
        if (o.root != root || o.pid != ::getpid()) {
            o.close();
            if (!o.open(root)) {
                o.close();
                return;
            }
        }
        lockFile(o.lockFd, LOCK_EX);
        m_owner = &o;
    }
    ~Held()
    {
        if (m_owner)
            lockFile(m_owner->lockFd, LOCK_UN);
    }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;

    Owner *owner() const { return m_owner; }

private:
    QMutexLocker<QMutex> m_locker;
    Owner *m_owner = nullptr;
};

struct Made
{
    QByteArray path;
    dev_t device = 0;
    ino_t inode = 0;
    bool folder = false;
    QList<QByteArray> contents;

    bool is(const struct stat &st) const { return st.st_dev == device && st.st_ino == inode; }
};

// Whether a failed call says that nothing is at the path (rather than that it cannot be looked at
// now: a stick pulled out, a network folder gone).
bool nothingThere()
{
    return errno == ENOENT || errno == ENOTDIR;
}

// Removes `made` where it still is what was made. A file of a program that died is kept while
// anybody holds it locked. False when it may still be there, to be looked at again later.
bool removeMade(const Made &made, bool abandoned)
{
    if (made.folder) {
        const int fd = ::open(made.path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            return nothingThere() || errno == ELOOP;
        struct stat st;
        bool done = true;
        if (::fstat(fd, &st) == 0 && made.is(st)) {
            for (const QByteArray &name : made.contents) {
                if (::unlinkat(fd, name.constData(), 0) != 0 && errno != ENOENT)
                    done = false;
            }
            // Only when empty: whatever else is in it stays with it.
            if (done && ::rmdir(made.path.constData()) != 0 && !nothingThere())
                done = errno == ENOTEMPTY || errno == EEXIST;
        }
        ::close(fd);
        return done;
    }
    struct stat named;
    if (::lstat(made.path.constData(), &named) != 0)
        return nothingThere();
    if (!S_ISREG(named.st_mode) || !made.is(named))
        return true;
    if (!abandoned)
        return ::unlink(made.path.constData()) == 0 || nothingThere();
    const int fd = ::open(made.path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nothingThere();
    struct stat opened;
    bool done = true;
    if (::fstat(fd, &opened) == 0 && made.is(opened))
        done = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && (::unlink(made.path.constData()) == 0 || nothingThere());
    ::close(fd);
    return done;
}

QByteArray recordText(const QByteArray &token, const Made &made)
{
    QByteArray text = RecordHeader.toByteArray() + '\0' + token + '\0'
        + (made.folder ? FolderKind : FileKind).toByteArray() + '\0' + QByteArray::number(quint64(made.device))
        + '\0' + QByteArray::number(quint64(made.inode)) + '\0' + made.path + '\0';
    for (const QByteArray &name : made.contents)
        text += name + '\0';
    return text;
}

// A record as recordText() wrote it; nothing for another program's kind of record.
struct Record
{
    QByteArray token;
    std::optional<Made> made; // empty for a record cut short
};

std::optional<Record> parseRecord(const QByteArray &text)
{
    const QList<QByteArray> fields = text.split('\0');
    if (fields.constFirst() != RecordHeader)
        return std::nullopt;
    Record record;
    record.token = fields.value(1);
    // Every field ends in a NUL: the last piece of a whole record is empty.
    if (fields.size() < 7 || !fields.constLast().isEmpty())
        return record;
    Made made;
    bool deviceRead = false;
    bool inodeRead = false;
    made.folder = fields.at(2) == FolderKind;
    made.device = dev_t(fields.at(3).toULongLong(&deviceRead));
    made.inode = ino_t(fields.at(4).toULongLong(&inodeRead));
    made.path = fields.at(5);
    for (qsizetype i = 6; i + 1 < fields.size(); ++i) {
        // One name inside the folder, nothing that leads out of it.
        if (fields.at(i).isEmpty() || fields.at(i).contains('/') || fields.at(i) == "." || fields.at(i) == "..")
            return record;
        made.contents << fields.at(i);
    }
    if (deviceRead && inodeRead && made.path.startsWith('/') && (made.folder || fields.at(2) == FileKind))
        record.made = made;
    return record;
}

} // namespace

void WorkRecord::addFile(const QString &path, const struct stat &made)
{
    add(path, made, false, {});
}

void WorkRecord::addFolder(const QString &path, const struct stat &made, const QStringList &contents)
{
    add(path, made, true, contents);
}

void WorkRecord::add(const QString &path, const struct stat &made, bool folder, const QStringList &contents)
{
    forget();
    m_path = path;
    m_device = made.st_dev;
    m_inode = made.st_ino;
    m_folder = folder;
    m_contents = contents;

    // Absolute, for a later run started elsewhere.
    Made recorded{QFile::encodeName(path), m_device, m_inode, folder, {}};
    if (!recorded.path.startsWith('/'))
        recorded.path = QFile::encodeName(QDir::currentPath()) + '/' + recorded.path;
    for (const QString &name : contents)
        recorded.contents << QFile::encodeName(name);
    const Held held;
    if (!held.owner())
        return;
    for (int attempt = 0; attempt < 10 && m_record.isEmpty(); ++attempt) {
        const QByteArray file = held.owner()->root + "work/" + randomName();
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return;
        }
        const bool written = writeAll(fd, recordText(held.owner()->token, recorded));
        if (::close(fd) == 0 && written)
            m_record = file;
        else
            ::unlink(file.constData());
    }
}

void WorkRecord::remove()
{
    if (!m_path.isEmpty()) {
        Made made{QFile::encodeName(m_path), m_device, m_inode, m_folder, {}};
        for (const QString &name : std::as_const(m_contents))
            made.contents << QFile::encodeName(name);
        // What cannot be removed now stays on record, for a later run.
        if (!removeMade(made, false))
            m_record.clear();
    }
    forget();
}

void WorkRecord::forget()
{
    if (!m_record.isEmpty())
        ::unlink(m_record.constData());
    m_record.clear();
    m_path.clear();
    m_contents.clear();
}

void WorkRecord::removeLeftovers()
{
    const Held held;
    Owner *const o = held.owner();
    if (!o)
        return;
    forEachEntry(o->root + "work/", [o](const QByteArray &name) {
        const QByteArray file = o->root + "work/" + name;
        const std::optional<QByteArray> text = readSmall(file);
        const std::optional<Record> record = text ? parseRecord(*text) : std::nullopt;
        if (!record || o->alive(record->token))
            return;
        // Records are written while the folder is locked: one cut short was being written by a
        // program that died then, and names nothing that can be shown to be its own.
        if (!record->made || removeMade(*record->made, true))
            ::unlink(file.constData());
    });
}

NameReservations::NameReservations()
    : m_serial([] {
        static QAtomicInteger<quint64> made;
        return QByteArray::number(++made);
    }())
{
}

NameReservations::~NameReservations()
{
    if (m_held.isEmpty())
        return;
    const Held held;
    for (const auto &[link, target] : std::as_const(m_held)) {
        if (linkTarget(link) == target)
            ::unlink(link.constData());
    }
}

bool NameReservations::reserve(const QByteArray &key)
{
    const Held held;
    Owner *const o = held.owner();
    if (!o)
        return true;
    // A reservation is a symbolic link, made in one step, whose target says whose it is.
    const QByteArray link = o->root + "names/" + QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
    const QByteArray target = o->token + ':' + m_serial;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::symlink(target.constData(), link.constData()) == 0) {
            m_held.append({link, target});
            return true;
        }
        if (errno != EEXIST)
            return true;
        const QByteArray now = linkTarget(link);
        if (now == target)
            return true;
        if (o->alive(tokenOf(now)))
            return false;
        // The batch that reserved it died (or the entry is no reservation of ours).
        ::unlink(link.constData());
    }
    return false;
}
