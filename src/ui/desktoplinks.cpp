/*
 * Turns pages, folders and the help file into URLs and passes them all through openUrl(), the one
 * place that reports a failure. The addresses and folders are worked out at each call, so a
 * changed language, output folder or selection takes effect at once.
 */
#include "desktoplinks.h"

#include "widgets/dialogs.h"
#include "filelistview.h"
#include "settings/settingsbinding.h"

#include "app/settingsmodel.h"
#include "model/filelistmodel.h"

#include <QFileInfo>

DesktopLinks::DesktopLinks(TAppParams &params, SettingsBinding &settings, FileListModel &model, FileListView &view,
                           Dialogs &dialogs, QWidget &window)
    : QObject(&window)
    , m_params(params)
    , m_settings(settings)
    , m_model(model)
    , m_view(view)
    , m_dialogs(dialogs)
    , m_window(window)
{
}

void DesktopLinks::openUrl(const QUrl &url)
{
    if (!m_dialogs.openUrl(url))
        m_dialogs.warning(&m_window, cannotOpenText(url));
}

void DesktopLinks::openPage(QString (*address)(Language))
{
    openUrl(QUrl(address(m_params.language)));
}

void DesktopLinks::openPage(QString (*address)())
{
    openUrl(QUrl(address()));
}

void DesktopLinks::actExploreOutDirExecute()
{
    // An output folder that is not set or does not exist yet gives way to the default one.
    const QString current = m_settings.outDir();
    const bool exists = !current.isEmpty() && QFileInfo(current).isDir();
    openUrl(QUrl::fromLocalFile(exists ? current : DefaultOutDir()));
}

void DesktopLinks::actExploreDirectoryExecute()
{
    // Negative when no row is selected; nothing is opened then.
    const int row = m_view.firstSelectedRow();
    if (row >= 0)
        openUrl(QUrl::fromLocalFile(m_model.row(row).Directory));
}

void DesktopLinks::openEncoderHelp()
{
    const QString help = GetAppDir() + QStringLiteral("/ffmpeg_help.txt");
    // Without the file nothing happens, not even a warning.
    if (QFileInfo(help).isFile())
        openUrl(QUrl::fromLocalFile(help));
}
