#pragma once

#include <QObject>

class FileListModel;
class FileListView;
class QWidget;
class Dialogs;
class TFormAbout;
class TFormCmdLine;
class TFormErrors;
class TFormFileInfo;
class TFormOptions;
class TFormProgress;
struct TAppParams;

// The tool windows the main window shows and hides. Each may be absent (nullptr); batches need
// the progress and errors windows.
struct ToolWindows
{
    TFormProgress *progress = nullptr;
    TFormFileInfo *fileInfo = nullptr;
    TFormErrors *errors = nullptr;
    TFormCmdLine *cmdLine = nullptr;
    TFormOptions *options = nullptr;
    TFormAbout *about = nullptr;
};

// Shows, hides and fills the main window's tool windows.
class ToolWindowCommands : public QObject
{
    Q_OBJECT

public:
    // Dialogs open over window; the file info window shows the list's selected row.
    ToolWindowCommands(TAppParams &params, FileListModel &model, FileListView &view, Dialogs &dialogs,
                       QWidget &window);

    const ToolWindows &windows() const { return m_tools; }
    void setWindows(const ToolWindows &windows);

    // Closes the progress window when it is shown; false when it is not.
    bool closeProgress();
    // The main window is hidden or shown again: the windows that belong to it follow.
    void hideWithMain();
    void showWithMain(bool locked);
    // Closes them all; they would otherwise keep the program alive.
    void closeAll();
    void showPreview(const QString &commandLine);
    // The file info window follows the list's selection while it is shown.
    bool followsSelection() const;
    void showSelectedFileInfo();

    void actShowHideFormErrorsExecute();
    void actShowHideFileInfoExecute();
    void actShowProgressWindowExecute();
    void actShowOptionsExecute();
    void actAboutExecute();

private:
    void showFileInfo(int row, const QString &ffmpegPath);
    void showProbeError(const QString &message);

    TAppParams &m_params;
    FileListModel &m_model;
    FileListView &m_view;
    Dialogs &m_dialogs;
    QWidget &m_window;
    ToolWindows m_tools;
};
