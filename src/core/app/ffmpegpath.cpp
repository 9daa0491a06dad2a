#include "app/ffmpegpath.h"

#include <QFileInfo>
#include <QStandardPaths>

namespace {

bool isExecutableFile(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString GetFFmpegPath(const TAppParams &params, const QString &appDir)
{
    const QString exe = params.FFmpegExe;
    if (exe.isEmpty())
        return {};
    if (exe.contains(QLatin1Char('/')))
        return isExecutableFile(exe) ? exe : QString();

    // appDir has no trailing "/" (the root folder is ""), so joining always gives a valid path.
    const QString beside = appDir + QLatin1Char('/') + exe;
    if (isExecutableFile(beside))
        return beside;
    return QStandardPaths::findExecutable(exe);
}

QString GetFFmpegPath(const TAppParams &params)
{
    return GetFFmpegPath(params, GetAppDir());
}
