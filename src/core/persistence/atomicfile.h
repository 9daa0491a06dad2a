#pragma once

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `data` in one step: the data go to a temporary file in the same
// folder, reach the disk (fsync), and take the name by rename(2), after which the folder itself
// is synced. A reader sees the old content or the new, never a part; a crash or a power failure
// leaves one of the two. False, with the system's message in `error`, when it fails; the old
// file is then untouched and the temporary one removed.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

// Appends `data` to the file open as `fd` (with O_APPEND) and waits until it reached the disk
// (fdatasync). False, with the system's message in `error`, when it fails; part of the data may
// have been written then.
bool appendDurably(int fd, const QByteArray &data, QString *error = nullptr);
