#pragma once

#include <QString>
#include <QStringList>

// Where the user's special folders are. Taken from the environment by default; tests build their
// own so that nothing outside a temporary folder is read or written.
struct ShortcutPlaces
{
    QString home;             // $HOME
    QString xdgConfigHome;    // $XDG_CONFIG_HOME, may be empty
    QString xdgDataHome;      // $XDG_DATA_HOME, may be empty
    QString userDirProgram = QStringLiteral("xdg-user-dir"); // empty: do not ask it

    static ShortcutPlaces fromEnvironment();

    // The folder for a value name: "Desktop" is the user's desktop (xdg-user-dir DESKTOP, else
    // XDG_DESKTOP_DIR of user-dirs.dirs, else ~/Desktop); "Start Menu" is the applications menu
    // ($XDG_DATA_HOME/applications, else ~/.local/share/applications). Empty for other names
    // or when HOME is unknown.
    QString folder(const QString &valueName) const;
};

// True when folder + "/" + linkName exists.
bool ShortcutExists(const QString &valueName, const QString &linkName,
                    const ShortcutPlaces &places = ShortcutPlaces::fromEnvironment());

// Writes a desktop entry starting target (made absolute) with the given description as comment,
// creating the folder (one level) when missing, and marks it runnable. Failures are silent.
void CreateShortcut(const QString &description, const QString &target, const QString &valueName,
                    const QString &linkName,
                    const ShortcutPlaces &places = ShortcutPlaces::fromEnvironment());

// Deletes the entry when it exists. Failures are silent.
void DeleteShortcut(const QString &valueName, const QString &linkName,
                    const ShortcutPlaces &places = ShortcutPlaces::fromEnvironment());

// The text of the desktop entry for target (an absolute path).
QString DesktopEntryText(const QString &description, const QString &target);

// target as one quoted argument of an Exec key, with the escapes of the desktop entry format.
QString DesktopExecArgument(const QString &target);

// The MIME types of the files the program accepts, for the MimeType key.
const QStringList &DesktopEntryMimeTypes();
