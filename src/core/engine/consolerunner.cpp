#include "engine/consolerunner.h"

#include "engine/consolelines.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int ExitWaitMs = 5000;

// How long a stopped run still reads after SIGKILL: a holder of the pipe that left the child's
// process group is not waited for longer.
constexpr int KillGraceMs = 1000;

// Highest errno value looked for in a start failure's message.
constexpr int LastErrno = 255;

std::string startErrorText(const QString &program, const QString &systemMessage)
{
    return QCoreApplication::translate("ConsoleRunner", "Cannot start %1: %2")
        .arg(program, systemMessage)
        .toStdString();
}

// QProcess reports a failed exec as "<call>: <system message>" and keeps the errno to itself;
// the message is Qt's text for that errno, so the errno can be found again from it.
int errnoFromMessage(const QString &message)
{
    for (int code = 1; code <= LastErrno; ++code) {
        if (message.endsWith(QLatin1String(": ") + qt_error_string(code)))
            return code;
    }
    return 0;
}

// Closes a descriptor when the run ends, however it ends.
class Fd
{
public:
    Fd() = default;
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    ~Fd() { reset(); }

    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// The child's merged output: our own pipe, so that its end is seen when the last writer (the
// child or anything it passed the pipe on to) closes it, even while the child keeps running.
struct OutputPipe
{
    Fd read;
    Fd write;
};

void openPipe(const QString &program, OutputPipe &pipe)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw ProcessStartError(program, errno);
    pipe.read.reset(fds[0]);
    pipe.write.reset(fds[1]);
    // Descriptors 0-2 are overwritten in the child before our copy is made (possible when this
    // program was started with its standard streams closed), so keep both ends above them.
    for (Fd *end : {&pipe.read, &pipe.write}) {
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
struct ReleaseProcess
{
    void operator()(QProcess *process) const
    {
        if (process->state() == QProcess::NotRunning) {
            delete process;
            return;
        }
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread())
            process->setParent(app);
    }
};

using ProcessPtr = std::unique_ptr<QProcess, ReleaseProcess>;

// QProcess only starts and collects the child; its output goes to `outputFd`, which QProcess
// knows nothing about, so QProcess neither creates nor reads output pipes of its own.
ProcessPtr startChild(const QString &program, const QStringList &arguments, int outputFd)
{
    if (program.isEmpty())
        throw ProcessStartError(program, ENOENT);

    ProcessPtr process(new QProcess);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child after QProcess's own redirections, just before exec: only
    // async-signal-safe calls here. The child starts with no blocked signals and the usual
    // reactions to the ones that end it, whatever this program has set for itself.
    const pid_t parent = ::getpid();
    process->setChildProcessModifier([outputFd, parent] {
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
        // dup2 leaves the copies open across exec; the original closes there.
        if (::dup2(outputFd, STDOUT_FILENO) < 0 || ::dup2(outputFd, STDERR_FILENO) < 0)
            ::_exit(127);
    });
    process->start(program, arguments);
    if (!process->waitForStarted(-1)) {
        const QString message = process->errorString();
        const int code = errnoFromMessage(message);
        if (code != 0)
            throw ProcessStartError(program, code);
        throw ProcessStartError(program, EINVAL, message);
    }
    return process;
}

// Stops a child's process group: SIGTERM, so an encoder can finish its output file, then
// SIGKILL for whatever is left ConsoleKillAfterMs later.
class GroupStop
{
public:
    explicit GroupStop(qint64 group) : m_group(pid_t(group)) {}

    bool started() const { return m_terminated.isValid() || m_killed.isValid(); }
    // SIGKILL was sent KillGraceMs ago: what still holds the pipe is not of the group.
    bool givenUp() const { return m_killed.isValid() && m_killed.elapsed() >= KillGraceMs; }

    void terminate()
    {
        if (started())
            return;
        ::kill(-m_group, SIGTERM);
        m_terminated.start();
    }
    void kill()
    {
        if (m_killed.isValid())
            return;
        ::kill(-m_group, SIGKILL);
        m_killed.start();
    }
    void killWhenDue()
    {
        if (m_terminated.isValid() && m_terminated.elapsed() >= ConsoleKillAfterMs)
            kill();
    }

private:
    // The group keeps the child's id while any member lives, even after the child was
    // collected, so the signals cannot reach a stranger that got the id later.
    pid_t m_group;
    QElapsedTimer m_terminated;
    QElapsedTimer m_killed;
};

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

quint32 RunConsoleApp(const QString &program, const QStringList &arguments, QStringList *output,
                      const TConLineEvent &onLine, const std::function<void()> &idle,
                      const std::function<bool()> &stopRequested)
{
    OutputPipe pipe;
    openPipe(program, pipe);
    const ProcessPtr process = startChild(program, arguments, pipe.write.get());
    // From here on only the child (and whatever it hands the pipe to) can write to it.
    pipe.write.reset();

    const qint64 pid = process->processId();
    ConsoleLines lines(output, [&](const QString &line) {
        if (onLine)
            onLine(pid, line);
    });
    GroupStop stop(pid);

    QElapsedTimer sinceIdle;
    sinceIdle.start();
    auto untilIdle = [&] { return int(qMax<qint64>(1, ConsoleIdleIntervalMs - sinceIdle.elapsed())); };

    // Set once the pipe is closed (every writer gone, or a read error) and once the child ended.
    QElapsedTimer pipeClosed;
    QElapsedTimer childEnded;
    auto childRunning = [&] { return process->state() != QProcess::NotRunning; };

    char readBuf[ConsoleLineMax + 1];
    for (;;) {
        if (!pipeClosed.isValid()) {
            // A read error ends the output as well.
            pollfd watch{pipe.read.get(), POLLIN, 0};
            const int ready = ::poll(&watch, 1, untilIdle());
            if (ready < 0) {
                if (errno != EINTR)
                    pipeClosed.start();
            } else if (ready > 0) {
                const ssize_t n = ::read(pipe.read.get(), readBuf, sizeof readBuf);
                if (n > 0)
                    lines.feed(readBuf, n);
                else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                    pipeClosed.start();
            }
        } else if (childRunning()) {
            process->waitForFinished(untilIdle());
        }

        if (sinceIdle.elapsed() >= ConsoleIdleIntervalMs) {
            // The child's end is only seen when QProcess gets to look for it.
            if (childRunning())
                process->waitForFinished(0);
            if (idle)
                idle();
            sinceIdle.restart();
        }
        if (!childEnded.isValid() && !childRunning())
            childEnded.start();

        if (!stop.started() && stopRequested && stopRequested())
            stop.terminate();
        stop.killWhenDue();

        if (pipeClosed.isValid() && childEnded.isValid())
            break;
        if (stop.givenUp())
            break;
        if (!stop.started()) {
            // What the child left holding the pipe gets the same time the child gets after
            // closing it; a child that closed its output is reported still active.
            if (childEnded.isValid() && childEnded.elapsed() >= ExitWaitMs)
                stop.kill();
            else if (pipeClosed.isValid() && pipeClosed.elapsed() >= ExitWaitMs)
                break;
        }
    }
    pipe.read.reset();

    quint32 exitCode = ExitStillActive;
    if (!childRunning()) {
        // On a crash Qt's exit code is the number of the signal that ended the child.
        exitCode = process->exitStatus() == QProcess::CrashExit ? 128u + quint32(process->exitCode())
                                                                 : quint32(process->exitCode());
    }

    lines.finish();
    return exitCode;
}
