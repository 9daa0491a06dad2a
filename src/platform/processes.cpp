/*
 * Finds and stops child processes by reading /proc, so it needs no process handles from the code
 * that started them. Stopping goes in two rounds: matching children get SIGTERM, then a polling
 * loop watches them until they end or the time limit brings SIGKILL. The loop blocks the calling
 * thread meanwhile.
 */
#include "platform/processes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QThread>

#include <csignal>
#include <climits>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int KillAfterMs = 3000;

struct ProcStat
{
    bool valid = false;
    char state = 0;
    qint64 parent = 0;
};

// /proc/PID/stat: "pid (command) state ppid ..."; the command may hold blanks and brackets,
// so the fields are counted from the last ")".
ProcStat readStat(qint64 pid)
{
    ProcStat stat;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return stat;
    const QByteArray text = file.readAll();
    const int close = text.lastIndexOf(')');
    if (close < 0)
        return stat;
    // For "12 (a) b) S 7 ..." the last bracket leaves " S 7 ...", so the state is S and the parent
    // 7.
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    if (fields.size() < 2 || fields.at(0).isEmpty())
        return stat;
    stat.state = fields.at(0).at(0);
    bool ok = false;
    stat.parent = fields.at(1).toLongLong(&ok);
    stat.valid = ok;
    return stat;
}

// Still running as our child (an ended child waits as a zombie until collected).
bool runningChild(qint64 pid, qint64 self)
{
    const ProcStat stat = readStat(pid);
    return stat.valid && stat.parent == self && stat.state != 'Z' && stat.state != 'X';
}

} // namespace

QString GetProcessPath(qint64 pid)
{
    const QByteArray link = QFile::encodeName(QStringLiteral("/proc/%1/exe").arg(pid));
    char target[PATH_MAX + 1];
    // readlink adds no terminating NUL, so the returned size alone marks the end of the path.
    const ssize_t size = ::readlink(link.constData(), target, PATH_MAX);
    if (size <= 0)
        return {};
    return QFile::decodeName(QByteArray(target, int(size)));
}

bool TerminateApp(const QString &exePath)
{
    const qint64 self = ::getpid();
    const QString absolute = QDir::current().absoluteFilePath(exePath);
    const QString wanted = QFileInfo(absolute).canonicalFilePath();
    // An empty `exePath` resolves to the current folder, which isFile() turns down here.
    if (wanted.isEmpty() || !QFileInfo(wanted).isFile())
        return false;

    QList<qint64> signalled;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || !runningChild(pid, self) || GetProcessPath(pid) != wanted)
            continue;
        if (::kill(pid_t(pid), SIGTERM) == 0)
            signalled << pid;
    }

    QElapsedTimer clock;
    clock.start();
    QList<qint64> alive = signalled;
    while (!alive.isEmpty()) {
        // The parent is checked again in each round, so a number that no longer belongs to a
        // running child is not sent SIGKILL.
        alive.removeIf([self](qint64 pid) { return !runningChild(pid, self); });
        if (alive.isEmpty())
            break;
        if (clock.elapsed() >= KillAfterMs) {
            for (qint64 pid : alive)
                ::kill(pid_t(pid), SIGKILL);
            break;
        }
        QThread::msleep(20);
    }
    return !signalled.isEmpty();
}

bool ChildProcessTerminator::TerminateApp(const QString &exePath)
{
    // The leading :: picks the free function; without it the method would call itself.
    return ::TerminateApp(exePath);
}
