/*
 * Keeps the options dialog in step with the shortcut files, the shared TAppParams and the
 * connected sticks. Changes take effect as soon as they are made, so OK merely closes the window.
 * InitControls reads the shortcuts, the conversion count and the sticks afresh on showing and on
 * activation. A click on a shortcut box creates or deletes a file, and a click on a language
 * button updates m_params, installs the translators and then emits languageChanged.
 */
#include "formoptions.h"
#include "ui_formoptions.h"

#include "app/translators.h"
#include "persistence/programsettings.h"
#include "platform/udisks.h"
#include "widgets/screenfit.h"
#include "toolwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {
const QString DesktopPlace = QStringLiteral("Desktop");
const QString MenuPlace = QStringLiteral("Start Menu");
} // namespace

TFormOptions::TFormOptions(TAppParams &params, Translators &translators, QWidget *parent)
    : QDialog(parent)
    , m_params(params)
    , m_translators(translators)
    , ui(std::make_unique<Ui::TFormOptions>())
{
    ui->setupUi(this);
    keepOnScreen(*this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Files converted at the same time; 0 shows "All cores".
    ui->udSimultaneous->setRange(0, MaxSimultaneousConversions);

    addEscapeCommand(*this);
    m_close = addCloseCommand(*this);

    // clicked reports the user's clicks but not setChecked, so the refresh in InitControls never
    // creates or deletes a shortcut.
    connect(ui->chShortcutDesktop, &QCheckBox::clicked, this,
            [this] { chShortcutClick(ui->chShortcutDesktop, DesktopPlace); });
    connect(ui->chShortcutStartMenu, &QCheckBox::clicked, this,
            [this] { chShortcutClick(ui->chShortcutStartMenu, MenuPlace); });
    connect(ui->rbLangEnglish, &QRadioButton::clicked, this, &TFormOptions::rbLangEnglishClick);
    connect(ui->rbLangPolish, &QRadioButton::clicked, this, &TFormOptions::rbLangEnglishClick);
    // valueChanged also fires when InitControls calls setValue; that merely writes the box's value
    // back to m_params, held within the range set above.
    connect(ui->udSimultaneous, &QSpinBox::valueChanged, this,
            [this](int value) { m_params.SimultaneousConversions = value; });
    connect(ui->btnOK, &QPushButton::clicked, this, &TFormOptions::close);

    checkCurrentLanguage();
}

TFormOptions::~TFormOptions() = default;

void TFormOptions::setCloseShortcut(const QKeySequence &key)
{
    m_close->setShortcut(key);
}

void TFormOptions::toggle()
{
    toggleToolWindow(this);
}

void TFormOptions::InitControls()
{
    const ShortcutPlaces where = places();
    ui->chShortcutDesktop->setChecked(ShortcutExists(DesktopPlace, ShortcutFileName, where));
    ui->chShortcutStartMenu->setChecked(ShortcutExists(MenuPlace, ShortcutFileName, where));
    ui->udSimultaneous->setValue(m_params.SimultaneousConversions);
    showPspSticks();
}

void TFormOptions::showPspSticks()
{
    const QList<PspStick> sticks = findPspSticks(UDisksSticks());
    if (sticks.isEmpty()) {
        ui->lblPspStick->setText(tr("No PSP found. Connect it in USB mode:\nit appears as a memory stick with a "
                                    "PSP folder."));
        return;
    }
    QStringList lines;
    for (const PspStick &stick : sticks)
        lines << stick.description();
    ui->lblPspStick->setText(lines.join(QLatin1Char('\n')));
}

void TFormOptions::SetLang()
{
    // The stick text is put together in code, so it has to be worded again after the form's own
    // texts.
    ui->retranslateUi(this);
    showPspSticks();
}

void TFormOptions::checkCurrentLanguage()
{
    (m_params.language == Language::Polish ? ui->rbLangPolish : ui->rbLangEnglish)->setChecked(true);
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
    // The window can be shown without being activated, and the language may have been changed
    // elsewhere while it was hidden, so both views are refreshed here.
    InitControls();
    checkCurrentLanguage();
    QDialog::showEvent(event);
}

void TFormOptions::chShortcutClick(QCheckBox *box, const QString &place)
{
    // The disk is asked again at the click, because the box may be out of date. A box just ticked
    // for a shortcut that already exists therefore writes nothing.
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
    // Both radio buttons lead here, so the choice is read from the Polish button and not from the
    // sender.
    const Language language = ui->rbLangPolish->isChecked() ? Language::Polish : Language::English;
    // Both have to agree before the click is ignored: if m_params already says Polish while the
    // translators still run English, a click on Polish still installs it.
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
    // Without places set by setShortcutPlaces, the environment is read again on each call.
    return m_places ? *m_places : ShortcutPlaces::fromEnvironment();
}
