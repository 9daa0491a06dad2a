#pragma once

#include <QObject>
#include <QPointer>

class Dialogs;
class FileListModel;
class FileListView;
class MessageSink;
class SettingsBinding;
class TFormPreview;
struct TAppParams;

// "Preview": a stretch of the list's selected file converted with the current settings, shown in
// a window of its own. One preview at a time: a new one closes the window of the last.
class PreviewCommand : public QObject
{
    Q_OBJECT

public:
    PreviewCommand(TAppParams &params, SettingsBinding &settings, FileListModel &model, FileListView &view,
                   Dialogs &dialogs, MessageSink &messages, QWidget &window);

    void actPreviewExecute();
    // The window of the latest preview; nullptr once it was closed.
    TFormPreview *window() const;
    // Closes the window, which ends its preview; it would otherwise keep the program alive.
    void closeWindow();

Q_SIGNALS:
    // A setting the preview needs was refused; its warning has been shown.
    void settingsRefused();

private:
    TAppParams &m_params;
    SettingsBinding &m_settings;
    FileListModel &m_model;
    FileListView &m_view;
    Dialogs &m_dialogs;
    MessageSink &m_messages;
    QWidget &m_window;
    QPointer<TFormPreview> m_form;
};
