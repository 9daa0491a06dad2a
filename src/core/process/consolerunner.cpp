#include "process/consolerunner.h"

#include "process/consolelines.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <exception>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int ExitWaitMs = 5000;

// How long a stopped run still reads after SIGKILL: a holder of the pipe that left the child's
// process group is not waited for longer.
constexpr int KillGraceMs = 1000;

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

// A child started here, watched through its pidfd: the thread's event loop sees it end, and it is
// collected then.
class ChildWatch : public QObject
{
public:
    ChildWatch(pid_t pid, int pidFd, std::function<void()> ended)
        : m_pid(pid)
        , m_pidFd(pidFd)
        , m_ended(std::move(ended))
        , m_notifier(pidFd, QSocketNotifier::Read, this)
    {
        connect(&m_notifier, &QSocketNotifier::activated, this, [this] {
            if (!collect())
                return;
            if (m_released)
                deleteLater();
            else if (m_ended)
                m_ended();
        });
    }
    ~ChildWatch() override
    {
        m_notifier.setEnabled(false);
        ::close(m_pidFd);
    }

    // True once the child ended and was collected.
    bool collect()
    {
        if (m_status)
            return true;
        int status = 0;
        pid_t collected;
        do
            collected = ::waitpid(m_pid, &status, WNOHANG);
        while (collected < 0 && errno == EINTR);
        if (collected == m_pid)
            m_status = status;
        else if (collected < 0)
            // Collected elsewhere: how it ended is not known.
            m_status = -1;
        if (m_status)
            m_notifier.setEnabled(false);
        return m_status.has_value();
    }

    // Its exit code, 128 + signal number for a child ended by a signal; ExitStillActive while it
    // runs or when its end is not known.
    quint32 exitCode() const
    {
        if (!m_status || *m_status < 0)
            return ExitStillActive;
        return WIFEXITED(*m_status) ? quint32(WEXITSTATUS(*m_status)) : 128u + quint32(WTERMSIG(*m_status));
    }

    // A child we stop waiting for (or leave because a callback threw) is left to end on its own;
    // it is collected then, when this thread processes events.
    static void release(ChildWatch *watch)
    {
        if (!watch)
            return;
        // Later, as this may run while the watch reports the end.
        if (watch->collect()) {
            watch->deleteLater();
            return;
        }
        watch->m_released = true;
        watch->m_ended = nullptr;
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread())
            watch->setParent(app);
    }

private:
    pid_t m_pid;
    int m_pidFd;
    std::function<void()> m_ended;
    QSocketNotifier m_notifier;
    std::optional<int> m_status;
    bool m_released = false;
};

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


ConsoleProcess::ConsoleProcess(QObject *parent)
    : QObject(parent), m_child(nullptr, ChildWatch::release)
{
    m_deadlines.setInterval(ConsoleIdleIntervalMs);
    connect(&m_deadlines, &QTimer::timeout, this, &ConsoleProcess::evaluate);
}

ConsoleProcess::~ConsoleProcess()
{
    closePipe();
}

void ConsoleProcess::start(const QString &program, const QStringList &arguments)
{
    if (m_running)
        throw std::logic_error("ConsoleProcess::start: a child is running");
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

    m_child.reset(new ChildWatch(pid, pidFd.release(), [this] {
        m_childEnded.start();
        evaluate();
    }));
    m_pid = pid;
    m_readFd = outRead.release();
    m_running = true;
    m_delivering = false;
    m_pipeClosed.invalidate();
    m_childEnded.invalidate();
    m_terminated.invalidate();
    m_killed.invalidate();
    m_lines = std::make_unique<ConsoleLines>(m_output, [this](const QString &line) { Q_EMIT lineRead(m_pid, line); });
    m_notifier = new QSocketNotifier(m_readFd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ConsoleProcess::readOutput);
}

void ConsoleProcess::readOutput()
{
    // An activation queued before the pipe was closed.
    if (m_readFd < 0)
        return;
    char buffer[ConsoleLineMax + 1];
    const ssize_t n = ::read(m_readFd, buffer, sizeof buffer);
    if (n > 0) {
        // A line's receiver that stops the run does not end it before the rest of this read
        // was delivered.
        m_delivering = true;
        const QPointer<ConsoleProcess> alive(this);
        m_lines->feed(buffer, n);
        if (!alive)
            return;
        m_delivering = false;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        // A read error ends the output as well.
        closePipe();
        m_pipeClosed.start();
    }
    Q_EMIT readDone();
    evaluate();
}

