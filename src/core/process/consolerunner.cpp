#include "process/consolerunner.h"

#include "process/childsupervisor.h"
#include "process/consolelines.h"

#include <QPointer>
#include <QSocketNotifier>

#include <csignal>

#include <unistd.h>

namespace {

constexpr int ExitWaitMs = 5000;

// How long a stopped run still reads after SIGKILL: a holder of the pipe that left the child's
// process group is not waited for longer.
constexpr int KillGraceMs = 1000;

} // namespace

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
    const SupervisedChild child = startSupervised(program, arguments);
    const pid_t pid = child.pid;
    m_child.reset(new ChildWatch(pid, child.pidFd, [this] {
        m_childEnded.start();
        evaluate();
    }));
    m_pid = pid;
    m_readFd = child.outputFd;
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
