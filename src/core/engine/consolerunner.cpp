#include "engine/consolerunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <memory>

#include <sys/stat.h>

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
        process->closeReadChannel(QProcess::StandardOutput);
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        QCoreApplication *app = QCoreApplication::instance();
        if (app && app->thread() == QThread::currentThread())
            process->setParent(app);
    }
};

using ProcessPtr = std::unique_ptr<QProcess, ReleaseProcess>;

ProcessPtr startChild(const QString &program, const QStringList &arguments)
{
    if (program.isEmpty())
        throw ProcessStartError(program, ENOENT);

    ProcessPtr process(new QProcess);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    // The child starts with no blocked signals and the usual reactions to the ones that end it,
    // whatever this program has set for itself.
    process->setChildProcessModifier([] {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGCHLD})
            signal(sig, SIG_DFL);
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

// QProcess gives no public sign that the child closed its output while it keeps running
// (readChannelFinished comes only with the child's end), but it deletes the notifier that
// watches the output pipe as soon as the pipe reports its end. Returns that notifier, or null
// when it cannot be told apart; the run then ends with the child alone.
QSocketNotifier *outputPipeNotifier(QProcess &process)
{
    const auto notifiers = process.findChildren<QSocketNotifier *>(Qt::FindDirectChildrenOnly);
    for (QSocketNotifier *notifier : notifiers) {
        struct stat info;
        if (notifier->type() == QSocketNotifier::Read && ::fstat(int(notifier->socket()), &info) == 0
            && S_ISFIFO(info.st_mode))
            return notifier;
    }
    return nullptr;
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
    const ProcessPtr process = startChild(program, arguments);
    const QPointer<QSocketNotifier> outputWatch = outputPipeNotifier(*process);
    const bool outputEndVisible = !outputWatch.isNull();
    auto outputOpen = [&] { return !outputEndVisible || !outputWatch.isNull(); };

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

    char readBuf[ConsoleLineMax + 1];
    for (;;) {
        const qint64 n = process->read(readBuf, sizeof readBuf);
        if (n > 0) {
            rec.feed(readBuf, n);
            idleIfDue();
            continue;
        }
        // A child that ended had its remaining output read already.
        if (!outputOpen() || process->state() == QProcess::NotRunning)
            break;
        process->waitForReadyRead(untilIdle());
        idleIfDue();
    }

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
