#pragma once

#include "util/runregistry.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <optional>

#include <sys/types.h>

// The files one batch reads and the names it writes, so that no row's result lands on another
// row's source or on another row's result. Sources are known by identity (device and inode); in a
// folder whose file system ignores case (FAT and exFAT on a memory stick, also through FUSE, where
// two spellings of one file can report different inodes) also by their name with case folded.
// Names a row will write are claimed before it writes them; once the batch shares its claims, also
// against the batches of the user's other programs running at the same time.
class BatchClaims
{
public:
    // A file the batch reads. A path that leads nowhere is ignored.
    void addInput(const QString &path);
    // Whether `path` is, or on this file system names, one of the inputs.
    bool isInput(const QString &path) const;

    // From now on every name this batch claims is reserved for it against the batches of the
    // user's other programs too (see NameReservations), until this object ends.
    void shareClaims();
    // `path` will be written by a row of this batch. False when a batch of another program that
    // still runs is writing it: the name then counts as claimed, never to be written here.
    bool claim(const QString &path);
    // Claimed by this batch, or found to be another running batch's.
    bool isClaimed(const QString &path) const;

    // Whether the file system of `folder` takes names that differ only in case for one file.
    // Found out once per folder by creating and removing a hidden file of its own there; false
    // when the folder cannot be written.
    bool ignoresCase(const QString &folder) const;

private:
    struct Identity
    {
        dev_t device;
        ino_t inode;
        bool operator==(const Identity &) const = default;
    };
    friend size_t qHash(const Identity &id, size_t seed) { return qHashMulti(seed, quint64(id.device), quint64(id.inode)); }

    // The folder as it is (links resolved) and the name; the name case-folded where the folder
    // ignores case.
    QString key(const QString &path) const;
    static QString folderOf(const QString &path);
    // The name as every program tells it: the folder by identity, the name case-folded where the
    // folder ignores case. Empty when the folder is not there.
    QByteArray sharedKey(const QString &path) const;

    QSet<Identity> m_inputIds;
    // Inputs by folder and case-folded name, checked only for folders that ignore case.
    QSet<QString> m_foldedInputs;
    QSet<QString> m_claimed;
    QSet<QString> m_claimedElsewhere;
    std::optional<NameReservations> m_reservations;
    mutable QHash<QString, bool> m_ignoresCase;
};
