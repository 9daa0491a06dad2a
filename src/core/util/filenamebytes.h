#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Linux file names are bytes, and Qt reads them as UTF-8, turning bytes that do not decode into
// U+FFFD. Such a name can then neither be opened nor told apart from others. Names decoded here keep
// every byte that is not part of a valid UTF-8 sequence as the lone surrogate U+DC00 + byte, which a
// valid name never contains, so the name can at least be recognised and shown as it is.
QString decodeFileName(QByteArrayView bytes);

// True when the name holds bytes that decodeFileName could not decode.
bool hasUndecodableBytes(QStringView name);

// The name with every undecodable byte written as \xHH (upper-case hex digits).
QString readableFileName(QStringView name);
