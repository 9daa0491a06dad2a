#include "formoptions.h"

#include "app/translators.h"
#include "persistence/programsettings.h"
#include "toolwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QString DesktopPlace = QStringLiteral("Desktop");
const QString MenuPlace = QStringLiteral("Start Menu");
} // namespace

TFormOptions::TFormOptions(TAppParams &params, Translators &translators, QWidget *parent)
    : QDialog(parent)
    , m_params(params)
    , m_translators(translators)
{
    setObjectName(QStringLiteral("FormOptions"));
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    gbShortcuts = new QGroupBox(this);
    chShortcutDesktop = new QCheckBox(gbShortcuts);
    chShortcutStartMenu = new QCheckBox(gbShortcuts);
    auto *shortcutsLayout = new QVBoxLayout(gbShortcuts);
    shortcutsLayout->addWidget(chShortcutDesktop);
    shortcutsLayout->addWidget(chShortcutStartMenu);

    gbLanguage = new QGroupBox(this);
    rbLangEnglish = new QRadioButton(gbLanguage);
    rbLangPolish = new QRadioButton(gbLanguage);
    // The language names are written in their own language and never translated.
    rbLangEnglish->setText(QStringLiteral("English"));
    rbLangPolish->setText(QStringLiteral("Polski"));
    auto *languageLayout = new QVBoxLayout(gbLanguage);
    languageLayout->addWidget(rbLangEnglish);
    languageLayout->addWidget(rbLangPolish);

    gbConversion = new QGroupBox(this);
    lblSimultaneous = new QLabel(gbConversion);
    udSimultaneous = new QSpinBox(gbConversion);
    udSimultaneous->setObjectName(QStringLiteral("udSimultaneous"));
    udSimultaneous->setRange(0, MaxSimultaneousConversions);
    lblSimultaneous->setBuddy(udSimultaneous);
    auto *conversionLayout = new QHBoxLayout(gbConversion);
    conversionLayout->addWidget(lblSimultaneous);
    conversionLayout->addWidget(udSimultaneous);
    conversionLayout->addStretch();

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);

    auto *boxes = new QHBoxLayout;
    boxes->addWidget(gbShortcuts, 3);
    boxes->addWidget(gbLanguage, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(gbConversion);
    layout->addLayout(buttons);

    actEsc = new QAction(this);
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    actClose = new QAction(this);
    addAction(actEsc);
    addAction(actClose);

    connect(chShortcutDesktop, &QCheckBox::clicked, this,
            [this] { chShortcutClick(chShortcutDesktop, DesktopPlace); });
    connect(chShortcutStartMenu, &QCheckBox::clicked, this,
            [this] { chShortcutClick(chShortcutStartMenu, MenuPlace); });
    connect(rbLangEnglish, &QRadioButton::clicked, this, &TFormOptions::rbLangEnglishClick);
    connect(rbLangPolish, &QRadioButton::clicked, this, &TFormOptions::rbLangEnglishClick);
    connect(udSimultaneous, &QSpinBox::valueChanged, this,
            [this](int value) { m_params.SimultaneousConversions = value; });
    connect(btnOK, &QPushButton::clicked, this, &TFormOptions::close);
    connect(actEsc, &QAction::triggered, this, &TFormOptions::close);
    connect(actClose, &QAction::triggered, this, &TFormOptions::close);

    SetLang();
    (m_params.language == Language::Polish ? rbLangPolish : rbLangEnglish)->setChecked(true);
}

void TFormOptions::setCloseShortcut(const QKeySequence &key)
{
    actClose->setShortcut(key);
}

void TFormOptions::toggle()
{
    toggleToolWindow(this);
}

void TFormOptions::InitControls()
{
    const ShortcutPlaces where = places();
    chShortcutDesktop->setChecked(ShortcutExists(DesktopPlace, ShortcutFileName, where));
    chShortcutStartMenu->setChecked(ShortcutExists(MenuPlace, ShortcutFileName, where));
    udSimultaneous->setValue(m_params.SimultaneousConversions);
}

void TFormOptions::SetLang()
{
    setWindowTitle(tr("Options"));
    gbShortcuts->setTitle(tr("Shortcuts"));
    chShortcutDesktop->setText(tr("On the Desktop"));
    chShortcutStartMenu->setText(tr("In the applications menu"));
    gbLanguage->setTitle(tr("Language"));
    gbConversion->setTitle(tr("Conversion"));
    lblSimultaneous->setText(tr("&Simultaneous conversions:"));
    udSimultaneous->setSpecialValueText(tr("All cores"));
}

bool TFormOptions::event(QEvent *event)
{
    // The boxes are a view of two files that may change behind the program's back.
    if (event->type() == QEvent::WindowActivate)
        InitControls();
    return QDialog::event(event);
}

void TFormOptions::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        SetLang();
    QDialog::changeEvent(event);
}

void TFormOptions::showEvent(QShowEvent *event)
{
    InitControls();
    (m_params.language == Language::Polish ? rbLangPolish : rbLangEnglish)->setChecked(true);
    QDialog::showEvent(event);
}

void TFormOptions::chShortcutClick(QCheckBox *box, const QString &place)
{
    const ShortcutPlaces where = places();
    const bool exists = ShortcutExists(place, ShortcutFileName, where);
    if (box->isChecked() && !exists) {
        CreateShortcut(tr("Converts video files for the PSP"), QCoreApplication::applicationFilePath(), place,
                       ShortcutFileName, where);
    } else if (!box->isChecked() && exists) {
        DeleteShortcut(place, ShortcutFileName, where);
    }
}

void TFormOptions::rbLangEnglishClick()
{
    const Language language = rbLangPolish->isChecked() ? Language::Polish : Language::English;
    if (language == m_params.language && m_translators.current() == language)
        return;
    m_params.language = language;
    // Installing the translators posts a LanguageChange to every window; this one goes first.
    m_translators.apply(language);
    SetLang();
    Q_EMIT languageChanged(language);
}

ShortcutPlaces TFormOptions::places() const
{
    return m_places ? *m_places : ShortcutPlaces::fromEnvironment();
}
