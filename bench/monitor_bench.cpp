// Lines per second through the output monitor, for growing amounts of output. The time per line
// must not grow with the number of lines already seen.
//
// Usage: monitor_bench [LINES]   (default 200000; also runs half and double that)

#include "engine/outputmonitor.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace {

// A verbose encoder: a warning line, then a progress report that the next report overwrites.
double secondsFor(int lines)
{
    QStringList reports;
    QStringList warnings;
    for (int i = 0; i < 1000; ++i) {
        reports << QStringLiteral("frame=%1 fps= 25 q=2.0 size=    %2kB time=00:%3:%4.00 bitrate= 440.1kbits/s "
                                  "speed=0.998x    ")
                       .arg(i, 5)
                       .arg(i * 3)
                       .arg(i / 60, 2, 10, QLatin1Char('0'))
                       .arg(i % 60, 2, 10, QLatin1Char('0'));
        warnings << QStringLiteral("[mp4 @ 0x55d0c0a8] Non-monotonous DTS in output stream 0:1; previous: %1").arg(i);
    }

    OutputMonitor monitor;
    MonitorInputs inputs;
    inputs.Duration = 3600;
    inputs.EstFrames = 90000;
    inputs.FileNo = 1;
    inputs.FileCount = 1;
    monitor.setInputs(inputs);

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < lines; ++i) {
        QStringList &output = monitor.EncoderOutput();
        switch (i % 3) {
        case 0:
            output.append(warnings.at(i % 1000));
            break;
        case 1:
            output.append(reports.at(i % 1000));
            break;
        default:
            output.last() = reports.at((i + 1) % 1000);
            break;
        }
        monitor.update();
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    std::printf("%10s %10s %14s\n", "lines", "seconds", "lines/second");
    for (int n : {lines / 2, lines, lines * 2}) {
        const double seconds = secondsFor(n);
        std::printf("%10d %10.3f %14.0f\n", n, seconds, n / seconds);
    }
    return 0;
}
