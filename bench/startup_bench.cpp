// How long a program takes from its start until its top-level window is mapped, and its resident
// memory 2 s later; for a program without a window (a command that ends by itself), how long it
// runs and its peak resident memory. Needs an X display with a window manager that keeps
// _NET_CLIENT_LIST (openbox does). Each program is started RUNS times, the programs in turn; the
// medians are printed, one line each:
//   quorvex-bench-startup RUNS window|command PROGRAM [ARG...] [-- window|command PROGRAM [ARG...]]...
//   <PROGRAM> <median ms> <median KiB>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves this declaration to the program. spawn() hands it on, so each program runs in this
// environment, DISPLAY included.
extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
// Counted from just before the spawn; past it the run counts as failed.
constexpr int MapTimeoutMs = 30000;
constexpr int RssDelayMs = 2000;

// One group of the command line between "--" words. ms and kib grow together, one element for each
// counted round.
struct Program
{
    bool window = false;
    std::vector<std::string> argv;
    std::vector<double> ms;
    std::vector<long> kib;
};

// A negative ms marks a failed run, which ends the benchmark. kib alone stays -1 when the process
// has no VmRSS line to read.
struct Sample
{
    double ms = -1;
    long kib = -1;
};

// Starts the program without waiting for it and returns its process id, or -1. args must not be
// empty. posix_spawn does not search PATH, so the first word has to be a path.
pid_t spawn(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    // The pointers borrow the strings of args, which outlive the call; the cast only fits the
    // signature, as posix_spawn does not write to them.
    for (const std::string &arg : args)
        argv.push_back(const_cast<char *>(arg.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With the standard streams on /dev/null, a program reading input gets its end at once, and
    // its output neither mixes with the results nor waits for a terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

long residentKib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The top-level windows the window manager has taken on, as the root window lists them; empty when
// the property is missing or has another type.
std::vector<Window> clientList(Display *display)
{
    static const Atom list = XInternAtom(display, "_NET_CLIENT_LIST", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    std::vector<Window> windows;
    // The length is in 32-bit units, so up to 4096 windows are read.
    if (XGetWindowProperty(display, DefaultRootWindow(display), list, 0, 4096, False, XA_WINDOW, &type, &format,
                           &count, &after, &data)
            == Success
        && data) {
        // Xlib hands out 32-bit property items as an array of unsigned long whatever the size of
        // long, which is also the type behind Window, so count is the number of windows.
        const auto *ids = reinterpret_cast<const Window *>(data);
        windows.assign(ids, ids + count);
    }
    if (data)
        XFree(data);
    return windows;
}

// The client sets this property itself. A window without it gives -1 and matches no child; nor
// does a window that names another process, such as one opened by a wrapper's child.
long windowPid(Display *display, Window window)
{
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1)
        pid = long(*reinterpret_cast<const unsigned long *>(data));
    if (data)
        XFree(data);
    return pid;
}

// IsViewable needs every ancestor mapped too, so a window inside a frame that is still unmapped
// does not count yet.
bool viewable(Display *display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Waits until a window of `pid` the window manager took on is mapped.
bool waitMapped(Display *display, pid_t pid, Clock::time_point start)
{
    std::vector<Window> watched;
    for (;;) {
        // New clients first: each is watched for its map before its state is read.
        for (Window window : clientList(display)) {
            // Only matching windows are remembered. Others are asked for their process id again on
            // each pass, so one that sets it late is still found.
            if (std::find(watched.begin(), watched.end(), window) != watched.end()
                || windowPid(display, window) != long(pid))
                continue;
            // A map before this request shows in the state read below, a later one arrives as
            // MapNotify. Reading the state first could miss a map between the two.
            XSelectInput(display, window, StructureNotifyMask);
            watched.push_back(window);
            if (viewable(display, window))
                return true;
        }
        // Property changes of the root window are dropped here too: their use is to wake the poll
        // below, after which the list is read anew.
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify
                && std::find(watched.begin(), watched.end(), event.xmap.window) != watched.end())
                return true;
        }
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (waited > MapTimeoutMs)
            return false;
        // XPending has sent the buffered requests and found no event queued, so sleeping on the
        // socket misses none. The 50 ms limit keeps the timeout checked when the server is silent.
        pollfd ready{ConnectionNumber(display), POLLIN, 0};
        poll(&ready, 1, 50);
    }
}

Sample runWindow(Display *display, const Program &program)
{
    // Leaves no earlier request for the server to work on once the clock runs.
    XSync(display, False);
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(program.argv);
    if (pid < 0)
        return {};
    Sample sample;
    if (waitMapped(display, pid, start)) {
        // Taken before the memory delay, which must not count as start time.
        sample.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::this_thread::sleep_for(std::chrono::milliseconds(RssDelayMs));
        sample.kib = residentKib(pid);
    }
    // Also reached after a timeout. The wait reaps the child and has no time limit, so the program
    // must end on SIGTERM.
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // The window manager forgets the client before the next start.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return sample;
}

// wait4 yields the resource usage of this child along with its exit status; on Linux ru_maxrss is
// in KiB, the unit residentKib() gives.
Sample runCommand(const Program &program)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(program.argv);
    if (pid < 0)
        return {};
    int status = 0;
    rusage usage{};
    // A command that fails or is killed gives no sample, since a quick failure would pass for a
    // fast run.
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), usage.ru_maxrss};
}

// Sorts its own copy. An even count gives the upper of the two middle values: 10, 20, 30, 40 has
// index 4 / 2 = 2, so 30. No values give -1.
template<typename T> T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? T(-1) : values[values.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: quorvex-bench-startup RUNS window|command PROGRAM [ARG...] [-- ...]...\n");
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    std::vector<Program> programs;
    // True while the next word is a kind rather than a program or argument. "3 window /bin/a -x --
    // command /bin/b" makes two entries, the first with argv "/bin/a", "-x".
    bool kindNext = true;
    for (int i = 2; i < argc; ++i) {
        if (std::strcmp(argv[i], "--") == 0) {
            kindNext = true;
        } else if (kindNext) {
            programs.emplace_back();
            programs.back().window = std::strcmp(argv[i], "window") == 0;
            kindNext = false;
        } else {
            programs.back().argv.emplace_back(argv[i]);
        }
    }
    for (const Program &program : programs) {
        if (program.argv.empty()) {
            std::fprintf(stderr, "quorvex-bench-startup: a window or command without a program\n");
            return 2;
        }
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "quorvex-bench-startup: no X display\n");
        return 1;
    }
    // Changes of the client list now arrive as events, which end the poll in waitMapped() early.
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    // One start each first, not counted: the files are read from disk once and then cached.
    for (int round = -1; round < runs; ++round) {
        for (Program &program : programs) {
            const Sample sample = program.window ? runWindow(display, program) : runCommand(program);
            if (sample.ms < 0) {
                std::fprintf(stderr, "quorvex-bench-startup: %s did not start as expected\n",
                             program.argv.front().c_str());
                return 1;
            }
            // Round -1 is the uncounted one: with RUNS 5 each program starts six times and keeps
            // five samples.
            if (round >= 0) {
                program.ms.push_back(sample.ms);
                program.kib.push_back(sample.kib);
            }
        }
    }
    for (const Program &program : programs)
        std::printf("%s %.0f %ld\n", program.argv.front().c_str(), median(program.ms), median(program.kib));
    XCloseDisplay(display);
    return 0;
}
