#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

// The window's questions, file pickers and hand-offs to the desktop, behind one seam so that
// tests can answer them without modal loops.
class TDialogs
{
public:
    virtual ~TDialogs() = default;

    // A filter in the "Description|*.a;*.b|..." form of the program's texts.
    struct FileFilter
    {
        QString filter;
        QString defaultSuffix;
    };

    virtual bool askYesNo(QWidget *parent, const QString &text) = 0;
    virtual QStringList openFiles(QWidget *parent, const QString &dir, const FileFilter &filter) = 0;
    virtual QString openFile(QWidget *parent, const QString &dir, const FileFilter &filter) = 0;
    // Asks before replacing an existing file.
    virtual QString saveFile(QWidget *parent, const QString &dir, const FileFilter &filter) = 0;
    virtual QString pickFolder(const QString &start) = 0;
    virtual void error(QWidget *parent, const QString &text) = 0;
    virtual void openUrl(const QUrl &url) = 0;

    // "Description|*.a;*.b|..." as a Qt name filter list.
    static QString qtFilter(const QString &filter);
};

// Qt's own dialogs and QDesktopServices.
class TQtDialogs : public TDialogs
{
public:
    bool askYesNo(QWidget *parent, const QString &text) override;
    QStringList openFiles(QWidget *parent, const QString &dir, const FileFilter &filter) override;
    QString openFile(QWidget *parent, const QString &dir, const FileFilter &filter) override;
    QString saveFile(QWidget *parent, const QString &dir, const FileFilter &filter) override;
    QString pickFolder(const QString &start) override;
    void error(QWidget *parent, const QString &text) override;
    void openUrl(const QUrl &url) override;
};
