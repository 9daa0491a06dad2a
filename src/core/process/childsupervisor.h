#pragma once

#include "process/consolerunner.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <functional>
#include <optional>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// The part of a run that goes on outside this program's event loop: the child started under its
// supervisor, and the watch that sees it end (see src/encoderwatch).

// A child just started: the supervisor's process id (the leader of the child's process group), a
// pidfd on it and the read end of the pipe with the child's merged output. The owner closes both.
struct SupervisedChild
{
    pid_t pid = 0;
    int pidFd = -1;
    int outputFd = -1;
};

// Starts `program` with `arguments` under the supervisor, as RunConsoleApp describes; throws
// ProcessStartError when it cannot start.
SupervisedChild startSupervised(const QString &program, const QStringList &arguments);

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
