#pragma once

#include "app/language.h"

#include <QString>
#include <QtGlobal>

// An RGB colour without pulling in QtGui: 0xRRGGBB.
using RgbColor = quint32;

// The program-wide paths, language and colours. One instance, owned by the application.
struct TAppParams
{
    Language language = Language::English;
    QString FFmpegExe = QStringLiteral("ffmpeg");
    QString IniFile;
    QString ResolutionsFile;
    QString ProfilesDir;
    QString LastSessionFile;
    // The journal of a running batch, left behind when the program dies during one.
    QString BatchJournalFile;
    RgbColor ProgressColor = 0x2B5757;
    RgbColor SuccessColor = 0x0000FF;
    RgbColor FailureColor = 0xFF0000;
    // Files converted at the same time; 0: as many as the machine has cores.
    int SimultaneousConversions = 1;

    // Paths inside the given data folder (created when missing).
    static TAppParams forDataDir(const QString &dataDir);
    // Paths inside the user's data folder: $QUORVEX_HOME, else $XDG_CONFIG_HOME/quorvex,
    // else ~/.config/quorvex.
    static TAppParams create();
};

// The per-user data folder, created when missing.
QString dataDir();

// Folder of the running executable, without a trailing "/".
QString GetAppDir();

// Name of the shortcut files of the Options window.
inline const QString ShortcutFileName = QStringLiteral("quorvex.desktop");
