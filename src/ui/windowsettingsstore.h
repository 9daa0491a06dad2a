#pragma once

#include <QObject>
#include <QRect>

class FileListController;
class FileListView;
class QWidget;
class SettingsBinding;
struct TAppParams;
struct ProgramSettings;

// The program settings file: the language and the encoder, the window's size and place, the
// list's columns, the output options and format, the last folder and whether the bottom panel
// shows. Read into the window at the start, written from it at the end.
class WindowSettingsStore : public QObject
{
    Q_OBJECT

public:
    WindowSettingsStore(TAppParams &params, QWidget &window, FileListView &view, SettingsBinding &settings,
                        FileListController &files, QWidget &bottomPanel);

    // Bounds that do not fit on screen are replaced.
    void load(const QRect &screen);
    void save() const;

private:
    // The settings as the window shows them now.
    ProgramSettings current() const;

    TAppParams &m_params;
    QWidget &m_window;
    FileListView &m_view;
    SettingsBinding &m_settings;
    FileListController &m_files;
    QWidget &m_bottomPanel;
};
