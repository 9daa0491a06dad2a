#include "engine/consolerunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <memory>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

constexpr int ExitWaitMs = 5000;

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
    process->setChildProcessModifier([outputFd] {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
            signal(sig, SIG_DFL);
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
                      const TConLineEvent &onLine, const std::function<void()> &idle)
{
    OutputPipe pipe;
    openPipe(program, pipe);
    const ProcessPtr process = startChild(program, arguments, pipe.write.get());
    // From here on only the child (and whatever it hands the pipe to) can write to it.
    pipe.write.reset();

    TConRunRec rec;
    rec.Output = output;
    rec.OnLine = &onLine;
    rec.ProcessHandle = process->processId();

    QElapsedTimer sinceIdle;
    sinceIdle.start();
    auto idleIfDue = [&] {
        if (sinceIdle.elapsed() >= ConsoleIdleIntervalMs) {
            if (idle)
                idle();
            sinceIdle.restart();
        }
    };
    auto untilIdle = [&] { return int(qMax<qint64>(1, ConsoleIdleIntervalMs - sinceIdle.elapsed())); };

    // Read until every writer has closed the pipe; a read error ends the output as well.
    char readBuf[ConsoleLineMax + 1];
    for (;;) {
        pollfd watch{pipe.read.get(), POLLIN, 0};
        const int ready = ::poll(&watch, 1, untilIdle());
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0) {
            const ssize_t n = ::read(pipe.read.get(), readBuf, sizeof readBuf);
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
                break;
            if (n > 0)
                rec.feed(readBuf, n);
        }
        idleIfDue();
    }
    pipe.read.reset();

    QElapsedTimer waited;
    waited.start();
    while (process->state() != QProcess::NotRunning && waited.elapsed() < ExitWaitMs) {
        process->waitForFinished(qMin<int>(untilIdle(), int(qMax<qint64>(1, ExitWaitMs - waited.elapsed()))));
        idleIfDue();
    }
    quint32 exitCode = ExitStillActive;
    if (process->state() == QProcess::NotRunning) {
        // On a crash Qt's exit code is the number of the signal that ended the child.
        exitCode = process->exitStatus() == QProcess::CrashExit ? 128u + quint32(process->exitCode())
                                                                 : quint32(process->exitCode());
    }

    rec.FlushLine();
    return exitCode;
}
