/*
 * Carries signals from a handler, where few calls are allowed, to the event loop. onEndSignal()
 * notes the signal in a flag and writes its number to a pipe; the notifier then runs readPipe(),
 * which emits the Qt signals. Flags and pipe are file-wide, since a handler has no object to work
 * on.
 */
#include "process/endsignals.h"

#include <QSocketNotifier>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t receivedSignal = 0;
volatile std::sig_atomic_t receivedInterrupt = 0;
int pipeRead = -1;
int pipeWrite = -1;
// The program that made the pipe: a child forked before it set its own reactions (the encoder's
// supervisor) runs this handler too, and must not end the program through the pipe it inherited.
pid_t pipeOwner = 0;

extern "C" void onEndSignal(int sig)
{
    if (::getpid() != pipeOwner)
        return;
    const int savedErrno = errno;
    if (sig == SIGINT)
        receivedInterrupt = 1;
    else
        receivedSignal = sig;
    const unsigned char byte = static_cast<unsigned char>(sig);
    // The pipe does not block, so a full one drops the byte instead of hanging the program; the
    // flag still holds the signal.
    [[maybe_unused]] const ssize_t written = ::write(pipeWrite, &byte, 1);
    errno = savedErrno;
}

} // namespace

EndSignals::EndSignals(QObject *parent, Interrupt interrupt)
    : QObject(parent)
{
    receivedSignal = 0;
    receivedInterrupt = 0;
    int fds[2];
    // Without the pipe the signals keep their usual reactions.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    pipeRead = fds[0];
    pipeWrite = fds[1];
    // Set before any sigaction(), as a signal may come as soon as the handler is in place.
    pipeOwner = ::getpid();
    m_notifier = new QSocketNotifier(pipeRead, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EndSignals::readPipe);
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = onEndSignal;
    sigaction(SIGTERM, &action, &m_oldTerm);
    sigaction(SIGHUP, &action, &m_oldHup);
    m_catchesInterrupt = interrupt == Interrupt::Caught;
    if (m_catchesInterrupt)
        sigaction(SIGINT, &action, &m_oldInt);
}

EndSignals::~EndSignals()
{
    if (!m_notifier)
        return;
    // The old reactions return before the pipe closes; otherwise a late signal would write to a
    // closed or reused descriptor.
    sigaction(SIGTERM, &m_oldTerm, nullptr);
    sigaction(SIGHUP, &m_oldHup, nullptr);
    if (m_catchesInterrupt)
        sigaction(SIGINT, &m_oldInt, nullptr);
    m_notifier->setEnabled(false);
    ::close(pipeRead);
    ::close(pipeWrite);
    pipeRead = pipeWrite = -1;
    receivedSignal = 0;
    receivedInterrupt = 0;
}

int EndSignals::received()
{
    return receivedSignal;
}

bool EndSignals::interrupted()
{
    return receivedInterrupt != 0;
}

void EndSignals::readPipe()
{
    unsigned char bytes[16];
    int sig = 0;
    bool interrupt = false;
    ssize_t n;
    // Empties the pipe; on EINTR n is -1 and the inner loop does nothing. Of several end signals
    // read together the last one counts: SIGHUP, then SIGTERM emits SIGTERM once.
    while ((n = ::read(pipeRead, bytes, sizeof bytes)) > 0 || (n < 0 && errno == EINTR)) {
        for (ssize_t i = 0; i < n; ++i) {
            if (bytes[i] == SIGINT)
                interrupt = true;
            else
                sig = bytes[i];
        }
    }
    if (interrupt)
        Q_EMIT interruptRequested();
    if (sig != 0)
        Q_EMIT endRequested(sig);
}
