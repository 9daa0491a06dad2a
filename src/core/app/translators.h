#pragma once

#include "app/language.h"

#include <QTranslator>

// Installs the program's Polish texts (embedded) and Qt's own Polish translation, or removes them.
// Owned by the program's entry; every window reacts through QEvent::LanguageChange.
class Translators
{
public:
    Translators() = default;
    ~Translators();
    Translators(const Translators &) = delete;
    Translators &operator=(const Translators &) = delete;

    void apply(Language language);
    Language current() const { return m_current; }
    // A program text in the given language, whichever language is installed.
    static QString text(Language language, const char *context, const char *source);

private:
    void removeAll();

    QTranslator m_program;
    QTranslator m_qt;
    bool m_installed = false;
    Language m_current = Language::English;
};
