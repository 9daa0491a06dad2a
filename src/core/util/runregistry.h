#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

// What this program makes beside the user's files, and the names its batches are writing, are
// written down in the data folder ("running"), one small file each, marked with the token of the
// program that wrote it. The program holds a lock on its token's file for as long as it runs, so
// a token that nobody holds belongs to a run that died. That is the only way a file outside the
// data folder is recognised as a dead run's leftover: by a record that names it, and only while
// it is still the very file that was made (device and inode). A name that merely looks like one
// of ours means nothing.

// The record of one work file, or work folder, that this program made.
class WorkRecord
{
public:
    WorkRecord() = default;
    ~WorkRecord() { forget(); }
    WorkRecord(const WorkRecord &) = delete;
    WorkRecord &operator=(const WorkRecord &) = delete;

    // This program made the file `path`, which `made` describes. Without a data folder to write
    // the record to, it is still removed by remove(), only not after a crash.
    void addFile(const QString &path, const struct stat &made);
    // This program made the folder `path`, in which only files named `contents` are written.
    void addFolder(const QString &path, const struct stat &made, const QStringList &contents);

    // Empty until something was added, and again after remove() or forget().
    QString path() const { return m_path; }

    // Removes what was made, where it still is what was made, and the record.
    void remove();
    // Removes the record only: what was made stays (a work file that took its final name).
    void forget();

    // Removes what programs that died left behind: every recorded file and folder that is still
    // the one they made and that no living program holds locked. Records of running programs,
    // and files that are not the ones made any more, are left alone.
    static void removeLeftovers();

private:
    void add(const QString &path, const struct stat &made, bool folder, const QStringList &contents);

    QString m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    bool m_folder = false;
    QStringList m_contents;
    // The record's own file in the data folder; empty when none could be written.
    QByteArray m_record;
};

// Names that one batch of this program is writing, reserved against every other batch of the
// user's programs (this one's included) until this object ends or the program dies.
class NameReservations
{
public:
    NameReservations();
    ~NameReservations();
    NameReservations(const NameReservations &) = delete;
    NameReservations &operator=(const NameReservations &) = delete;

    // Reserves the name that `key` stands for. False when a batch that still runs reserved it
    // first; true also where the data folder takes no reservations (nothing can be shared then).
    bool reserve(const QByteArray &key);

private:
    // This object among the reservations of the program.
    const QByteArray m_serial;
    // The reservations made, with what each says.
    QList<QPair<QByteArray, QByteArray>> m_held;
};
