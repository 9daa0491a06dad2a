#pragma once

#include <QString>

#include <sys/types.h>

// An encoder's result on its way to its final name. The encoder writes a hidden work file in the
// final name's folder, with the same extension so that it picks the same format; the result takes
// the final name in one rename(2) once it has checked out, and is removed otherwise, so whatever
// had that name before is never touched by a run that fails or is aborted.
//
// The work file stays locked (flock) while this object lives. A run that died cannot hold the lock
// any more, which is how a later run on the same final name recognises its leftovers and removes
// them, without ever taking a running program's work file.
class WorkFile
{
public:
    WorkFile() = default;
    ~WorkFile();
    WorkFile(const WorkFile &) = delete;
    WorkFile &operator=(const WorkFile &) = delete;

    enum class Commit {
        Done,   // the result has the final name
        Taken,  // without replace: the name is in use (the work file is kept for another try)
        Failed, // see the error text; the work file is kept
    };

    // Removes the leftovers of dead runs for `finalPath`, then creates an empty work file for it.
    // False, with the reason in `error`, when `finalPath` cannot be a file's name (see nameProblem)
    // or the folder does not allow it.
    bool create(const QString &finalPath, QString *error = nullptr);

    // Why no result can get the name `finalPath`: its last part is longer than a folder entry
    // may be, or its extension leaves no room for a work file's name. Empty when it can.
    static QString nameProblem(const QString &finalPath);

    // Empty until create() succeeded and again after commit() or discard().
    QString path() const { return m_path; }

    // Gives the result the name `finalPath`. With `replace`, a file there is replaced in one
    // step; without it nothing that exists is ever replaced (another program may have claimed the
    // name since it was chosen).
    Commit commit(const QString &finalPath, bool replace, QString *error = nullptr);

    // Removes the work file, provided it is still the file this object created.
    void discard();

    // The work-file names that runs for `finalPath` use: the prefix and the extension around a
    // random part. The prefix is ".", the final name's stem, cut to keep the whole name within
    // the 255 bytes of a folder entry, and ".quorvex-". Exposed so that tests can plant a dead
    // run's leftovers.
    static QString namePrefix(const QString &finalPath);
    static QString nameSuffix(const QString &finalPath);
    static constexpr int RandomPartLength = 8;

private:
    void close();

    QString m_path;
    int m_fd = -1;
    dev_t m_dev = 0;
    ino_t m_ino = 0;
};
