/*
 * Carries the program's settings between an ini file and the live window. Loading and saving both
 * begin with a snapshot of the parameters and widgets taken by current(): load() hands it to the
 * ini reader and applies what comes back, while save() adds the bottom panel's state and writes it
 * out. The object holds references, so what they refer to must outlive its use.
 */
#include "windowsettingsstore.h"

#include "filelistcontroller.h"
#include "filelistview.h"
#include "settings/settingsbinding.h"

#include "app/appparams.h"
#include "persistence/programsettings.h"

#include <QFileInfo>

WindowSettingsStore::WindowSettingsStore(TAppParams &params, QWidget &window, FileListView &view,
                                         SettingsBinding &settings, FileListController &files, QWidget &bottomPanel)
    : QObject(&window)
    , m_params(params)
    , m_window(window)
    , m_view(view)
    , m_settings(settings)
    , m_files(files)
    , m_bottomPanel(bottomPanel)
{
}

ProgramSettings WindowSettingsStore::current() const
{
    ProgramSettings ps;
    ps.language = m_params.language;
    ps.FFmpegExe = m_params.FFmpegExe;
    ps.SimultaneousConversions = m_params.SimultaneousConversions;
    ps.Maximized = m_window.isMaximized();
    const QRect normal = m_window.normalGeometry();
    // A maximized window reports the bounds it would return to, or its present ones if Qt has no
    // valid normal rectangle.
    ps.WindowBounds = m_window.isMaximized() && normal.isValid() ? normal : QRect(m_window.pos(), m_window.size());
    ps.OutputFormat = m_settings.encoderSettings().OutputFormat;
    ps.Output = m_settings.outputOptions();
    ps.HiddenListColumns.clear();
    for (int i = 0; i < int(ps.ListColumns.size()); ++i) {
        // The view gives a hidden column no width: it comes back at the default one.
        if (m_view.isColumnHidden(i))
            ps.HiddenListColumns.append(i);
        else
            ps.ListColumns[i] = m_view.columnWidth(i);
    }
    ps.GridLines = m_view.showGrid();
    ps.LastDir = m_files.lastDir();
    return ps;
}

void WindowSettingsStore::load(const QRect &screen)
{
    // A field that current() filled and the reader leaves alone is applied below at its present
    // value.
    ProgramSettings ps = current();
    LoadSettingsFromIni(m_params.IniFile, ps, screen);

    m_params.language = ps.language;
    m_params.FFmpegExe = ps.FFmpegExe;
    m_params.SimultaneousConversions = ps.SimultaneousConversions;
    TEncoderSettings s = m_settings.encoderSettings();
    s.OutputFormat = ps.OutputFormat;
    m_settings.setEncoderSettings(s);
    m_window.move(ps.WindowBounds.topLeft());
    m_window.resize(ps.WindowBounds.size());
    // This comes after move() and resize(), so the saved bounds are what the window returns to
    // when it is no longer maximized.
    if (ps.Maximized)
        m_window.setWindowState(m_window.windowState() | Qt::WindowMaximized);
    m_settings.setOutputOptions(ps.Output);
    for (int i = 0; i < int(ps.ListColumns.size()); ++i) {
        if (ps.ListColumns[i] > 0)
            m_view.setColumnWidth(i, ps.ListColumns[i]);
        m_view.setColumnShown(i, !ps.HiddenListColumns.contains(i));
    }
    m_view.setShowGrid(ps.GridLines);
    if (!ps.LastDir.isEmpty() && QFileInfo(ps.LastDir).isDir())
        m_files.setLastDir(ps.LastDir);
    if (!ps.BottomPanelVisible)
        m_bottomPanel.setVisible(m_bottomPanel.isHidden());
}

void WindowSettingsStore::save() const
{
    ProgramSettings ps = current();
    // isHidden() tells whether the panel itself was hidden; isVisible() would also be false
    // whenever the window around it is closed.
    ps.BottomPanelVisible = !m_bottomPanel.isHidden();
    SaveSettingsToIni(ps, m_params.IniFile);
}
