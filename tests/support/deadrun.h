#pragma once

#include <QByteArray>

#include <cerrno>
#include <functional>
#include <optional>

#include <sys/wait.h>
#include <unistd.h>

// Runs `work` in a copy of this program (fork) that ends right after it as a killed program ends:
// what `work` leaves alive (made with new) is never destroyed, and whatever it made stays as it
// left it. What `work` returns comes back; nothing when the copy could not be made or did not end
// normally.
inline std::optional<QByteArray> fromRunThatDies(const std::function<QByteArray()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const QByteArray said = work();
        for (qsizetype done = 0; done < said.size();) {
            const ssize_t n = ::write(channel[1], said.constData() + done, size_t(said.size() - done));
            if (n <= 0)
                ::_exit(1);
            done += n;
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray said;
    char block[4096];
    for (ssize_t n; child > 0 && (n = ::read(channel[0], block, sizeof block)) != 0;) {
        if (n > 0)
            said.append(block, n);
        else if (errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (child < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return said;
}
