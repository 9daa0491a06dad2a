#pragma once

#include "app/encodersettings.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>

class WorkFile;

// One result of a batch on its way to the PSP: the video and its thumbnail (empty: none), and the
// batch's row it came from (-1: none).
struct PspCopyItem
{
    QString video;
    QString thumbnail;
    int row = -1;
};

// What became of one item.
struct PspCopyOutcome
{
    enum class Kind {
        Copied,      // under its own (FAT-safe) name
        Renamed,     // the name was taken: under a numbered one
        Overwritten, // over the file of the same name
        Skipped,     // the name was taken and the rule says skip
        Failed,      // nothing of it is on the stick; see error
        Aborted,     // the user stopped the copy before or during this item
    };
    PspCopyItem item;
    Kind kind = Kind::Failed;
    // The video's and the thumbnail's paths on the stick; empty when they were not copied.
    QString target;
    QString thumbnailTarget;
    // Why nothing was copied; for a video that was copied, why its thumbnail was not.
    QString error;
};

// Copies videos with their thumbnails into the VIDEO folder of a PSP's memory stick (made when
// missing), under names FAT takes. Each file goes to a hidden work file in that folder, is
// flushed to the stick, and only then takes its name, so a copy that fails (the stick full or
// pulled out) or is stopped leaves no partial file under a name the PSP lists, and no work file
// where it can still be removed. The files on the disk are only read. The "If output file
// exists" rule decides about names in use, compared without case as FAT does; a name that an
// earlier item of the same copy took is numbered whatever the rule.
class PspCopier
{
public:
    // Progress of the file being copied: its name on the stick, bytes written and its size.
    using Progress = std::function<void(const QString &name, qint64 done, qint64 size)>;
    // What became of an item, as soon as it is known.
    using ItemDone = std::function<void(const PspCopyOutcome &outcome)>;

    PspCopier(const QString &stickRoot, OutputExistsRule rule);

    static QString videoFolderName() { return QStringLiteral("VIDEO"); }

    // Called on the copying thread.
    void setProgress(Progress progress) { m_progress = std::move(progress); }
    void setItemDone(ItemDone done) { m_itemDone = std::move(done); }

    // Copies `items` in order. Runs on any one thread at a time.
    QList<PspCopyOutcome> copy(const QList<PspCopyItem> &items);

    // From any thread: stops the copy at its next block; the file it was writing is removed.
    void cancel() { m_cancelled = true; }

private:
    struct Names
    {
        QString video;
        QString thumbnail;
    };

    bool openFolder(QString &error);
    PspCopyOutcome copyItem(const PspCopyItem &item);
    // The names of `item` in the folder with `suffix` (before the extension).
    Names namesFor(const PspCopyItem &item, const QString &suffix) const;
    bool taken(const Names &names) const;
    bool givenBefore(const Names &names) const;
    // The spelling an existing entry has, else `name`.
    QString existingSpelling(const QString &name) const;
    // Writes `source` to a work file for `target`, flushed; false with `error`.
    bool writeFile(const QString &source, const QString &target, WorkFile &work, QString &error);

    QString m_root;
    QString m_folder;
    OutputExistsRule m_rule;
    Progress m_progress;
    ItemDone m_itemDone;
    std::atomic_bool m_cancelled{false};
    // The folder's entries by their case-folded name, with their spelling.
    QHash<QString, QString> m_entries;
    QSet<QString> m_given;
};
