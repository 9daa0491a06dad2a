#include "process/consolerunner.h"

#include <QEventLoop>
#include <QTimer>

#include <exception>

quint32 RunConsoleApp(const QString &program, const QStringList &arguments, QStringList *output,
                      const TConLineEvent &onLine, const std::function<void()> &idle,
                      const std::function<bool()> &stopRequested)
{
    ConsoleProcess process;
    process.setOutput(output);
    QEventLoop loop;
    quint32 exitCode = ExitStillActive;
    bool ended = false;
    std::exception_ptr thrown;

    // A callback that throws ends the wait; the exception leaves through here, not through the
    // event loop.
    const auto guarded = [&](const auto &call) {
        if (thrown)
            return;
        try {
            call();
        } catch (...) {
            thrown = std::current_exception();
            loop.quit();
        }
    };
    const auto askStop = [&] {
        guarded([&] {
            if (stopRequested && stopRequested())
                process.stop();
        });
    };
    QObject::connect(&process, &ConsoleProcess::lineRead, &loop, [&](qint64 pid, const QString &line) {
        guarded([&] {
            if (onLine)
                onLine(pid, line);
        });
    });
    QObject::connect(&process, &ConsoleProcess::readDone, &loop, askStop);
    QObject::connect(&process, &ConsoleProcess::finished, &loop, [&](quint32 code) {
        exitCode = code;
        ended = true;
        loop.quit();
    });
    QTimer idleTimer;
    idleTimer.setInterval(ConsoleIdleIntervalMs);
    QObject::connect(&idleTimer, &QTimer::timeout, &loop, [&] {
        guarded([&] {
            if (idle)
                idle();
        });
        askStop();
    });

    process.start(program, arguments);
    idleTimer.start();
    // User input waits, as it did while the run blocked; callbacks that want it handled (a
    // window's Abort) process it themselves.
    if (!ended && !thrown)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (thrown)
        std::rethrow_exception(thrown);
    return exitCode;
}
