#include "persistence/filelists.h"

#include "util/filenamebytes.h"
#include "util/filesystem.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString pathOfLine(const QString &line)
{
    const qsizetype slash = line.lastIndexOf(u'/');
    if (slash < 0)
        return line;
    const QString folder = RemovePathDelimiter(line.left(slash));
    // A file in the root folder has an empty folder part; it must stay absolute.
    if (folder.isEmpty())
        return line.startsWith(u'/') ? u'/' + line.mid(slash + 1) : line.mid(slash + 1);
    return folder + u'/' + line.mid(slash + 1);
}

// The lines of the file without their ends (CR LF, LF or CR) and without a leading UTF-8 byte order mark.
QList<QByteArray> splitByteLines(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes.at(i);
        if (c != '\r' && c != '\n')
            continue;
        lines.append(bytes.sliced(start, i - start).toByteArray());
        if (c == '\r' && i + 1 < bytes.size() && bytes.at(i + 1) == '\n')
            ++i;
        start = i + 1;
    }
    if (start < bytes.size())
        lines.append(bytes.sliced(start).toByteArray());
    return lines;
}

} // namespace

bool LoadFileList(const QString &path, QStringList &paths, QString *error)
{
    // A device or a pipe could be endless, and a huge file is no list: refuse both before reading.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        if (error)
            *error = QCoreApplication::translate("FileLists", "Cannot read file list \"%1\": it is not a regular file.")
                         .arg(readableFileName(path));
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QCoreApplication::translate("FileLists", "Cannot open file \"%1\". %2")
                         .arg(readableFileName(path), file.errorString());
        return false;
    }
    const QByteArray bytes = file.read(MaxFileListSize + 1);
    if (bytes.size() > MaxFileListSize) {
        if (error)
            *error = QCoreApplication::translate("FileLists", "Cannot read file list \"%1\": it is larger than %2 MiB.")
                         .arg(readableFileName(path))
                         .arg(MaxFileListSize / (1024 * 1024));
        return false;
    }
    paths = ParseFileList(bytes, info.absolutePath());
    return true;
}

QStringList ParseFileList(const QByteArray &bytes, const QString &folder)
{
    QStringList paths;
    for (const QByteArray &lineBytes : splitByteLines(bytes)) {
        // Each line is a file name as the file system spells it, so it is decoded like one.
        const QString line = decodeFileName(lineBytes);
        if (line.trimmed().isEmpty())
            continue;
        paths.append(pathOfLine(line.startsWith(u'/') || folder.isEmpty() ? line : folder + u'/' + line));
    }
    return paths;
}

bool SaveFileList(const QString &path, const QList<FileListItem> &rows, QString *error)
{
    QString text;
    for (const FileListItem &row : rows)
        text += RemovePathDelimiter(row.Directory) + u'/' + row.FileName + QLatin1String("\r\n");

    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit())
        return true;
    if (error)
        *error = QCoreApplication::translate("FileLists", "Cannot create file \"%1\". %2")
                     .arg(path, file.errorString());
    return false;
}
