/*
 * Carries out the commands that show, hide and fill the tool windows around the main one. The
 * window pointers come in through setWindows(), and until then they are null, so most commands
 * check theirs and do nothing without it. For file info, the selected row's path and the ffmpeg
 * path go to the window, and its probe errors come back here to be shown as a dialog over the main
 * window.
 */
#include "toolwindowcommands.h"

#include "widgets/dialogs.h"
#include "filelistview.h"
#include "formabout.h"
#include "formcmdline.h"
#include "batch/formerrors.h"
#include "formfileinfo.h"
#include "formoptions.h"
#include "batch/formprogress.h"
#include "toolwindow.h"

#include "app/ffmpegpath.h"
#include "ffmpeg/ffmpegnotfound.h"
#include "model/filelistmodel.h"

ToolWindowCommands::ToolWindowCommands(TAppParams &params, FileListModel &model, FileListView &view,
                                       Dialogs &dialogs, QWidget &window)
    : QObject(&window)
    , m_params(params)
    , m_model(model)
    , m_view(view)
    , m_dialogs(dialogs)
    , m_window(window)
{
}

void ToolWindowCommands::setWindows(const ToolWindows &windows)
{
    // Drops the earlier connection, so that setting the same window twice does not show each probe
    // error twice.
    if (m_tools.fileInfo)
        disconnect(m_tools.fileInfo, nullptr, this, nullptr);
    m_tools = windows;
    if (m_tools.fileInfo)
        connect(m_tools.fileInfo, &TFormFileInfo::probeFailed, this, &ToolWindowCommands::showProbeError);
}

bool ToolWindowCommands::closeProgress()
{
    if (!m_tools.progress || !m_tools.progress->isVisible())
        return false;
    m_tools.progress->close();
    return true;
}

void ToolWindowCommands::hideWithMain()
{
    // The file info, errors and command line windows are left as they are.
    if (m_tools.options)
        m_tools.options->hide();
    m_window.hide();
    if (m_tools.progress)
        m_tools.progress->hide();
    if (m_tools.about)
        m_tools.about->hide();
}

void ToolWindowCommands::showWithMain(bool locked)
{
    m_window.show();
    // Only the progress window comes back, and only when locked; options and about stay hidden
    // until asked for.
    if (locked && m_tools.progress)
        m_tools.progress->show();
}

void ToolWindowCommands::closeAll()
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_tools.progress, m_tools.fileInfo, m_tools.errors,
                                                      m_tools.cmdLine, m_tools.options, m_tools.about}) {
        if (w)
            w->close();
    }
}

void ToolWindowCommands::showPreview(const QString &commandLine)
{
    if (m_tools.cmdLine)
        m_tools.cmdLine->showPreview(commandLine);
}

void ToolWindowCommands::actShowHideFormErrorsExecute()
{
    if (m_tools.errors)
        toggleToolWindow(m_tools.errors);
}

void ToolWindowCommands::actShowHideFileInfoExecute()
{
    const QString ffmpeg = GetFFmpegPath(m_params);
    // Checked before the toggle: without ffmpeg the window keeps its present state.
    if (ffmpeg.isEmpty()) {
        m_dialogs.warning(&m_window, FFmpegNotFoundText(m_params.language));
        return;
    }
    if (!m_tools.fileInfo)
        return;
    toggleToolWindow(m_tools.fileInfo);
    const int row = m_view.firstSelectedRow();
    // Visible here means the toggle has just opened it; after closing, or with no row selected,
    // there is nothing to fill.
    if (m_tools.fileInfo->isVisible() && row >= 0)
        showFileInfo(row, ffmpeg);
}

bool ToolWindowCommands::followsSelection() const
{
    return m_tools.fileInfo && m_tools.fileInfo->isVisible() && m_view.firstSelectedRow() >= 0;
}

void ToolWindowCommands::showSelectedFileInfo()
{
    // Call only while followsSelection() is true: neither the window nor the row, which is
    // negative without a selection, is checked here.
    showFileInfo(m_view.firstSelectedRow(), GetFFmpegPath(m_params));
}

void ToolWindowCommands::showFileInfo(int row, const QString &ffmpegPath)
{
    m_tools.fileInfo->showFile(m_model.fullPath(row), ffmpegPath);
}

void ToolWindowCommands::showProbeError(const QString &message)
{
    m_dialogs.error(&m_window, message);
}

void ToolWindowCommands::actShowProgressWindowExecute()
{
    if (m_tools.progress)
        showToolWindow(m_tools.progress);
}

void ToolWindowCommands::actShowOptionsExecute()
{
    // The same key opens and closes it.
    if (m_tools.options)
        m_tools.options->toggle();
}

void ToolWindowCommands::actAboutExecute()
{
    if (m_tools.about)
        showToolWindow(m_tools.about);
}
