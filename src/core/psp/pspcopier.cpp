/*
 * Copies videos and their thumbnails into the stick's video folder, matching names without regard
 * to case. copy() has openFolder() list the folder into m_entries, then copyItem() chooses names
 * by the rule, has writeFile() fill a work file for each of the two, and commits the video before
 * the thumbnail. m_given collects the names this object has handed out, so that a later item does
 * not overwrite an earlier one. Both sets are keyed by FatNames::key(), and lookups must use the
 * same key.
 */
#include "psp/pspcopier.h"

#include "psp/fatnames.h"
#include "util/filesystem.h"
#include "util/strings.h"
#include "util/workfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("PspCopier", text);
}

constexpr qint64 BlockSize = 1024 * 1024;

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The extension of `path` with its dot; empty when it has none.
QString extensionOf(const QString &path)
{
    // Only the last path component is searched, so a dot in a folder's name is not taken for an
    // extension.
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = ExtensionDot(name);
    return dot < 0 ? QString() : name.mid(dot);
}

QString stemOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = ExtensionDot(name);
    return dot < 0 ? name : name.left(dot);
}

// Closes the descriptor on every way out.
struct Descriptor
{
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

PspCopier::PspCopier(const QString &stickRoot, OutputExistsRule rule)
    : m_root(RemovePathDelimiter(stickRoot))
    , m_rule(rule)
{
}

// Sets m_folder to the spelling found on the stick and maps each entry's folded name to its real
// spelling. It must succeed before copyItem() runs, which relies on both.
bool PspCopier::openFolder(QString &error)
{
    // FAT ignores case: a "video" folder the PSP or the user made is the same folder.
    const QDir root(m_root);
    QString folderName = videoFolderName();
    for (const QString &name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (FatNames::key(name) == FatNames::key(folderName))
            folderName = name;
    }
    m_folder = m_root + QLatin1Char('/') + folderName;
    if (!DirExists(m_folder) && !root.mkdir(folderName)) {
        error = tr("Cannot create the folder %1.").arg(m_folder);
        return false;
    }
    // Listed afresh for each batch, hidden entries included, since those occupy their names too.
    // m_given is not cleared here.
    m_entries.clear();
    for (const QString &name :
         QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        m_entries.insert(FatNames::key(name), name);
    return true;
}

// Gives one outcome per item, in order, even when the folder cannot be opened or the batch is
// cancelled; the callback sees each outcome before the next item starts.
QList<PspCopyOutcome> PspCopier::copy(const QList<PspCopyItem> &items)
{
    QList<PspCopyOutcome> outcomes;
    QString error;
    const bool folderReady = openFolder(error);
    for (const PspCopyItem &item : items) {
        PspCopyOutcome outcome;
        outcome.item = item;
        if (m_cancelled) {
            outcome.kind = PspCopyOutcome::Kind::Aborted;
        } else if (!folderReady) {
            outcome.error = error;
        } else {
            outcome = copyItem(item);
        }
        if (m_itemDone)
            m_itemDone(outcome);
        outcomes << outcome;
    }
    return outcomes;
}

// Both files share one stem, cut to suit the longer extension. The suffix is passed as part of the
// extension, so it is never cut off: with "_001" and ".mp4" an ASCII stem keeps at most 255 - 8 =
// 247 characters.
PspCopier::Names PspCopier::namesFor(const PspCopyItem &item, const QString &suffix) const
{
    const QString videoExt = extensionOf(item.video);
    const QString thumbExt = item.thumbnail.isEmpty() ? QString() : extensionOf(item.thumbnail);
    const QString longest = thumbExt.size() > videoExt.size() ? thumbExt : videoExt;
    const QString stem = FatNames::safeStem(stemOf(item.video), suffix + longest) + suffix;
    Names names;
    names.video = stem + videoExt;
    if (!item.thumbnail.isEmpty())
        names.thumbnail = stem + thumbExt;
    return names;
}

// One occupied name is enough: the pair is renamed, skipped or overwritten together.
bool PspCopier::taken(const Names &names) const
{
    return m_entries.contains(FatNames::key(names.video))
        || (!names.thumbnail.isEmpty() && m_entries.contains(FatNames::key(names.thumbnail)));
}

bool PspCopier::givenBefore(const Names &names) const
{
    return m_given.contains(FatNames::key(names.video))
        || (!names.thumbnail.isEmpty() && m_given.contains(FatNames::key(names.thumbnail)));
}

QString PspCopier::existingSpelling(const QString &name) const
{
    return m_entries.value(FatNames::key(name), name);
}

PspCopyOutcome PspCopier::copyItem(const PspCopyItem &item)
{
    PspCopyOutcome outcome;
    outcome.item = item;
    Names names = namesFor(item, QString());
    // The batch wrote it into the stick's VIDEO folder itself.
    const QString own = m_folder + QLatin1Char('/') + existingSpelling(names.video);
    if (SameFile(item.video, own)) {
        outcome.kind = PspCopyOutcome::Kind::Copied;
        outcome.target = own;
        outcome.thumbnailTarget = item.thumbnail;
        // A later item of the same name must not replace this file, so the name counts as given
        // although nothing was copied.
        m_given.insert(FatNames::key(names.video));
        return outcome;
    }
    PspCopyOutcome::Kind kind = PspCopyOutcome::Kind::Copied;
    // A name given before leads to a new one under every rule. With Overwrite, a/clip.mp4 and
    // b/clip.mp4 end as clip.mp4 and clip_001.mp4, not as one file.
    if (givenBefore(names) || (taken(names) && m_rule == OutputExistsRule::Rename)) {
        kind = PspCopyOutcome::Kind::Renamed;
        names = {};
        for (int n = 1; n <= 100000 && names.video.isEmpty(); ++n) {
            const Names candidate
                = namesFor(item, QStringLiteral("_") + PadLeft(QString::number(n), 3, QLatin1Char('0')));
            if (!taken(candidate) && !givenBefore(candidate))
                names = candidate;
        }
        // Every number was in use; the item is skipped, with no target to report.
        if (names.video.isEmpty()) {
            outcome.kind = PspCopyOutcome::Kind::Skipped;
            return outcome;
        }
    } else if (taken(names)) {
        if (m_rule == OutputExistsRule::Skip) {
            outcome.kind = PspCopyOutcome::Kind::Skipped;
            outcome.target = m_folder + QLatin1Char('/') + existingSpelling(names.video);
            return outcome;
        }
        // Over the entry as it is spelt: FUSE drivers of FAT may not match another spelling.
        kind = PspCopyOutcome::Kind::Overwritten;
        names.video = existingSpelling(names.video);
        if (!names.thumbnail.isEmpty())
            names.thumbnail = existingSpelling(names.thumbnail);
    }

    const QString videoTarget = m_folder + QLatin1Char('/') + names.video;
    const QString thumbTarget = names.thumbnail.isEmpty() ? QString() : m_folder + QLatin1Char('/') + names.thumbnail;
    // Checked before any data is written, as a file cannot take a folder's name.
    for (const QString &target : {videoTarget, thumbTarget}) {
        if (!target.isEmpty() && DirExists(target)) {
            outcome.error = tr("%1 is a folder; it cannot be overwritten.").arg(target);
            return outcome;
        }
    }
    // Both files are on the stick in full before either takes its name.
    WorkFile videoWork;
    WorkFile thumbWork;
    QString error;
    if (!writeFile(item.video, videoTarget, videoWork, error)
        || (!thumbTarget.isEmpty() && !writeFile(item.thumbnail, thumbTarget, thumbWork, error))) {
        // writeFile() returns false for a stop as well as for an error; the flag tells them apart.
        outcome.kind = m_cancelled ? PspCopyOutcome::Kind::Aborted : PspCopyOutcome::Kind::Failed;
        outcome.error = error;
        return outcome;
    }
    // Only a chosen overwrite may replace a file. For the other kinds, a name that was free in the
    // listing but is occupied by now makes the commit fail.
    const bool replace = kind == PspCopyOutcome::Kind::Overwritten;
    if (videoWork.commit(videoTarget, replace, &error) != WorkFile::Commit::Done) {
        outcome.error = error.isEmpty() ? tr("%1 was taken meanwhile.").arg(videoTarget) : error;
        return outcome;
    }
    // Recorded only once the file has its name, so a failed item leaves the name free for later
    // ones.
    m_given.insert(FatNames::key(names.video));
    m_entries.insert(FatNames::key(names.video), names.video);
    outcome.target = videoTarget;
    if (!thumbTarget.isEmpty()) {
        if (thumbWork.commit(thumbTarget, replace, &error) != WorkFile::Commit::Done) {
            // A video without its thumbnail still plays; the user learns why the picture is missing.
            outcome.error = error.isEmpty() ? tr("%1 was taken meanwhile.").arg(thumbTarget) : error;
        } else {
            outcome.thumbnailTarget = thumbTarget;
            m_given.insert(FatNames::key(names.thumbnail));
            m_entries.insert(FatNames::key(names.thumbnail), names.thumbnail);
        }
    }
    // Set even when the thumbnail failed, so a copied item can carry an error text as well.
    outcome.kind = kind;
    return outcome;
}

// Fills `work` with the source's data and leaves it ready for commit(). Once the work file exists,
// each failure discards it and sets `error`.
bool PspCopier::writeFile(const QString &source, const QString &target, WorkFile &work, QString &error)
{
    QFile input(source);
    if (!input.open(QIODevice::ReadOnly)) {
        error = tr("Cannot read %1: %2").arg(source, input.errorString());
        return false;
    }
    if (!work.create(target, &error))
        return false;
    // The callers' systemError(errno) is evaluated before this runs, so discard() cannot change
    // the errno that is reported.
    const auto failed = [&](const QString &why) {
        error = tr("Cannot write %1: %2").arg(target, why);
        work.discard();
        return false;
    };
    Descriptor out{::open(QFile::encodeName(work.path()).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC)};
    if (out.fd < 0)
        return failed(systemError(errno));
    // Read once for the progress report; if the source grows meanwhile, `done` can pass it.
    const qint64 size = input.size();
    const QString name = QFileInfo(target).fileName();
    qint64 done = 0;
    QByteArray block;
    while (!input.atEnd()) {
        // Asked once per block, so a stop takes effect after at most 1 MiB more.
        if (m_cancelled)
            return failed(tr("the copy was stopped"));
        block = input.read(BlockSize);
        if (block.isEmpty() && input.error() != QFileDevice::NoError) {
            error = tr("Cannot read %1: %2").arg(source, input.errorString());
            work.discard();
            return false;
        }
        // write() may take only part of a block; the next call goes on from there.
        for (qint64 written = 0; written < block.size();) {
            const ssize_t n = ::write(out.fd, block.constData() + written, size_t(block.size() - written));
            if (n < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes sets no errno, so it is reported as a full disk.
            if (n <= 0)
                return failed(systemError(n < 0 ? errno : ENOSPC));
            written += n;
        }
        done += block.size();
        if (m_progress)
            m_progress(name, done, size);
    }
    // The data is on the stick before the name says it is there.
    if (::fsync(out.fd) != 0)
        return failed(systemError(errno));
    // Taken from `out` first, so that its destructor does not close the number again. The result
    // of close() counts, as a late write error can show up there.
    const int fd = std::exchange(out.fd, -1);
    if (::close(fd) != 0)
        return failed(systemError(errno));
    return true;
}
