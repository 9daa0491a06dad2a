#pragma once

#include "app/messagesink.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QStyle;
class QWidget;

// The window's questions, file pickers and hand-offs to the desktop, behind one seam so that
// tests can answer them without modal loops.
class Dialogs
{
public:
    virtual ~Dialogs() = default;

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
    // A warning box captioned with the program's name.
    virtual void warning(QWidget *parent, const QString &text) = 0;
    // One of `choices`, by its index; -1 when the user cancels.
    virtual int pickOne(QWidget *parent, const QString &text, const QStringList &choices) = 0;
    // False when the desktop has nothing to open it with.
    virtual bool openUrl(const QUrl &url) = 0;

    // "Description|*.a;*.b|..." as a Qt name filter list.
    static QString qtFilter(const QString &filter);
    // The width a window needs for its whole title bar: the title, the program's name that the
    // desktop adds after it, and the buttons.
    static int titleWidth(const QString &title, const QStyle *style);
    // What the title bar shows for `title`: the desktop adds the program's name after a title
    // that does not already end with it.
    static QString shownTitle(const QString &title);
    // The title of the program's message boxes: its name, which the desktop then does not repeat.
    static QString boxTitle();
};

// Qt's own dialogs and QDesktopServices.
class QtDialogs : public Dialogs
{
public:
    bool askYesNo(QWidget *parent, const QString &text) override;
    QStringList openFiles(QWidget *parent, const QString &dir, const FileFilter &filter) override;
    QString openFile(QWidget *parent, const QString &dir, const FileFilter &filter) override;
    QString saveFile(QWidget *parent, const QString &dir, const FileFilter &filter) override;
    QString pickFolder(const QString &start) override;
    void error(QWidget *parent, const QString &text) override;
    void warning(QWidget *parent, const QString &text) override;
    int pickOne(QWidget *parent, const QString &text, const QStringList &choices) override;
    bool openUrl(const QUrl &url) override;
};

// The message for an address or a folder that nothing on the desktop could open.
QString cannotOpenText(const QUrl &url);
// Hands the address or folder to the desktop; a warning box says so when nothing could open it.
void openOnDesktop(QWidget *parent, const QUrl &url);

// Value warnings of the encoder settings, shown as warning boxes owned by a window. After a
// warning about a field, showField takes the user there.
class DialogMessageSink : public MessageSink
{
public:
    DialogMessageSink(Dialogs &dialogs, QWidget *parent, std::function<void(SettingField)> showField = {})
        : m_dialogs(dialogs), m_parent(parent), m_showField(std::move(showField))
    {
    }
    void warning(const QString &text) override { m_dialogs.warning(m_parent, text); }
    void fieldWarning(SettingField field, const QString &text) override
    {
        warning(text);
        if (m_showField)
            m_showField(field);
    }

private:
    Dialogs &m_dialogs;
    QWidget *m_parent;
    std::function<void(SettingField)> m_showField;
};
