// A child program for the runner tests: it performs its arguments in order and writes
// exactly the bytes it is told, so line handling can be tested without timing guesses.
//
//   --write TEXT   write TEXT to standard output (escapes: \r \n \t \\ \xHH)
//   --err TEXT     the same to standard error
//   --repeat N TEXT  write TEXT N times to standard output
//   --sleep MS     sleep
//   --exit N       exit with code N
//   --signal N     raise signal N
//   --ignore-term  ignore SIGTERM from now on
//   --close-output close standard output and standard error (the process keeps running)
//   --forever TEXT write TEXT to standard output again and again until stopped
//   --write-pid FILE  write this process's id to FILE (written whole, then renamed into place)
//   --setsid       leave the process group for a session of its own
#include <QByteArray>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

QByteArray unescape(const char *text)
{
    QByteArray out;
    for (const char *p = text; *p; ++p) {
        if (*p != '\\' || !p[1]) {
            out.append(*p);
            continue;
        }
        ++p;
        switch (*p) {
        case 'r': out.append('\r'); break;
        case 'n': out.append('\n'); break;
        case 't': out.append('\t'); break;
        case '0': out.append('\0'); break;
        case 'x':
            if (p[1] && p[2]) {
                out.append(char(QByteArray(p + 1, 2).toInt(nullptr, 16)));
                p += 2;
            }
            break;
        default: out.append(*p); break;
        }
    }
    return out;
}

void writeAll(int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            std::exit(120);
        done += n;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        const char *value = i + 1 < argc ? argv[i + 1] : "";
        if (!std::strcmp(arg, "--write")) {
            writeAll(STDOUT_FILENO, unescape(value));
            ++i;
        } else if (!std::strcmp(arg, "--err")) {
            writeAll(STDERR_FILENO, unescape(value));
            ++i;
        } else if (!std::strcmp(arg, "--repeat") && i + 2 < argc) {
            const QByteArray text = unescape(argv[i + 2]);
            const long count = std::atol(value);
            QByteArray chunk;
            for (long n = 0; n < count; ++n) {
                chunk.append(text);
                if (chunk.size() > 65536) {
                    writeAll(STDOUT_FILENO, chunk);
                    chunk.clear();
                }
            }
            writeAll(STDOUT_FILENO, chunk);
            i += 2;
        } else if (!std::strcmp(arg, "--sleep")) {
            QThread::msleep(std::strtoul(value, nullptr, 10));
            ++i;
        } else if (!std::strcmp(arg, "--exit")) {
            return std::atoi(value);
        } else if (!std::strcmp(arg, "--signal")) {
            std::raise(std::atoi(value));
            ++i;
        } else if (!std::strcmp(arg, "--ignore-term")) {
            std::signal(SIGTERM, SIG_IGN);
        } else if (!std::strcmp(arg, "--forever")) {
            QByteArray chunk;
            for (const QByteArray text = unescape(value); chunk.size() < 65536;)
                chunk.append(text);
            for (;;)
                writeAll(STDOUT_FILENO, chunk);
        } else if (!std::strcmp(arg, "--write-pid")) {
            const std::string temporary = std::string(value) + ".part";
            FILE *file = std::fopen(temporary.c_str(), "w");
            if (!file || std::fprintf(file, "%ld\n", long(::getpid())) < 0 || std::fclose(file) != 0
                || std::rename(temporary.c_str(), value) != 0)
                return 124;
            ++i;
        } else if (!std::strcmp(arg, "--setsid")) {
            if (::setsid() < 0)
                return 123;
        } else if (!std::strcmp(arg, "--close-output")) {
            ::close(STDOUT_FILENO);
            ::close(STDERR_FILENO);
        } else {
            std::fprintf(stderr, "quorvex-test-child: unknown argument %s\n", arg);
            return 125;
        }
    }
    return 0;
}
