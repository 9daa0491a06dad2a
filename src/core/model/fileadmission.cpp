/*
 * Screens a path before it joins the file list and words the refusal: checkFileForList returns the
 * first reason that applies, or None, and fileRefusalText turns that reason into a translated
 * message.
 */
#include "model/fileadmission.h"

#include "model/filelistmodel.h"
#include "util/filenamebytes.h"

#include <QCoreApplication>
#include <QFileInfo>

FileRefusal checkFileForList(const QString &path)
{
    if (hasUndecodableBytes(path))
        return FileRefusal::UndecodableName;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return FileRefusal::Missing;
    // A folder can carry a video extension, such as "clip.avi", so this test comes before the type
    // check, which goes by the name.
    if (info.isDir())
        return FileRefusal::Folder;
    if (!FileListModel::IsSupportedFile(path))
        return FileRefusal::Unsupported;
    return FileRefusal::None;
}

QString fileRefusalText(FileRefusal why, const QString &path)
{
    const QString name = readableFileName(path);
    switch (why) {
    // None has no message, so the readable name alone comes back.
    case FileRefusal::None:
        break;
    case FileRefusal::UndecodableName:
        return QCoreApplication::translate("FileAdmission", "file name is not valid UTF-8: %1").arg(name);
    case FileRefusal::Missing:
        return QCoreApplication::translate("FileAdmission", "no such file: %1").arg(name);
    case FileRefusal::Folder:
        return QCoreApplication::translate("FileAdmission", "a folder, not a video file: %1").arg(name);
    case FileRefusal::Unsupported:
        return QCoreApplication::translate("FileAdmission", "not a supported video file: %1").arg(name);
    }
    return name;
}
