#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <stdexcept>

class ConsoleLines;
class ChildWatch;
class QSocketNotifier;

// Called once per completed line of the child's output, after the capture list was updated.
using TConLineEvent = std::function<void(qint64 pid, const QString &line)>;

// The child could not be started (missing or non-executable program, a folder, ...).
// what() carries the program and the system's message.
class ProcessStartError : public std::runtime_error
{
public:
    ProcessStartError(const QString &program, int errorCode);
    ProcessStartError(const QString &program, int errorCode, const QString &systemMessage);

    QString program() const { return m_program; }
    // errno of the failed call.
    int errorCode() const { return m_errorCode; }
    // The system's message for errorCode().
    QString systemMessage() const { return m_systemMessage; }

private:
    QString m_program;
    int m_errorCode;
    QString m_systemMessage;
};

// Reported for a child that still runs 5 s after it closed its output. It is not waited for
// further (and is collected when it ends, as long as the thread's events are processed).
inline constexpr quint32 ExitStillActive = 259;

// Longest line assembled before it is delivered in pieces.
inline constexpr int ConsoleLineMax = 10240;

// How often, at most, the idle hook waits to be called while the child is silent.
inline constexpr int ConsoleIdleIntervalMs = 50;

// How long a stopped child's process group has between SIGTERM and SIGKILL.
inline constexpr int ConsoleKillAfterMs = 3000;

// Runs one child program without blocking: the same rules as RunConsoleApp below, driven by the
// thread's event loop instead of a loop of its own. lineRead() is emitted for each completed
// line (after the capture list was updated), readDone() after every read of the output,
// finished() once with the exit code when the run is over. Destroying a running one leaves the
// child to end on its own (it is collected when it does, as long as the thread's events are
// processed); stop() first to end it.
class ConsoleProcess : public QObject
{
    Q_OBJECT

public:
    explicit ConsoleProcess(QObject *parent = nullptr);
    ~ConsoleProcess() override;

    // Receives every line as RunConsoleApp's `output` does; never cleared here.
    void setOutput(QStringList *output) { m_output = output; }

    // Starts the child. Throws ProcessStartError (no signal emitted) when it cannot start.
    void start(const QString &program, const QStringList &arguments);
    // SIGTERM to the child's process group, SIGKILL ConsoleKillAfterMs later.
    void stop();

    bool isRunning() const { return m_running; }
    // The supervisor's process id, which is also the id of the child's process group.
    qint64 pid() const { return m_pid; }

Q_SIGNALS:
    void lineRead(qint64 pid, const QString &line);
    void readDone();
    void finished(quint32 exitCode);

private:
    void readOutput();
    void closePipe();
    void killGroup();
    // Decides, after every event, whether the run is over; ends it when it is.
    void evaluate();

    QStringList *m_output = nullptr;
    std::unique_ptr<ChildWatch, void (*)(ChildWatch *)> m_child;
    std::unique_ptr<ConsoleLines> m_lines;
    QSocketNotifier *m_notifier = nullptr;
    int m_readFd = -1;
    qint64 m_pid = 0;
    bool m_running = false;
    bool m_delivering = false;
    QElapsedTimer m_pipeClosed;
    QElapsedTimer m_childEnded;
    QElapsedTimer m_terminated;
    QElapsedTimer m_killed;
    // Runs while a deadline is pending: the end of the output or of the child, or a stop.
    QTimer m_deadlines;
};

// Runs `program` with `arguments` (an argument vector, no shell involved; a name without "/"
// is searched on PATH), standard output and standard error merged into one pipe in the order
// written, standard input the null device, this process's environment and working folder.
// The child runs in a process group of its own, under a small supervisor that leads the group,
// waits for it and ends as it ended; when this program ends, even by SIGKILL, the supervisor
// kills the whole group, so that nothing a wrapper script started outlives it. The supervisor is
// the program encoder-watch, installed in libexec/quorvex beside bin/ (see src/encoderwatch).
//
// The bytes are turned into lines as a console shows them: CR completes a line; a line that
// follows an LF is appended to `output` as a new entry, one that does not (a progress report
// ended by a lone CR) replaces the last entry. An LF not preceded by CR ends the line as CR LF
// would. Lines longer than ConsoleLineMax bytes are delivered in pieces. The output ends when
// every process holding the pipe (the child and anything it passed it on to) has closed it;
// then the child is waited for, at most 5 s, and the pending text (possibly empty) is delivered
// once more. Processes that still hold the pipe 5 s after the child ended are killed with the
// child's process group (one that left the group is no longer read from). Each completed line
// is decoded as UTF-8, stored in `output` (when given; never cleared here) and then passed to
// `onLine`.
//
// `idle` is called at least every ConsoleIdleIntervalMs while no output arrives, so a caller
// can keep its window alive and act on an abort request.
//
// `stopRequested` is asked after every read and every idle call. Once it returns true the
// child's whole process group gets SIGTERM, and SIGKILL ConsoleKillAfterMs later if the child
// or the pipe is still alive; the run ends when both are gone, or a short while after SIGKILL.
//
// Returns the child's exit code, 128 + signal number for a child ended by a signal, or
// ExitStillActive. Throws ProcessStartError (no callback made) when the child cannot start.
// A ConsoleProcess run in a local event loop: events of the thread other than user input are
// processed meanwhile. Not for the window's batches, which run on the window's own loop.
quint32 RunConsoleApp(const QString &program, const QStringList &arguments, QStringList *output,
                      const TConLineEvent &onLine = {}, const std::function<void()> &idle = {},
                      const std::function<bool()> &stopRequested = {});
