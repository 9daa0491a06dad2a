#pragma once

#include <QByteArray>
#include <QString>

// The whole file; empty when it cannot be read (tests compare against expected content).
QByteArray readFileBytes(const QString &path);
// Creates or replaces the file; failing to write fails the running test function.
void writeFileBytes(const QString &path, const QByteArray &bytes);
// A captured encoder report from tests/core/ffmpeg/data/. A missing one stops the test program:
// nothing that follows could be trusted.
QByteArray engineFixture(const QString &name);
