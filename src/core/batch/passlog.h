#pragma once

#include <QString>

// The log files of a two-pass run, in the result's folder, removed when the row ends however it
// ends. An empty file reserves their name, which stays short whatever the result's name.
class PassLog
{
public:
    explicit PassLog(const QString &folder);
    ~PassLog();
    PassLog(const PassLog &) = delete;
    PassLog &operator=(const PassLog &) = delete;

    // Empty when the reservation failed (errno says why).
    const QString &prefix() const { return m_prefix; }

private:
    QString m_prefix;
};
