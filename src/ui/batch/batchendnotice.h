#pragma once

#include <QString>

#include <functional>

class DesktopNotifier;

// When a batch ends while the user looks elsewhere, the desktop shows its summary.
class BatchEndNotice
{
public:
    // `windowActive` tells whether the program's window has the user's attention.
    BatchEndNotice(std::function<bool()> windowActive, DesktopNotifier &notifier)
        : m_windowActive(std::move(windowActive)), m_notifier(notifier)
    {
    }

    // `summary`: the text that the progress window shows.
    void batchFinished(const QString &summary);

private:
    std::function<bool()> m_windowActive;
    DesktopNotifier &m_notifier;
};
