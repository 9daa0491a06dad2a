#pragma once

#include "util/runregistry.h"

#include <QString>

// The log files of a two-pass run, in a hidden folder of their own in the result's folder. The
// folder is on record (see WorkRecord) from the moment it is made, so that what the encoder writes
// in it goes when the row ends however it ends, and after a run that died at the next run's
// first work file.
class PassLog
{
public:
    explicit PassLog(const QString &folder);
    ~PassLog();
    PassLog(const PassLog &) = delete;
    PassLog &operator=(const PassLog &) = delete;

    // What the encoders add "-0.log" and the like to; empty when the folder could not be made
    // (errno says why).
    const QString &prefix() const { return m_prefix; }

private:
    QString m_prefix;
    WorkRecord m_folder;
};