void ConsoleProcess::closePipe()
{
    // Not deleted at once: this may run in the notifier's own signal.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
    }
    m_notifier = nullptr;
    if (m_readFd >= 0)
        ::close(m_readFd);
    m_readFd = -1;
}

void ConsoleProcess::stop()
{
    if (!m_running || m_terminated.isValid() || m_killed.isValid())
        return;
    // The group keeps the child's id while any member lives, even after the child was
    // collected, so the signal cannot reach a stranger that got the id later.
    ::kill(-pid_t(m_pid), SIGTERM);
    m_terminated.start();
    evaluate();
}

void ConsoleProcess::killGroup()
{
    if (m_killed.isValid())
        return;
    ::kill(-pid_t(m_pid), SIGKILL);
    m_killed.start();
}

void ConsoleProcess::evaluate()
{
    if (!m_running || m_delivering)
        return;
    if (!m_childEnded.isValid() && m_child->collect())
        m_childEnded.start();
    if (m_terminated.isValid() && m_terminated.elapsed() >= ConsoleKillAfterMs)
        killGroup();

    const bool stopping = m_terminated.isValid() || m_killed.isValid();
    bool over = (m_pipeClosed.isValid() && m_childEnded.isValid())
        // SIGKILL was sent a while ago: what still holds the pipe is not of the group.
        || (m_killed.isValid() && m_killed.elapsed() >= KillGraceMs);
    if (!over && !stopping) {
        // What the child left holding the pipe gets the same time the child gets after
        // closing it; a child that closed its output is reported still active.
        if (m_childEnded.isValid() && m_childEnded.elapsed() >= ExitWaitMs)
            killGroup();
        else if (m_pipeClosed.isValid() && m_pipeClosed.elapsed() >= ExitWaitMs)
            over = true;
    }
    if (!over) {
        const bool waiting = stopping || m_pipeClosed.isValid() || m_childEnded.isValid();
        if (waiting && !m_deadlines.isActive())
            m_deadlines.start();
        return;
    }

    m_deadlines.stop();
    closePipe();
    m_running = false;
    const quint32 exitCode = m_child->exitCode();
    m_child.reset();
    const std::unique_ptr<ConsoleLines> lines = std::move(m_lines);
    const QPointer<ConsoleProcess> alive(this);
    lines->finish();
    if (alive)
        Q_EMIT finished(exitCode);
}

quint32 RunConsoleApp(const QString &program, const QStringList &arguments, QStringList *output,
                      const TConLineEvent &onLine, const std::function<void()> &idle,
                      const std::function<bool()> &stopRequested)
{
    ConsoleProcess process;
    process.setOutput(output);
    QEventLoop loop;
    quint32 exitCode = ExitStillActive;
    bool ended = false;
    std::exception_ptr thrown;

    // A callback that throws ends the wait; the exception leaves through here, not through the
    // event loop.
    const auto guarded = [&](const auto &call) {
        if (thrown)
            return;
        try {
            call();
        } catch (...) {
            thrown = std::current_exception();
            loop.quit();
        }
    };
    const auto askStop = [&] {
        guarded([&] {
            if (stopRequested && stopRequested())
                process.stop();
        });
    };
    QObject::connect(&process, &ConsoleProcess::lineRead, &loop, [&](qint64 pid, const QString &line) {
        guarded([&] {
            if (onLine)
                onLine(pid, line);
        });
    });
    QObject::connect(&process, &ConsoleProcess::readDone, &loop, askStop);
    QObject::connect(&process, &ConsoleProcess::finished, &loop, [&](quint32 code) {
        exitCode = code;
        ended = true;
        loop.quit();
    });
    QTimer idleTimer;
    idleTimer.setInterval(ConsoleIdleIntervalMs);
    QObject::connect(&idleTimer, &QTimer::timeout, &loop, [&] {
        guarded([&] {
            if (idle)
                idle();
        });
        askStop();
    });

    process.start(program, arguments);
    idleTimer.start();
    // User input waits, as it did while the run blocked; callbacks that want it handled (a
    // window's Abort) process it themselves.
    if (!ended && !thrown)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (thrown)
        std::rethrow_exception(thrown);
    return exitCode;
}
