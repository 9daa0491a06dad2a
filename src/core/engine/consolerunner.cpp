#include "engine/consolerunner.h"

#include "engine/consolelines.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <exception>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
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

// Deleting a running QProcess kills the child and blocks until it is gone. A child we stop
// waiting for (or leave because a callback threw) is instead left to end on its own; its
// QProcess collects it then, when this thread processes events, and deletes itself.
void releaseProcess(QProcess *process)
{
    if (!process)
        return;
    // Later, as this may run while the process object emits a signal.
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QCoreApplication *app = QCoreApplication::instance();
    if (app && app->thread() == QThread::currentThread())
        process->setParent(app);
}

// The file that exec is given: a name without "/" is looked for on PATH, as execvp would.
QString executablePath(const QString &program)
{
    if (program.contains(QLatin1Char('/')))
        return program;
    return QStandardPaths::findExecutable(program);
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


ConsoleProcess::ConsoleProcess(QObject *parent)
    : QObject(parent), m_process(nullptr, releaseProcess)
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

    // Made here, as the child may only make async-signal-safe calls.
    const QByteArray file = QFile::encodeName(path);
    std::vector<QByteArray> argBytes{file};
    for (const QString &argument : arguments)
        argBytes.push_back(QFile::encodeName(argument));
    std::vector<char *> argv;
    for (QByteArray &bytes : argBytes)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    std::unique_ptr<QProcess, void (*)(QProcess *)> process(new QProcess, releaseProcess);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child after QProcess's own redirections: only async-signal-safe calls here.
    // The child starts with no blocked signals and the usual reactions to the ones that end it,
    // whatever this program has set for itself; it execs the program itself, so that the errno
    // of a failed exec reaches us as a number.
    const pid_t parent = ::getpid();
    const int outFd = outWrite.get();
    const int errFd = errWrite.get();
    char *const *args = argv.data();
    process->setChildProcessModifier([outFd, errFd, parent, args] {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
            signal(sig, SIG_DFL);
        // A group of its own, so that a stop reaches everything the encoder starts (the real
        // encoder behind a wrapper script, its helpers) and Ctrl+C at a terminal reaches only us.
        ::setpgid(0, 0);
        // Killed when the thread that started it ends, this program included; if that
        // already happened, the child now belongs to another process.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
            ::_exit(127);
        // dup2 leaves the copies open across exec; the originals close there.
        if (::dup2(outFd, STDOUT_FILENO) < 0 || ::dup2(outFd, STDERR_FILENO) < 0)
            ::_exit(127);
        ::execve(args[0], args, environ);
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(errFd, &error, sizeof error);
        ::_exit(127);
    });
    process->start(path, arguments);
    const bool started = process->waitForStarted(-1);
    // From here on only the child (and whatever it hands the pipe to) can write to them.
    outWrite.reset();
    errWrite.reset();
    if (!started)
        // QProcess itself failed (fork, its own pipes): a shortage of resources.
        throw ProcessStartError(program, EAGAIN, process->errorString());
    int error = 0;
    ssize_t n;
    do
        n = ::read(errRead.get(), &error, sizeof error);
    while (n < 0 && errno == EINTR);
    if (n == sizeof error) {
        process->waitForFinished(-1);
        throw ProcessStartError(program, error);
    }

    m_process = std::move(process);
    m_pid = m_process->processId();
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
    connect(m_process.get(), &QProcess::finished, this, [this] {
        m_childEnded.start();
        evaluate();
    });
}

void ConsoleProcess::readOutput()
{
    // An activation queued before the pipe was closed.
    if (m_readFd < 0)
        return;
    char buffer[ConsoleLineMax + 1];
    const ssize_t n = ::read(m_readFd, buffer, sizeof buffer);
    if (n > 0) {
        // Lines are delivered in order: a callback that processes events must not see the
        // next read (or the end) before the rest of this one.
        m_notifier->setEnabled(false);
        m_delivering = true;
        const QPointer<ConsoleProcess> alive(this);
        m_lines->feed(buffer, n);
        if (!alive)
            return;
        m_delivering = false;
        if (m_notifier)
            m_notifier->setEnabled(true);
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
    // The child's end is only seen when QProcess gets to look for it.
    if (!m_childEnded.isValid() && m_process->state() == QProcess::NotRunning)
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
    quint32 exitCode = ExitStillActive;
    if (m_process->state() == QProcess::NotRunning) {
        // On a crash Qt's exit code is the number of the signal that ended the child.
        exitCode = m_process->exitStatus() == QProcess::CrashExit ? 128u + quint32(m_process->exitCode())
                                                                   : quint32(m_process->exitCode());
    }
    disconnect(m_process.get(), nullptr, this, nullptr);
    m_process.reset();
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
    bool inLine = false;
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
            if (!onLine)
                return;
            inLine = true;
            struct Leave
            {
                bool &flag;
                ~Leave() { flag = false; }
            } leave{inLine};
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
        if (inLine)
            return;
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
