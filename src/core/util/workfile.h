#pragma once

#include "util/runregistry.h"

#include <QString>

// An encoder's result on its way to its final name. The encoder writes a hidden work file in the
// final name's folder, with the same extension so that it picks the same format; the result takes
// the final name in one rename(2) once it has checked out, and is removed otherwise, so whatever
// had that name before is never touched by a run that fails or is aborted.
//
// Each work file is on record in the data folder (see WorkRecord) and stays locked (flock) while
// this object lives: a later run removes the work file of a run that died because the record
// shows it was made by that run and it is still that file, and nobody holds it. A file that only
// has a work file's name is never touched.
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

    // Removes the leftovers of dead runs, then creates an empty work file for `finalPath`.
    // False, with the reason in `error`, when `finalPath` cannot be a file's name (see nameProblem)
    // or the folder does not allow it.
    bool create(const QString &finalPath, QString *error = nullptr);

    // Why no result can get the name `finalPath`: its last part is longer than a folder entry
    // may be, or its extension leaves no room for a work file's name. Empty when it can.
    static QString nameProblem(const QString &finalPath);

    // Empty until create() succeeded and again after commit() or discard().
    QString path() const { return m_record.path(); }

    // Gives the result the name `finalPath`. With `replace`, a file there is replaced in one
    // step; without it nothing that exists is ever replaced (another program may have claimed the
    // name since it was chosen).
    Commit commit(const QString &finalPath, bool replace, QString *error = nullptr);

    // Removes the work file, provided it is still the file this object created.
    void discard();

    // The work-file names that runs for `finalPath` use: the prefix and the extension around a
    // random part. The prefix is ".", the final name's stem, cut to keep the whole name within
    // the 255 bytes of a folder entry, and ".quorvex-". Exposed so that tests can plant files that
    // look like a work file.
    static QString namePrefix(const QString &finalPath);
    static QString nameSuffix(const QString &finalPath);
    static constexpr int RandomPartLength = 8;

private:
    void close();

    WorkRecord m_record;
    int m_fd = -1;
};
