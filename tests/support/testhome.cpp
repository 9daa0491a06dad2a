#include "testhome.h"

TestHome::TestHome()
{
    replace("QUORVEX_HOME", m_dir.path().toLocal8Bit());
    // Pictures of listed files go to the desktop's thumbnail cache, here an empty one of the test's own.
    replace("XDG_CACHE_HOME", m_dir.filePath(QStringLiteral("cache")).toLocal8Bit());
    const QByteArray nowhere = "unix:path=" + m_dir.filePath(QStringLiteral("no-bus")).toLocal8Bit();
    replace("DBUS_SYSTEM_BUS_ADDRESS", nowhere);
    replace("DBUS_SESSION_BUS_ADDRESS", nowhere);
}

TestHome::~TestHome()
{
    for (const Saved &saved : std::as_const(m_saved)) {
        if (saved.set)
            qputenv(saved.name, saved.value);
        else
            qunsetenv(saved.name);
    }
}

void TestHome::replace(const char *name, const QByteArray &value)
{
    m_saved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
    qputenv(name, value);
}
