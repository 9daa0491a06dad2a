#include "persistence/filelists.h"

#include "persistence/textlines.h"
#include "util/filesystem.h"

#include <QCoreApplication>
#include <QFile>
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

} // namespace

bool LoadFileList(const QString &path, QStringList &paths, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QCoreApplication::translate("FileLists", "Cannot open file \"%1\". %2")
                         .arg(path, file.errorString());
        return false;
    }
    paths = ParseFileList(file.readAll());
    return true;
}

QStringList ParseFileList(const QByteArray &bytes)
{
    QStringList paths;
    for (const QString &line : splitLines(decodeText(bytes)))
        paths.append(pathOfLine(line));
    return paths;
}

bool SaveFileList(const QString &path, const QList<TFileListItem> &rows, QString *error)
{
    QString text;
    for (const TFileListItem &row : rows)
        text += RemovePathDelimiter(row.Directory) + u'/' + row.FileName + QLatin1String("\r\n");

    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.commit())
        return true;
    if (error)
        *error = QCoreApplication::translate("FileLists", "Cannot create file \"%1\". %2")
                     .arg(path, file.errorString());
    return false;
}
