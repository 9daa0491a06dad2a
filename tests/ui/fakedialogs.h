#pragma once

#include "widgets/dialogs.h"

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

// Answers the main window's questions and records what it shows or hands to the desktop.
class FakeDialogs : public Dialogs
{
public:
    struct State
    {
        bool answer = false;
        // Runs while a question waits for its answer, as the rest of the world goes on meanwhile.
        std::function<void()> whileAsking;
        int questions = 0;
        QStringList questionTexts;
        QStringList filesToOpen;
        QString fileToSave;
        QStringList errors;
        QStringList warnings;
        QList<QUrl> opened;
        // What openUrl answers: false as on a desktop without a browser or file manager.
        bool openSucceeds = true;
        // Filter and folder of the last save dialog.
        QString saveFilter;
        QString saveSuffix;
        QString saveDir;
        // What pickOne answers, and the choices it was offered.
        int pick = 0;
        QList<QStringList> pickChoices;
    };
    explicit FakeDialogs(State &state) : m_state(state) {}

    bool askYesNo(QWidget *, const QString &text) override
    {
        ++m_state.questions;
        m_state.questionTexts.append(text);
        if (m_state.whileAsking)
            m_state.whileAsking();
        return m_state.answer;
    }
    QStringList openFiles(QWidget *, const QString &, const FileFilter &) override { return m_state.filesToOpen; }
    QString openFile(QWidget *, const QString &, const FileFilter &) override { return m_state.filesToOpen.value(0); }
    QString saveFile(QWidget *, const QString &dir, const FileFilter &filter) override
    {
        m_state.saveDir = dir;
        m_state.saveFilter = filter.filter;
        m_state.saveSuffix = filter.defaultSuffix;
        return m_state.fileToSave;
    }
    QString pickFolder(const QString &) override { return {}; }
    void error(QWidget *, const QString &text) override { m_state.errors.append(text); }
    void warning(QWidget *, const QString &text) override { m_state.warnings.append(text); }
    int pickOne(QWidget *, const QString &, const QStringList &choices) override
    {
        m_state.pickChoices.append(choices);
        return m_state.pick;
    }
    bool openUrl(const QUrl &url) override
    {
        m_state.opened.append(url);
        return m_state.openSucceeds;
    }

private:
    State &m_state;
};
