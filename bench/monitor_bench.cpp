// Lines per second through the console runner with the output monitor attached, the way a
// conversion run feeds the progress window: every line is handed to the monitor, and the memo and
// status are read back. Each size is run twice as often as the previous one to show that the
// cost per line does not grow with the length of the output.
#include "ffmpeg/outputmonitor.h"
#include "process/consolerunner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace {

struct Result
{
    qint64 lines = 0;
    double seconds = 0;
};

// `lines` lines of encoder output: a banner line with LF every tenth line, progress reports
// ended by a lone CR (each replaces the previous one) in between.
Result runOnce(qint64 lines)
{
    OutputMonitor monitor;
    monitor.setInputs({120, 3000, false, 0, false, false, 1, 1});
    const QString progress = QStringLiteral(
        "frame=  100 fps= 25 q=2.0 size=     512kB time=00:00:04.00 bitrate=1000.0kbits/s speed=1x\\r");
    const QString info = QStringLiteral("  Stream #0:0: Video: mpeg4, yuv420p, 160x120, 25 fps\\n");
    const QStringList args = {QStringLiteral("--repeat"), QString::number(lines / 10),
                              progress.repeated(9) + info};
    qint64 seen = 0;
    qint64 memoLines = 0;
    QElapsedTimer timer;
    timer.start();
    RunConsoleApp(QStringLiteral(QUORVEX_BENCH_CHILD_PATH), args, &monitor.EncoderOutput(),
                  [&](qint64, const QString &) {
                      ++seen;
                      // What a window reads after each line: the status and the changed memo lines.
                      if (monitor.update() && !monitor.statusText().isEmpty())
                          memoLines += monitor.memoLines().size() - monitor.memoUnchangedLines();
                  });
    Result result;
    result.seconds = timer.nsecsElapsed() / 1e9;
    result.lines = seen;
    std::printf("  (%lld memo lines refreshed)\n", static_cast<long long>(memoLines));
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const qint64 base = argc > 1 ? QByteArray(argv[1]).toLongLong() : 200000;
    const Result small = runOnce(base);
    const Result large = runOnce(base * 2);
    for (const Result &r : {small, large}) {
        std::printf("runner+monitor: %lld lines in %.3f s = %.0f lines/s\n", static_cast<long long>(r.lines),
                    r.seconds, r.lines / r.seconds);
    }
    std::printf("runner+monitor: time ratio %lld/%lld lines = %.2f (2.00 means linear)\n",
                static_cast<long long>(large.lines), static_cast<long long>(small.lines),
                large.seconds / small.seconds);
    return 0;
}
