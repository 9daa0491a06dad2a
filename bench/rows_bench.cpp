// quorvex-cli's own processor time per finished file, for lists of different lengths: what the
// program does for a row besides running the encoder (the journal, the list, the estimate, the
// names it claims) must not grow with the list. It runs the batch as a user would,
//   quorvex-cli convert --jobs 2 --out-dir DIR --list LIST
// with the default settings (a thumbnail for every result), except for the encoder: a small
// script that reports progress and writes a result, so that nearly all the work measured is the
// program's own. The script's time, and that of everything else the program starts, is not counted.
//   quorvex-bench-rows CLI CLIP COUNT...
// CLIP is a short video every row converts (hard links to it, so a long list takes no room).
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <iterator>
#include <numeric>
#include <cstdlib>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Measured
{
    double cpuSeconds = 0;
    double wallSeconds = 0;
    int finished = 0;
    int exitCode = -1;
};

// User and system time of the ended process `pid`, which is not collected yet.
double ownCpuSeconds(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the program's name, which may hold spaces: state is the third field.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = double(::sysconf(_SC_CLK_TCK));
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

Measured runBatch(const QString &cli, const QString &clip, int count)
{
    Measured measured;
    QTemporaryDir work;
    const QDir dir(work.path());
    dir.mkpath(QStringLiteral("home"));
    dir.mkpath(QStringLiteral("in"));
    QByteArray list;
    for (int i = 1; i <= count; ++i) {
        const QString input = dir.filePath(QStringLiteral("in/clip%1.avi").arg(i));
        if (::link(QFile::encodeName(clip).constData(), QFile::encodeName(input).constData()) != 0) {
            std::perror("link");
            return measured;
        }
        list += QFile::encodeName(input) + '\n';
    }
    const QString listFile = dir.filePath(QStringLiteral("files.lst"));
    const QString encoder = dir.filePath(QStringLiteral("ffmpeg"));
    // Progress as the encoder reports it, up to the clip's end, then a result.
    const QByteArray script = "#!/bin/sh\n"
                              "for t in 0.25 0.50 0.75 1.00; do\n"
                              "  printf 'frame=   25 fps=0.0 q=2.0 size=       1kB time=00:00:0%s bitrate= 8.0kbits/s "
                              "speed=  10x\\n' $t >&2\n"
                              "done\n"
                              "eval last=\\${$#}\n"
                              "printf x > \"$last\"\n";
    if (!writeFile(listFile, list) || !writeFile(encoder, script)
        || !QFile::setPermissions(encoder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return measured;

    const QByteArray home = QFile::encodeName(dir.filePath(QStringLiteral("home")));
    const QByteArray log = QFile::encodeName(dir.filePath(QStringLiteral("cli.log")));
    QList<QByteArray> args = {QFile::encodeName(cli), "convert", "--jobs", "2", "--ffmpeg", QFile::encodeName(encoder),
                              "--out-dir", QFile::encodeName(dir.filePath(QStringLiteral("out"))),
                              "--list", QFile::encodeName(listFile)};
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    QElapsedTimer wall;
    wall.start();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("QUORVEX_HOME", home.constData(), 1);
        const int devNull = ::open("/dev/null", O_RDWR);
        const int logFd = ::open(log.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(devNull, STDIN_FILENO);
        ::dup2(devNull, STDOUT_FILENO);
        ::dup2(logFd, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    siginfo_t info{};
    // Wait for the end without collecting the process, so that its own times can still be read.
    if (pid < 0 || ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0)
        return measured;
    measured.wallSeconds = wall.elapsed() / 1000.0;
    measured.cpuSeconds = ownCpuSeconds(pid);
    int status = 0;
    ::waitpid(pid, &status, 0);
    measured.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    measured.finished = int(QDir(dir.filePath(QStringLiteral("out"))).entryList({QStringLiteral("*.mp4")}, QDir::Files).size());
    if (measured.exitCode != 0) {
        QFile said(QFile::decodeName(log));
        if (said.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "%s", said.read(2000).constData());
    }
    return measured;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: quorvex-bench-rows CLI CLIP COUNT...\n");
        return 2;
    }
    const QString cli = QString::fromLocal8Bit(argv[1]);
    const QString clip = QString::fromLocal8Bit(argv[2]);
    // Milliseconds per finished file of each list length; a length given twice (before and after
    // a long one, say) counts with its mean, so that the machine's other work weighs less.
    QMap<int, QList<double>> perFile;
    for (int i = 3; i < argc; ++i) {
        const int count = std::atoi(argv[i]);
        const Measured run = runBatch(cli, clip, count);
        if (run.finished <= 0 || run.cpuSeconds < 0) {
            std::fprintf(stderr, "%d entries: the batch failed (exit code %d)\n", count, run.exitCode);
            return 1;
        }
        perFile[count] << run.cpuSeconds * 1000 / run.finished;
        std::printf("%6d entries: %.1f ms of quorvex-cli CPU per finished file (%d finished, %.1f s CPU, %.1f s wall)\n",
                    count, perFile[count].constLast(), run.finished, run.cpuSeconds, run.wallSeconds);
        std::fflush(stdout);
    }
    const auto mean = [](const QList<double> &values) {
        return std::accumulate(values.cbegin(), values.cend(), 0.0) / double(values.size());
    };
    const int shortest = perFile.firstKey();
    for (auto it = std::next(perFile.cbegin()); it != perFile.cend(); ++it) {
        std::printf("%d entries: %.2fx the CPU per file of %d entries (goal <= 2)\n", it.key(),
                    mean(it.value()) / mean(perFile.value(shortest)), shortest);
    }
    return 0;
}
