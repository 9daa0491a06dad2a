#pragma once

#include <QList>
#include <QObject>
#include <QStringList>
#include <QUrl>

class FileListModel;
class FileListView;
class QWidget;
class Dialogs;

// The list of files to convert: adding (by dialog, by dropping, from a saved list), removing,
// checking, and saving the list.
class FileListController : public QObject
{
    Q_OBJECT

public:
    // Dialogs open over window.
    FileListController(FileListModel &model, FileListView &view, Dialogs &dialogs, QWidget &window);

    bool AddToList(const QString &fileName);
    // Adds the files that checkFileForList lets through and names the others in one warning.
    void addFiles(const QStringList &paths);
    void WMDropFiles(const QList<QUrl> &urls);
    bool loadFileListFrom(const QString &path);
    bool saveFileListTo(const QString &path);
    // Starting folder of the Add files and script dialogs: the folder of the last file added.
    QString lastDir() const { return m_lastDir; }
    void setLastDir(const QString &dir) { m_lastDir = dir; }

    // Before Convert: checked rows that a batch converted already are converted again or left
    // out, as the user answers. False when the user cancels.
    bool settleConvertedRows();

    void actAddFilesExecute();
    void actRemoveCheckedExecute();
    void actRemoveSelectedExecute();
    void actCheckAllExecute();
    void actInvertSelectionExecute();
    void actLoadFileListExecute();
    void actSaveFileListExecute();

Q_SIGNALS:
    // The rows or their checks changed.
    void changed();

private:
    // Adds the files that may become rows; the texts for the others are appended to refused.
    void admitFiles(const QStringList &paths, QStringList &refused);
    // Reads a list and admits its files; an unreadable list gets an error box and returns false.
    bool appendFileList(const QString &path, QStringList &refused);
    void reportRefused(const QStringList &refused);

    FileListModel &m_model;
    FileListView &m_view;
    Dialogs &m_dialogs;
    QWidget &m_window;
    QString m_lastDir;
};
