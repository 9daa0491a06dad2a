#include "process/childsupervisor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

std::string startErrorText(const QString &program, const QString &systemMessage)
{
    return QCoreApplication::translate("ConsoleRunner", "Cannot start %1: %2")
        .arg(program, systemMessage)
        .toStdString();
}

// Closes a descriptor when it goes out of scope, however that happens.
class Fd
{
public:
    Fd() = default;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// A pipe whose ends are closed on exec and lie above the standard descriptors: those are
// overwritten in the child before our copies are made (possible when this program was started
// with its standard streams closed).
void openPipe(const QString &program, Fd &read, Fd &write)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw ProcessStartError(program, errno);
    read.reset(fds[0]);
    write.reset(fds[1]);
    for (Fd *end : {&read, &write}) {
        if (end->get() > STDERR_FILENO)
            continue;
        const int moved = ::fcntl(end->get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
        const int error = errno;
        end->reset(moved);
        if (moved < 0)
            throw ProcessStartError(program, error);
    }
}

// The null device for the child's input, above the standard descriptors like the pipes.
void openNullInput(const QString &program, Fd &input)
{
    input.reset(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (input.get() >= 0 && input.get() <= STDERR_FILENO)
        input.reset(::fcntl(input.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    if (input.get() < 0)
        throw ProcessStartError(program, errno);
}

// The file that exec is given: a name without "/" is looked for on PATH, as execvp would.
QString executablePath(const QString &program)
{
    if (program.contains(QLatin1Char('/')))
        return program;
    return QStandardPaths::findExecutable(program);
}

// The signals that stop a run or end this program: blocked in the supervisor from its start,
// which outlives them to report how the encoder ended.
constexpr int StopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Where the supervisor reports a failed start; see src/encoderwatch.
constexpr int StartErrorFd = 3;

// The supervisor program, found from this program's own folder as it is installed (bin/ beside
// libexec/) and as it is built; empty when it is not there.
QString encoderWatchPath()
{
    static const QString path = [] {
        const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        const QString watch = QDir::cleanPath(QFileInfo(self).absolutePath()
                                              + QStringLiteral("/../libexec/quorvex/encoder-watch"));
        const QFileInfo info(watch);
        return info.isFile() && info.isExecutable() ? watch : QString();
    }();
    return path;
}

// Starts the supervisor of the encoder `args` (the executable's path first): its standard input
// `input`, its output to `output`, a failed start reported on `errors`. It leads a process group of
// its own, so that a stop reaches everything the encoder starts (the real encoder behind a wrapper
// script, its helpers) and Ctrl+C at a terminal reaches only us. Spawned, not forked: a fork would
// copy this program's memory (and mark every page of it to be copied on the next write), which for
// a long list cost more than the row's own work. Returns its process id; throws ProcessStartError.
pid_t spawnSupervisor(const QString &program, int input, int output, int errors, const std::vector<char *> &args)
{
    const QString watch = encoderWatchPath();
    if (watch.isEmpty())
        throw ProcessStartError(program, ENOENT,
                                QCoreApplication::translate("ConsoleRunner",
                                                            "Quorvex's helper libexec/quorvex/encoder-watch is "
                                                            "missing; install Quorvex again"));
    const QByteArray watchPath = QFile::encodeName(watch);
    QByteArray parent = QByteArray::number(::getpid());
    std::vector<char *> argv{const_cast<char *>(watchPath.constData()), parent.data()};
    argv.insert(argv.end(), args.begin(), args.end());

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errors, StartErrorFd);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    // Blocked from the start, so that a stop sent meanwhile waits in the encoder instead of ending
    // the supervisor before it can report; every signal with its usual reaction, whatever this
    // program has set for itself.
    sigset_t stops;
    sigemptyset(&stops);
    for (int sig : StopSignals)
        sigaddset(&stops, sig);
    posix_spawnattr_setsigmask(&attributes, &stops);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, watchPath.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        throw ProcessStartError(program, error);
    return pid;
}

} // namespace

ProcessStartError::ProcessStartError(const QString &program, int errorCode)
    : ProcessStartError(program, errorCode, qt_error_string(errorCode))
{
}

ProcessStartError::ProcessStartError(const QString &program, int errorCode, const QString &systemMessage)
    : std::runtime_error(startErrorText(program, systemMessage)),
      m_program(program),
      m_errorCode(errorCode),
      m_systemMessage(systemMessage)
{
}

SupervisedChild startSupervised(const QString &program, const QStringList &arguments)
{
    const QString path = executablePath(program);
    if (path.isEmpty())
        throw ProcessStartError(program, ENOENT);

    Fd outRead;
    Fd outWrite;
    openPipe(program, outRead, outWrite);
    // Where the child reports why exec failed: its errno, or nothing when exec closed the pipe.
    Fd errRead;
    Fd errWrite;
    openPipe(program, errRead, errWrite);

    const QByteArray file = QFile::encodeName(path);
    std::vector<QByteArray> argBytes{file};
    for (const QString &argument : arguments)
        argBytes.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &bytes : argBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    Fd input;
    openNullInput(program, input);
    const pid_t pid = spawnSupervisor(program, input.get(), outWrite.get(), errWrite.get(), argv);
    // Also here, so that a stop right after the start finds the group.
    ::setpgid(pid, pid);
    // From here on only the child (and whatever it hands the pipe to) can write to them.
    outWrite.reset();
    errWrite.reset();
    const auto collect = [pid] {
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    };
    Fd pidFd;
    pidFd.reset(int(::syscall(SYS_pidfd_open, pid, 0)));
    if (pidFd.get() < 0) {
        const int error = errno;
        ::kill(pid, SIGKILL);
        collect();
        throw ProcessStartError(program, error);
    }
    int error = 0;
    ssize_t n;
    do
        n = ::read(errRead.get(), &error, sizeof error);
    while (n < 0 && errno == EINTR);
    if (n == sizeof error) {
        collect();
        throw ProcessStartError(program, error);
    }
    return SupervisedChild{pid, pidFd.release(), outRead.release()};
}
