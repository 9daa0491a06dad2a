/*
 * Switches the application between English source texts and Polish translations, and looks up
 * single texts in a given language. Each switch removes the installed translators before loading
 * again, and a Polish text that cannot be found falls back to its source.
 */
#include "app/translators.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <memory>

Translators::~Translators()
{
    removeAll();
}

void Translators::apply(Language language)
{
    removeAll();
    // Set before the installs, which send LanguageChange, so a handler reading current() then gets
    // the new language.
    m_current = language;
    if (language != Language::Polish)
        return;
    if (m_program.load(QStringLiteral(":/i18n/quorvex_pl.qm")))
        QCoreApplication::installTranslator(&m_program);
    if (m_qt.load(QStringLiteral("qtbase_pl"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&m_qt);
    m_installed = true;
}

QString Translators::text(Language language, const char *context, const char *source)
{
    if (language == Language::Polish) {
        // Loaded once, on the first Polish request, and separate from m_program, so it works while
        // English is installed.
        static const std::unique_ptr<QTranslator> polish = [] {
            auto translator = std::make_unique<QTranslator>();
            static_cast<void>(translator->load(QStringLiteral(":/i18n/quorvex_pl.qm")));
            return translator;
        }();
        const QString translated = polish->translate(context, source);
        if (!translated.isEmpty())
            return translated;
    }
    return QString::fromUtf8(source);
}

void Translators::removeAll()
{
    if (!m_installed)
        return;
    QCoreApplication::removeTranslator(&m_program);
    QCoreApplication::removeTranslator(&m_qt);
    m_installed = false;
}
