#pragma once

#include "platform/desktopnotifier.h"

#include <QList>
#include <QStringList>

// Records the notifications instead of showing them.
class FakeNotifier : public DesktopNotifier
{
public:
    void notify(const QString &title, const QString &text) override { sent.append({title, text}); }

    // Title and text of each notification.
    QList<QStringList> sent;
};
