#include "batch/passlog.h"

#include <QByteArray>
#include <QFile>

#include <cstdlib>

#include <unistd.h>

PassLog::PassLog(const QString &folder)
{
    QByteArray name = QFile::encodeName(folder + QStringLiteral("/.quorvex-pass-XXXXXX"));
    const int fd = mkstemp(name.data());
    if (fd >= 0) {
        ::close(fd);
        m_prefix = QFile::decodeName(name);
    }
}

PassLog::~PassLog()
{
    if (m_prefix.isEmpty())
        return;
    for (const char *suffix : {"-0.log", "-0.log.temp", "-0.log.mbtree", "-0.log.mbtree.temp", ""})
        QFile::remove(m_prefix + QLatin1String(suffix));
}
