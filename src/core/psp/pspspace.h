#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class FileListModel;
struct BatchJob;

// The free-space check before a batch whose results go to the PSP.
namespace PspSpace {

// Seconds of material in `file`; 0 when unknown. The batch's own probe by default.
using DurationProbe = std::function<double(const QString &file)>;

// What the checked rows of `rows` are expected to take on the stick: per row the size limit
// when it is on, otherwise (video bitrate + audio bitrate) x the probed duration (within the
// time limits), plus a tenth for the container and the rate control's swing and a quarter of a
// megabyte for the thumbnail. A row whose duration cannot be read counts its input's size. The
// results of an earlier run that the job still has to copy count as large as they are.
qint64 expectedBytes(const BatchJob &job, const FileListModel &rows, const DurationProbe &probe = {});

// Empty when `needed` bytes fit into `free`; otherwise the message that says so, in MB.
QString shortfall(qint64 needed, qint64 free, const QString &stick);

} // namespace PspSpace
