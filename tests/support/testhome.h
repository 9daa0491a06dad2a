#pragma once

#include <QList>
#include <QString>
#include <QTemporaryDir>

// Points QUORVEX_HOME and XDG_CACHE_HOME (as "cache" inside it) at a fresh temporary folder for
// the lifetime of the object, so no test reads or writes the user's real data or thumbnails. The
// system and session buses are pointed at nothing meanwhile: no test takes a real sleep lock or
// shows a real notification.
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
    struct Saved
    {
        const char *name;
        QByteArray value;
        bool set;
    };
    void replace(const char *name, const QByteArray &value);
    QList<Saved> m_saved;
};
