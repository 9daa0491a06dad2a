#pragma once

#include <QObject>

#include <functional>

class Dialogs;
class MessageSink;
class QMainWindow;
class QSystemTrayIcon;
class SettingsBinding;
class SettingsPanels;
class ToolWindowCommands;

// The main window's own commands: Esc, the tray, the bottom panel, the command-line preview and
// the output folder's browse dialog.
class WindowCommands : public QObject
{
    Q_OBJECT

public:
    // `locked` tells whether a batch holds the window.
    WindowCommands(QMainWindow &window, ToolWindowCommands &tools, SettingsBinding &settings, SettingsPanels &panels,
                   Dialogs &dialogs, MessageSink &messages, std::function<bool()> locked);

    // nullptr: no tray; minimising then goes to the task bar.
    void setTray(QSystemTrayIcon *tray) { m_tray = tray; }

    void actEscExecute();
    void actMinimizeToTrayExecute();
    void actShowHideMainWindowExecute();
    void actShowHideBottomPanelExecute();
    void actShowCmdLineExecute();
    void actBrowseOutDirExecute();

Q_SIGNALS:
    // The main window was hidden or shown again.
    void visibilityChanged();
    // The preview was built; a value it refused has been reported.
    void previewShown();
    // The bottom panel was shown or hidden.
    void bottomPanelToggled();

private:
    QMainWindow &m_window;
    ToolWindowCommands &m_tools;
    SettingsBinding &m_settings;
    SettingsPanels &m_panels;
    Dialogs &m_dialogs;
    MessageSink &m_messages;
    std::function<bool()> m_locked;
    QSystemTrayIcon *m_tray = nullptr;
};
