/*
 * Decides which folder holds the program's data and derives the file paths in it. create() uses
 * the folder dataDir() picks, while forDataDir() builds the same layout under a folder the caller
 * names.
 */
#include "app/appparams.h"

#include "util/filesystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

QString dataDir()
{
    // QUORVEX_HOME is taken as the folder itself, whereas "/quorvex" is added to XDG_CONFIG_HOME
    // or ~/.config. An empty variable counts as unset.
    QString dir = qEnvironmentVariable("QUORVEX_HOME");
    if (dir.isEmpty()) {
        QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
        if (config.isEmpty())
            config = QDir::homePath() + QStringLiteral("/.config");
        dir = config + QStringLiteral("/quorvex");
    }
    dir = RemovePathDelimiter(dir);
    QDir().mkpath(dir);
    return dir;
}

QString GetAppDir()
{
    return RemovePathDelimiter(QCoreApplication::applicationDirPath());
}

TAppParams TAppParams::forDataDir(const QString &dir)
{
    TAppParams params;
    const QString base = RemovePathDelimiter(dir);
    params.IniFile = base + QStringLiteral("/Tarnell.ini");
    params.ResolutionsFile = base + QStringLiteral("/Tarnell_resolutions.txt");
    params.ProfilesDir = base + QStringLiteral("/profiles");
    params.LastSessionFile = params.ProfilesDir + QStringLiteral("/__Last.ini");
    params.BatchJournalFile = base + QStringLiteral("/unfinished-batch.json");
    return params;
}

TAppParams TAppParams::create()
{
    return forDataDir(dataDir());
}
