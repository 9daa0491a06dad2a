#pragma once

#include <QString>
#include <QTemporaryDir>

// Points QUORVEX_HOME at a fresh temporary folder for the lifetime of the object,
// so no test reads or writes the user's real data folder.
class TestHome
{
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome &) = delete;
    TestHome &operator=(const TestHome &) = delete;

    QString path() const { return m_dir.path(); }
    // A path inside the temporary folder.
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};
