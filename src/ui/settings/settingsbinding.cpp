/*
 * Creates the output controls of the middle panel and converts between them and TOutputOptions,
 * while the encoder settings are passed through to SettingsPanels. The constructor leaves m_panels
 * null, so attach() must run before the encoder settings, value lists, enable states,
 * retranslate() or updating() are used. The output lists are filled by setValueLists() or
 * retranslate(), and a choice can be set only after that. User clicks on the folder buttons and
 * refresh requests from the panels both leave as changed().
 */
#include "settings/settingsbinding.h"

#include "settings/settingspanels.h"

#include "app/valuelists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Makes a control owned by its parent and gives it an object name, by which it can be found or
// styled.
template <typename T>
T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

} // namespace

SettingsBinding::SettingsBinding(QWidget &pnMid, QGridLayout &grid)
    : QObject(&pnMid)
{
    lblIfOutputExists = named<QLabel>(&pnMid, "lblIfOutputExists");
    cbOutputExists = named<QComboBox>(&pnMid, "cbOutputExists");
    lblAfterConversion = named<QLabel>(&pnMid, "lblAfterConversion");
    cbAfterConversion = named<QComboBox>(&pnMid, "cbAfterConversion");
    lblIfOutputExists->setBuddy(cbOutputExists);
    lblAfterConversion->setBuddy(cbAfterConversion);
    grid.addWidget(lblIfOutputExists, 0, 0);
    grid.addWidget(cbOutputExists, 0, 1);
    grid.addWidget(lblAfterConversion, 1, 0);
    grid.addWidget(cbAfterConversion, 1, 1);
    // Under the list it belongs to; the row below is the profile's.
    chkEjectPsp = named<QCheckBox>(&pnMid, "chkEjectPsp");
    grid.addWidget(chkEjectPsp, 2, 1);
    // The eject box is hidden and disabled unless copying to the PSP is chosen. Its tick is not
    // cleared, so it comes back as it was, and outputOptions() reads it even while hidden.
    const auto ejectOnlyWithCopy = [this] {
        const bool copy = afterConversionAction(cbAfterConversion->currentIndex()) == AfterConversionAction::CopyToPsp;
        chkEjectPsp->setEnabled(copy);
        chkEjectPsp->setVisible(copy);
    };
    connect(cbAfterConversion, &QComboBox::currentIndexChanged, this, ejectOnlyWithCopy);
    // Run once by hand, because no index change has been signalled yet and the box would otherwise
    // start out visible.
    ejectOnlyWithCopy();

    gbOutputDir = named<QGroupBox>(&pnMid, "gbOutputDir");
    auto *out = new QGridLayout(gbOutputDir);
    rbOutDirIsInDir = named<QRadioButton>(gbOutputDir, "rbOutDirIsInDir");
    rbOutDir = named<QRadioButton>(gbOutputDir, "rbOutDir");
    edOutDir = named<QLineEdit>(gbOutputDir, "edOutDir");
    btnBrowseOutDir = named<QPushButton>(gbOutputDir, "btnBrowseOutDir");
    btnExplore = named<QPushButton>(gbOutputDir, "btnExplore");
    out->addWidget(rbOutDirIsInDir, 0, 0, 1, 4);
    out->addWidget(rbOutDir, 1, 0);
    out->addWidget(edOutDir, 1, 1);
    out->addWidget(btnBrowseOutDir, 1, 2);
    out->addWidget(btnExplore, 1, 3);
    // Spans rows 0 and 1 beside the two lists; its column is the one that stretches, so the folder
    // field gets the spare width.
    grid.addWidget(gbOutputDir, 0, 2, 2, 1);
    grid.setColumnStretch(2, 1);

    // clicked() is not emitted by setChecked(), so setOutputOptions() can set these buttons
    // without raising changed().
    connect(rbOutDirIsInDir, &QRadioButton::clicked, this, &SettingsBinding::changed);
    connect(rbOutDir, &QRadioButton::clicked, this, &SettingsBinding::changed);
}

