#pragma once

#include <QString>
#include <QtGlobal>

// Writes an executable shell script to `path` that stands in for the encoder: "#!/bin/sh", then
// `body`, in which every @CHILD@ becomes the quoted path of the scripted child program. Failing
// to write fails the running test function. Returns `path`.
QString writeFakeEncoder(const QString &path, const QString &body);

// The process id that the child's --write-pid put in `file`; 0 while there is none.
qint64 readPidFile(const QString &file);

// True while `pid` runs; an ended process that was not collected yet counts as ended.
bool processRunning(qint64 pid);
