#include "app/translators.h"

#include <QCoreApplication>
#include <QLibraryInfo>

Translators::~Translators()
{
    removeAll();
}

void Translators::apply(Language language)
{
    removeAll();
    m_current = language;
    if (language != Language::Polish)
        return;
    if (m_program.load(QStringLiteral(":/i18n/quorvex_pl.qm")))
        QCoreApplication::installTranslator(&m_program);
    if (m_qt.load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qt);
    m_installed = true;
}

void Translators::removeAll()
{
    if (!m_installed)
        return;
    QCoreApplication::removeTranslator(&m_program);
    QCoreApplication::removeTranslator(&m_qt);
    m_installed = false;
}
