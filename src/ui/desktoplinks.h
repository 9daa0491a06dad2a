#pragma once

#include "app/appparams.h"

#include <QObject>
#include <QUrl>

class FileListModel;
class FileListView;
class QWidget;
class SettingsBinding;
class Dialogs;

// Hands web pages, folders and the encoder's help file to the desktop; says so when nothing
// could open one.
class DesktopLinks : public QObject
{
    Q_OBJECT

public:
    DesktopLinks(TAppParams &params, SettingsBinding &settings, FileListModel &model, FileListView &view,
                 Dialogs &dialogs, QWidget &window);

    void openUrl(const QUrl &url);
    // A page in the program's language, or one for every language.
    void openPage(QString (*address)(Language));
    void openPage(QString (*address)());

    void actExploreOutDirExecute();
    void actExploreDirectoryExecute();
    void openEncoderHelp();

private:
    TAppParams &m_params;
    SettingsBinding &m_settings;
    FileListModel &m_model;
    FileListView &m_view;
    Dialogs &m_dialogs;
    QWidget &m_window;
};