// Must be called once, before anything that uses the panels; a second call would add another
// connection. The panels are not owned here.
void SettingsBinding::attach(SettingsPanels &panels)
{
    m_panels = &panels;
    connect(m_panels, &SettingsPanels::refreshRequested, this, &SettingsBinding::changed);
}

TEncoderSettings SettingsBinding::encoderSettings() const
{
    return m_panels->settings();
}

void SettingsBinding::setEncoderSettings(const TEncoderSettings &settings)
{
    m_panels->setSettings(settings);
}

TOutputOptions SettingsBinding::outputOptions() const
{
    TOutputOptions o;
    // The lists show the choices in their stored order.
    o.OutputExists = outputExistsRule(cbOutputExists->currentIndex());
    o.AfterConversion = afterConversionAction(cbAfterConversion->currentIndex());
    o.EjectPsp = chkEjectPsp->isChecked();
    o.OutIn = rbOutDirIsInDir->isChecked();
    o.OutDir = edOutDir->text();
    return o;
}

void SettingsBinding::setOutputOptions(const TOutputOptions &o)
{
    const UpdatingControlsScope scope = updating();
    // An index outside the list selects nothing. This includes a list that is still empty, so the
    // lists must be filled before the options are set.
    const auto pick = [](QComboBox *combo, int index) {
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    };
    pick(cbOutputExists, storedChoice(o.OutputExists));
    pick(cbAfterConversion, storedChoice(o.AfterConversion));
    chkEjectPsp->setChecked(o.EjectPsp);
    rbOutDirIsInDir->setChecked(o.OutIn);
    // Both buttons are set because Qt ignores unchecking the checked button of an exclusive group.
    // With OutIn false, it is this call that moves the choice.
    rbOutDir->setChecked(!o.OutIn);
    edOutDir->setText(o.OutDir);
}

void SettingsBinding::setValueLists(const ControlValueLists &lists)
{
    m_panels->setValueLists(lists);
    // Kept as a copy because resolutions() hands out a reference, and profile loading needs the
    // number of entries.
    m_resolutions = lists.resolutions;
    fillOutputLists();
}

QString SettingsBinding::outDir() const
{
    return edOutDir->text();
}

void SettingsBinding::setOutDir(const QString &dir)
{
    edOutDir->setText(dir);
}

void SettingsBinding::applyEnableStates(const EnableStates &states)
{
    m_panels->applyEnableStates(states);
    edOutDir->setEnabled(states.edOutDir);
}

// Refills both lists and restores the choice by position, since the words differ between
// languages: entry 2 stays entry 2. An empty list has index -1, so the first fill ends with
// nothing selected, although addItems() selects the first entry for a moment. These index changes
// also reach the eject box's handler, which ends up matching the restored choice.
void SettingsBinding::fillOutputLists()
{
    const auto refill = [](QComboBox *combo, const QStringList &items) {
        const int current = combo->currentIndex();
        combo->clear();
        combo->addItems(items);
        combo->setCurrentIndex(current < items.size() ? current : -1);
    };
    refill(cbOutputExists, ValueLists::outputExistsList());
    refill(cbAfterConversion, ValueLists::afterConversionList());
}

void SettingsBinding::retranslate()
{
    lblIfOutputExists->setText(QCoreApplication::translate("TFormMain", "If output file e&xists :"));
    lblAfterConversion->setText(QCoreApplication::translate("TFormMain", "After &conversion :"));
    chkEjectPsp->setText(QCoreApplication::translate("TFormMain", "Eject the PSP after copying"));
    gbOutputDir->setTitle(QCoreApplication::translate("TFormMain", "Output directory"));
    rbOutDirIsInDir->setText(QCoreApplication::translate("TFormMain", "Output director&y = Input directory"));
    {
        // The block ends the scope before the panels are reworded; they open one of their own.
        const UpdatingControlsScope scope = updating();
        fillOutputLists();
    }
    m_panels->retranslate();
}

// The guard lasts as long as the returned object, so the caller must hold it in a named variable
// until the changes are done.
UpdatingControlsScope SettingsBinding::updating() const
{
    return UpdatingControlsScope(*m_panels);
}
