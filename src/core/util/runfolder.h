#pragma once

#include <QString>

// A temporary folder of one run of this program: PREFIX-XXXXXX in the temporary folder, removed
// with the object. It holds a lock file that names it as this program's own and stays locked
// (flock) while the object lives, so a folder whose lock nobody holds was left behind by a run
// that was killed or crashed. removeStale() removes those of this user, and only those.
class RunFolder
{
public:
    explicit RunFolder(const QString &prefix);
    // Removes the folder with what it holds: files and links, never what a link points to.
    ~RunFolder();
    RunFolder(const RunFolder &) = delete;
    RunFolder &operator=(const RunFolder &) = delete;

    bool isValid() const { return m_lockFd >= 0; }
    // Why the folder could not be made.
    QString errorString() const { return m_error; }
    QString path() const { return m_path; }
    QString filePath(const QString &name) const;

    // Removes the folders named PREFIX-XXXXXX in the temporary folder that a dead run of this
    // user left: each must be a real folder (not a link) of this user whose lock file, a regular
    // file of this user, says it is such a folder and is held by no one. A folder that holds a
    // folder of its own is left as it is.
    static void removeStale(const QString &prefix);

    // The lock file's name inside the folder; exposed so that tests can make a dead run's folder.
    static const char LockName[];
    // What the lock file holds.
    static const char LockText[];

private:
    QString m_path;
    QString m_error;
    int m_dirFd = -1;
    int m_lockFd = -1;
};
