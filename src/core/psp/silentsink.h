#pragma once

#include "app/messagesink.h"

// For reading numbers and names off the settings before or after a batch: the batch itself
// reports what is wrong with them.
class SilentSink : public MessageSink
{
public:
    void warning(const QString &) override {}
};
