#include "testhome.h"

TestHome::TestHome()
    : m_previous(qgetenv("QUORVEX_HOME"))
    , m_hadPrevious(qEnvironmentVariableIsSet("QUORVEX_HOME"))
{
    qputenv("QUORVEX_HOME", m_dir.path().toLocal8Bit());
}

TestHome::~TestHome()
{
    if (m_hadPrevious)
        qputenv("QUORVEX_HOME", m_previous);
    else
        qunsetenv("QUORVEX_HOME");
}
