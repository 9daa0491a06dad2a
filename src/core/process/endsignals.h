#pragma once

#include <QObject>

#include <csignal>

class QSocketNotifier;

// SIGTERM (a plain kill, a shutdown, the end of the session) and SIGHUP (the terminal that
// started the program closed) as a Qt signal on the event loop, so that the program ends the way
// it ends anyway: its children stopped, its temporary folders removed. The handler only writes
// the signal's number to a pipe that a socket notifier reads. One object at a time; the former
// reactions to the signals come back with its end. The command line takes SIGINT (Ctrl+C) the same
// way, as the user's abort.
class EndSignals : public QObject
{
    Q_OBJECT

public:
    enum class Interrupt { Default, Caught };

    explicit EndSignals(QObject *parent = nullptr, Interrupt interrupt = Interrupt::Default);
    ~EndSignals() override;
    EndSignals(const EndSignals &) = delete;
    EndSignals &operator=(const EndSignals &) = delete;

    // The signal that came while the object lives, also one the event loop has not seen yet;
    // 0 while none did.
    static int received();
    // Whether SIGINT came while the object lives and catches it.
    static bool interrupted();

Q_SIGNALS:
    void endRequested(int signal);
    void interruptRequested();

private:
    void readPipe();

    QSocketNotifier *m_notifier = nullptr;
    struct sigaction m_oldTerm = {};
    struct sigaction m_oldHup = {};
    struct sigaction m_oldInt = {};
    bool m_catchesInterrupt = false;
};
