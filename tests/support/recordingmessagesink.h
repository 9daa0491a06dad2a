#pragma once

#include "app/messagesink.h"

#include <QStringList>

// Keeps every warning so that a test can check which messages were shown, and how many.
class RecordingMessageSink : public MessageSink
{
public:
    void warning(const QString &text) override { messages << text; }

    QStringList messages;
};
