/*
 * Carries out the main window's commands by passing them on to the tool windows, settings, panels
 * and dialogs it was given. It holds references to these, so they must stay alive as long as
 * commands can run. Commands that change what is visible emit a signal afterwards, so listeners
 * see the new state.
 */
#include "windowcommands.h"

#include "widgets/dialogs.h"
#include "settings/settingsbinding.h"
#include "settings/settingspanels.h"
#include "toolwindowcommands.h"

#include "app/settingsmodel.h"
#include "ffmpeg/argumentbuilder.h"
#include "ffmpeg/cmdlinepreview.h"
#include "ffmpeg/numbercheck.h"
#include "util/filesystem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMainWindow>
#include <QSystemTrayIcon>

#include <utility>

// `locked` must hold a callable, as the commands call it without checking for an empty function.
WindowCommands::WindowCommands(QMainWindow &window, ToolWindowCommands &tools, SettingsBinding &settings,
                               SettingsPanels &panels, Dialogs &dialogs, MessageSink &messages,
                               std::function<bool()> locked)
    : QObject(&window)
    , m_window(window)
    , m_tools(tools)
    , m_settings(settings)
    , m_panels(panels)
    , m_dialogs(dialogs)
    , m_messages(messages)
    , m_locked(std::move(locked))
{
}

void WindowCommands::actEscExecute()
{
    if (m_locked())
        return;
    // A true result uses up this Esc, so the question about closing comes only when
    // closeProgress() returned false.
    if (m_tools.closeProgress())
        return;
    if (m_dialogs.askYesNo(&m_window, QCoreApplication::translate("TFormMain", "Close application?")))
        m_window.close();
}

void WindowCommands::actMinimizeToTrayExecute()
{
    // Without a tray the hidden window could never come back: use the task bar instead.
    if (m_tray && m_tray->isVisible())
        m_window.hide();
    else
        m_window.showMinimized();
}

void WindowCommands::actShowHideMainWindowExecute()
{
    if (m_window.isVisible())
        m_tools.hideWithMain();
    else
        m_tools.showWithMain(m_locked());
    Q_EMIT visibilityChanged();
}

void WindowCommands::actShowHideBottomPanelExecute()
{
    // The layout keeps the profile row directly above the panel either way.
    m_panels.setVisible(m_panels.isHidden());
    Q_EMIT bottomPanelToggled();
}

void WindowCommands::actShowCmdLineExecute()
{
    // Built anew from the current settings on each call, with m_messages passed along for the
    // builder's warnings.
    const ArgumentBuilder builder(m_settings.encoderSettings(), m_settings.resolutions(), m_messages,
                                  systemDecimalSeparator());
    m_tools.showPreview(CmdLinePreviewText(builder));
    Q_EMIT previewShown();
}

void WindowCommands::actBrowseOutDirExecute()
{
    const QString current = m_settings.outDir();
    // An output folder that is unset or no longer exists would be a poor start, so the default one
    // is used instead.
    const QString start = !current.isEmpty() && QFileInfo(current).isDir() ? current : DefaultOutDir();
    const QString picked = m_dialogs.pickFolder(start);
    const QString dir = RemovePathDelimiter(picked);
    // An empty pick means the user cancelled, and the setting stays. If removing the delimiter
    // leaves nothing of a real pick, the pick was the root, so "/" is put back.
    if (!picked.isEmpty())
        m_settings.setOutDir(dir.isEmpty() ? QStringLiteral("/") : dir);
}
