/*
 * Makes a uniquely named folder, records it with the log names expected in it, and sets the prefix
 * last, so an early return leaves the prefix empty.
 */
#include "batch/passlog.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr QLatin1StringView LogStem("pass");

} // namespace

PassLog::PassLog(const QString &folder)
{
    // mkdtemp() replaces the X's in this buffer, which then holds the real path.
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.quorvex-pass-XXXXXX"));
    if (!::mkdtemp(name.data()))
        return;
    struct stat made;
    if (::lstat(name.constData(), &made) != 0) {
        // rmdir() may change errno, which must still give the reason lstat() failed.
        const int code = errno;
        ::rmdir(name.constData());
        errno = code;
        return;
    }
    const QString path = QFile::decodeName(name);
    QStringList logs;
    for (const char *suffix : {"-0.log", "-0.log.temp", "-0.log.mbtree", "-0.log.mbtree.temp"})
        logs << LogStem + QLatin1String(suffix);
    m_folder.addFolder(path, made, logs);
    m_prefix = path + QLatin1Char('/') + LogStem;
}

PassLog::~PassLog()
{
    m_folder.remove();
}
