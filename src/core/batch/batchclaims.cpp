/*
 * Tells whether a path is one of the batch's sources or an already claimed result. Paths are
 * compared as resolved folder plus name, and the name is case-folded where a test file shows that
 * the folder ignores case. Claims go into sets in memory and, after shareClaims(), also into
 * reservations seen by other programs, so that call has to precede the claims it should cover.
 */
#include "batch/batchclaims.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QString folded(const QString &folder, const QString &name)
{
    return folder + QLatin1Char('/') + name.toCaseFolded();
}

} // namespace

QString BatchClaims::folderOf(const QString &path)
{
    // Only links in the folder part are resolved, not a link in the last name. A folder that does
    // not exist has no canonical path, so its absolute one stands in.
    const QFileInfo info(path);
    const QString canonical = QFileInfo(info.path()).canonicalFilePath();
    return canonical.isEmpty() ? info.absolutePath() : canonical;
}

void BatchClaims::addInput(const QString &path)
{
    struct stat st;
    if (::stat(nativePath(path).constData(), &st) != 0)
        return;
    m_inputIds.insert({st.st_dev, st.st_ino});
    // Stored for every input without asking ignoresCase(), so that adding a source creates no test
    // file in its folder.
    m_foldedInputs.insert(folded(folderOf(path), QFileInfo(path).fileName()));
}

bool BatchClaims::isInput(const QString &path) const
{
    struct stat st;
    // stat() follows links, so a hard or symbolic link to a source is recognised under any name.
    if (::stat(nativePath(path).constData(), &st) == 0 && m_inputIds.contains({st.st_dev, st.st_ino}))
        return true;
    const QString folder = folderOf(path);
    return ignoresCase(folder) && m_foldedInputs.contains(folded(folder, QFileInfo(path).fileName()));
}

void BatchClaims::shareClaims()
{
    if (!m_reservations)
        m_reservations.emplace();
}

bool BatchClaims::claim(const QString &path)
{
    const QString name = key(path);
    if (m_claimedElsewhere.contains(name))
        return false;
    // A name this batch already holds is not reserved again, so repeating a claim succeeds. When
    // the folder cannot be examined the shared key is empty and the claim stays local.
    if (m_reservations && !m_claimed.contains(name)) {
        const QByteArray shared = sharedKey(path);
        if (!shared.isEmpty() && !m_reservations->reserve(shared)) {
            m_claimedElsewhere.insert(name);
            return false;
        }
    }
    m_claimed.insert(name);
    return true;
}

bool BatchClaims::isClaimed(const QString &path) const
{
    const QString name = key(path);
    return m_claimed.contains(name) || m_claimedElsewhere.contains(name);
}

QByteArray BatchClaims::sharedKey(const QString &path) const
{
    const QFileInfo info(path);
    struct stat folder;
    if (::stat(nativePath(info.path()).constData(), &folder) != 0)
        return {};
    const QString name = ignoresCase(folderOf(path)) ? info.fileName().toCaseFolded() : info.fileName();
    // Folder inode 5 on device 2049 with Clip.MP4 gives "2049:5/Clip.MP4", or "2049:5/clip.mp4"
    // where case is ignored.
    return QByteArray::number(quint64(folder.st_dev)) + ':' + QByteArray::number(quint64(folder.st_ino)) + '/'
        + nativePath(name);
}

QString BatchClaims::key(const QString &path) const
{
    const QString folder = folderOf(path);
    const QString name = QFileInfo(path).fileName();
    return ignoresCase(folder) ? folded(folder, name) : folder + QLatin1Char('/') + name;
}

bool BatchClaims::ignoresCase(const QString &folder) const
{
    const auto known = m_ignoresCase.constFind(folder);
    if (known != m_ignoresCase.cend())
        return *known;

    bool ignores = false;
    for (int attempt = 0; attempt < 10; ++attempt) {
        QString letters;
        for (int i = 0; i < 12; ++i)
            letters += QLatin1Char(char('a' + QRandomGenerator::system()->bounded(26)));
        const QString lower = folder + QStringLiteral("/.quorvex-case-") + letters;
        const QByteArray lowerNative = nativePath(lower);
        // O_EXCL makes the call fail rather than open an existing file. A taken name leads to
        // another try with new letters, up to ten in all; other errors end the test with false.
        const int fd = ::open(lowerNative.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        struct stat created;
        const bool stated = ::fstat(fd, &created) == 0;
        struct stat other;
        ignores = ::lstat(nativePath(folder + QStringLiteral("/.QUORVEX-CASE-") + letters.toUpper()).constData(), &other)
            == 0;
        // Removed only while the name still leads to the file made here.
        struct stat named;
        if (stated && ::lstat(lowerNative.constData(), &named) == 0 && named.st_dev == created.st_dev
            && named.st_ino == created.st_ino)
            ::unlink(lowerNative.constData());
        ::close(fd);
        break;
    }
    // Failures are remembered as well, so a folder that could not be written is not tested again.
    m_ignoresCase.insert(folder, ignores);
    return ignores;
}
