#include "engine/consolerunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int ExitWaitMs = 5000;

std::string startErrorText(const QString &program, int errorCode)
{
    return QCoreApplication::translate("ConsoleRunner", "Cannot start %1: %2")
        .arg(program, QString::fromLocal8Bit(std::strerror(errorCode)))
        .toStdString();
}

// A child we stop waiting for must still be reaped when it ends, or it stays a zombie for as
// long as this program runs.
void reapInBackground(pid_t pid)
{
    std::thread([pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

void sleepMs(int ms)
{
    const timespec delay{ms / 1000, long(ms % 1000) * 1000000L};
    ::nanosleep(&delay, nullptr);
}

// Keeps a descriptor out of 0..2, where a dup2 onto the same number would not clear
// close-on-exec and would leave the child without output.
int moveAboveStdio(int fd)
{
    if (fd > 2)
        return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return moved;
}

// The state of one run; runs may nest (a callback can start another run).
struct TConRunRec
{
    char LineBuf[ConsoleLineMax];
    int LineLen = 0;
    bool NewLinePending = true;
    bool AfterCR = false;
    QStringList *Output = nullptr;
    const TConLineEvent *OnLine = nullptr;
    qint64 ProcessHandle = 0;

    void FlushLine()
    {
        const QString text = QString::fromUtf8(LineBuf, LineLen);
        if (Output) {
            if (NewLinePending || Output->isEmpty())
                Output->append(text);
            else
                Output->last() = text;
        }
        NewLinePending = false;
        LineLen = 0;
        if (*OnLine)
            (*OnLine)(ProcessHandle, text);
    }

    void feed(const char *data, qsizetype size)
    {
        for (qsizetype i = 0; i < size; ++i) {
            const char c = data[i];
            if (c == '\n') {
                // FFmpeg ends ordinary lines with a bare LF here; a terminal shows that as CR LF.
                if (!AfterCR)
                    FlushLine();
                NewLinePending = true;
                AfterCR = false;
            } else if (c == '\r') {
                FlushLine();
                AfterCR = true;
            } else {
                AfterCR = false;
                LineBuf[LineLen++] = c;
                if (LineLen == ConsoleLineMax) {
                    NewLinePending = true;
                    FlushLine();
                }
            }
        }
    }
};

// Owns the read end and the child until the run has collected its exit status; on an early
// exit (a callback that throws) the child is left to end on its own and reaped in the background.
class ChildGuard
{
public:
    ChildGuard(int readFd, pid_t pid) : m_readFd(readFd), m_pid(pid) {}
    ~ChildGuard()
    {
        closeRead();
        if (m_pid > 0)
            reapInBackground(m_pid);
    }
    ChildGuard(const ChildGuard &) = delete;
    ChildGuard &operator=(const ChildGuard &) = delete;

    int readFd() const { return m_readFd; }
    pid_t pid() const { return m_pid; }
    void closeRead()
    {
        if (m_readFd >= 0)
            ::close(m_readFd);
        m_readFd = -1;
    }
    void reaped() { m_pid = -1; }

private:
    int m_readFd;
    pid_t m_pid;
};

class SpawnSetup
{
public:
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

pid_t startChild(const QString &program, const QStringList &arguments, int writeFd)
{
    const QByteArray programBytes = QFile::encodeName(program);
    if (programBytes.isEmpty())
        throw ProcessStartError(program, ENOENT);
    std::vector<QByteArray> bytes;
    bytes.reserve(size_t(arguments.size()) + 1);
    bytes.push_back(programBytes);
    for (const QString &argument : arguments)
        bytes.push_back(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, writeFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, writeFd, STDERR_FILENO);

    // The child starts with no blocked signals and the usual reactions to the ones that end it,
    // whatever this program has set for itself.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    const int result = programBytes.contains('/')
        ? posix_spawn(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ)
        : posix_spawnp(&pid, argv[0], &setup.actions, &setup.attributes, argv.data(), environ);
    if (result != 0)
        throw ProcessStartError(program, result);
    return pid;
}

quint32 exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return quint32(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return 128u + quint32(WTERMSIG(status));
    return ExitStillActive;
}

} // namespace

ProcessStartError::ProcessStartError(const QString &program, int errorCode)
    : std::runtime_error(startErrorText(program, errorCode)), m_program(program), m_errorCode(errorCode)
{
}

QString ProcessStartError::systemMessage() const
{
    return QString::fromLocal8Bit(std::strerror(m_errorCode));
}

quint32 RunConsoleApp(const QString &program, const QStringList &arguments, QStringList *output,
                      const TConLineEvent &onLine, const std::function<void()> &idle)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw ProcessStartError(program, errno);
    fds[0] = moveAboveStdio(fds[0]);
    fds[1] = moveAboveStdio(fds[1]);
    if (fds[0] < 0 || fds[1] < 0) {
        const int error = errno;
        for (int fd : fds) {
            if (fd >= 0)
                ::close(fd);
        }
        throw ProcessStartError(program, error);
    }

    pid_t pid = 0;
    try {
        pid = startChild(program, arguments, fds[1]);
    } catch (...) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw;
    }
    // Only the child may hold the write end, so the read end reports the end of the output
    // as soon as the child (and whatever inherited its output) has gone.
    ::close(fds[1]);
    ChildGuard child(fds[0], pid);

    TConRunRec rec;
    rec.Output = output;
    rec.OnLine = &onLine;
    rec.ProcessHandle = pid;

    QElapsedTimer sinceIdle;
    sinceIdle.start();
    auto idleIfDue = [&] {
        if (idle && sinceIdle.elapsed() >= ConsoleIdleIntervalMs) {
            idle();
            sinceIdle.restart();
        }
    };

    char readBuf[ConsoleLineMax + 1];
    for (;;) {
        pollfd p{child.readFd(), POLLIN, 0};
        const int timeout = idle ? int(qMax<qint64>(0, ConsoleIdleIntervalMs - sinceIdle.elapsed())) : -1;
        const int ready = ::poll(&p, 1, timeout);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (ready == 0) {
            idleIfDue();
            continue;
        }
        const ssize_t n = ::read(child.readFd(), readBuf, sizeof readBuf);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            break;
        }
        if (n == 0)
            break;
        rec.feed(readBuf, n);
        idleIfDue();
    }

    quint32 exitCode = ExitStillActive;
    QElapsedTimer waited;
    waited.start();
    int pause = 1;
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            exitCode = exitCodeOf(status);
            child.reaped();
            break;
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0) {
            // Someone else collected it; its code is lost.
            child.reaped();
            break;
        }
        if (waited.elapsed() >= ExitWaitMs)
            break; // left running; the guard reaps it when it ends
        sleepMs(pause);
        pause = qMin(pause * 2, 20);
        idleIfDue();
    }

    rec.FlushLine();
    child.closeRead();
    return exitCode;
}
