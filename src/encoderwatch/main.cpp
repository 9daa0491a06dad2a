// encoder-watch PARENT PROGRAM [ARGUMENT...]
//
// The small supervisor between quorvex and every encoder it runs (see ConsoleProcess). It is a
// program of its own, started without copying quorvex's memory: a copy of a large process for
// each run cost more than the run's own bookkeeping, and more the longer the list.
//
// Started with: the null device as standard input, the output pipe as standard output, and on
// descriptor 3 the pipe through which a failed start is reported (the errno of exec, or of
// whatever failed before it); the stop signals blocked; its own process group, which it leads.
// PARENT is quorvex's process id: when quorvex ends, even by SIGKILL, the whole group is
// killed, so that nothing a wrapper script started outlives it. It ends as the encoder ended:
// the same exit code, or death by the same signal.
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

constexpr int ErrorFd = 3;
// The signal the kernel sends when quorvex ends; caught, never used otherwise.
constexpr int ParentDeathSignal = SIGUSR1;
// The signals that stop a run or end quorvex; the supervisor outlives them to report how the
// encoder ended.
constexpr int StopSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

pid_t supervisedBy = 0;

extern "C" void onParentDeath(int)
{
    // Nothing reads the encoder's output any more and nobody would stop it: the whole group goes,
    // the supervisor with it.
    if (::getppid() != supervisedBy)
        ::kill(0, SIGKILL);
}

[[noreturn]] void fail(int error)
{
    [[maybe_unused]] const ssize_t written = ::write(ErrorFd, &error, sizeof error);
    ::_exit(127);
}

// Ends the supervisor the way the encoder ended: the same exit code, or death by the same signal.
[[noreturn]] void endLike(int status)
{
    if (WIFEXITED(status))
        ::_exit(WEXITSTATUS(status));
    const int sig = WTERMSIG(status);
    // No core file of the supervisor when the encoder dumped one.
    ::prctl(PR_SET_DUMPABLE, 0);
    ::signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::kill(::getpid(), sig);
    ::_exit(128 + sig);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3)
        return 127;
    supervisedBy = pid_t(std::atol(argv[1]));
    char **encoderArgs = argv + 2;
    // Nothing but the three descriptors reaches the encoder; the error pipe closes on its exec.
    ::close_range(ErrorFd + 1, ~0U, 0);
    if (::fcntl(ErrorFd, F_SETFD, FD_CLOEXEC) != 0)
        return 127;
    ::setpgid(0, 0);
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = onParentDeath;
    ::sigaction(ParentDeathSignal, &action, nullptr);
    // If quorvex already ended, this process now belongs to another one.
    if (::prctl(PR_SET_PDEATHSIG, ParentDeathSignal) != 0 || ::getppid() != supervisedBy)
        fail(ECHILD);
    for (int sig : StopSignals)
        ::signal(sig, SIG_IGN);

    const pid_t supervisor = ::getpid();
    const pid_t encoder = ::fork();
    if (encoder == 0) {
        for (int sig : StopSignals)
            ::signal(sig, SIG_DFL);
        ::signal(ParentDeathSignal, SIG_DFL);
        // Should the supervisor be killed alone, the encoder does not run on unwatched.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != supervisor)
            ::_exit(127);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (::dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
            fail(errno);
        ::execve(encoderArgs[0], encoderArgs, environ);
        fail(errno);
    }
    if (encoder < 0)
        fail(errno);
    // The supervisor holds nothing open: the output ends, and a lock quorvex holds is released,
    // when the encoder's side lets go of them.
    ::close_range(0, ~0U, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    int status = 0;
    while (::waitpid(encoder, &status, 0) < 0) {
        if (errno != EINTR)
            ::_exit(127);
    }
    endLike(status);
}
