/*
 * Builds the bottom panel of encoder settings by hand, in three columns, and moves a
 * TEncoderSettings record into the controls and back. The constructor creates the widgets,
 * registers the number fields in m_spins and their labels in m_editLabels, and ends with
 * retranslate(), which fills in the translated texts. The lists have to be filled with
 * setValueLists() before setSettings(), because an index beyond the end of its list is dropped.
 * UpdatingControls silences guardedRefresh() during both calls. updateHeight() keeps the panel at
 * a fixed height that follows from the size hints of the columns.
 */
#include "settingspanels.h"

#include "designunits.h"

#include "app/valuelists.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The label starts without text, which retranslate() sets. The name has to be Latin-1.
QLabel *headerLabel(const char *name, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setStyleSheet(QStringLiteral("QLabel { background: #2B5757; color: #ECEBE6; font-weight: bold; padding: 2px; }"));
    return label;
}

// A null name leaves the object name unset.
QLabel *plainLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}

// The number fields take what the argument builder will accept: digits, blanks around them and,
// for fractions, one "." or "," (either becomes the regional decimal separator).
QValidator *wholeNumberValidator(QObject *parent)
{
    // The pattern has to match the whole text. Nine digits at most keep the number below
    // 2147483647, the limit of a 32-bit int. Blanks may stand before and after the digits but not
    // between them, so " 768 " passes and "7 68" does not. An empty text passes too, so emptiness
    // has to be dealt with elsewhere.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral(" *[0-9]{0,9} *")), parent);
}

QValidator *fractionValidator(QObject *parent)
{
    // Blanks are also allowed between the digits here, so "1 000,5" and "29.97" pass, while
    // "1.2.3" is refused because the separator may come once. Up to 12 digits or blanks may stand
    // before the separator and up to 9 after it. An empty text or a lone "." passes as well.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral(" *[0-9 ]{0,12}([.,][0-9 ]{0,9})?")),
                                           parent);
}

// Dynamic property that holds the invalid mark of a field. While it is unset it reads as false, so
// a new field counts as unmarked.
const char InvalidProperty[] = "invalidValue";

// Returns the same pointer with its own type, so that a widget can be created, named and stored in
// one expression.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

// The order matters in a few places: a spin box has to exist before editLabel() is called for it,
// the scroll area gets its widget once that widget has its layout, and retranslate() comes last
// because it uses every label made here.
SettingsPanels::SettingsPanels(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnBottom"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);

    // Left column: output format and video.
    // The two fixed columns keep their design widths or what their texts need, whichever is more.
    const DesignUnits units(fontMetrics());
    pnLeft = named(new QWidget(this), "pnLeft");
    pnLeft->setMinimumWidth(units.width(210));
    // With a fixed policy the layout gives the column its size hint and no more, and the minimum
    // width set above raises that when the hint is smaller. Spare window width therefore goes to
    // the right column, the only one added with a stretch.
    pnLeft->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *left = new QVBoxLayout(pnLeft);
    left->setContentsMargins(0, 0, 0, 0);
    lblOutputFormat = headerLabel("lblOutputFormat", pnLeft);
    left->addWidget(lblOutputFormat);
    gbOutputFormat = named(new QGroupBox(pnLeft), "gbOutputFormat");
    auto *gbFormatLayout = new QVBoxLayout(gbOutputFormat);
    cbOutFormat = named(new QComboBox(gbOutputFormat), "cbOutFormat");
    gbFormatLayout->addWidget(cbOutFormat);
    left->addWidget(gbOutputFormat);
    gbAviVideoOptions = named(new QGroupBox(pnLeft), "gbAviVideoOptions");
    auto *video = new QGridLayout(gbAviVideoOptions);
    // Labels given a literal text here are not touched by retranslate() and read the same in every
    // language. Those created with an empty string get their text there.
    lblAviVideoBitrate = plainLabel(QStringLiteral("Bitrate :"), "lblAviVideoBitrate", gbAviVideoOptions);
    cbAviVideoBitrate = named(new QComboBox(gbAviVideoOptions), "cbAviVideoBitrate");
    // Has to come before setValidator() below, which acts on the line edit that only an editable
    // combo box has.
    cbAviVideoBitrate->setEditable(true);
    lblAviVideoKbps = plainLabel(QStringLiteral("kbit/s"), "lblAviVideoKbps", gbAviVideoOptions);
    lblAviVideoFPS = plainLabel(QStringLiteral("FPS :"), "lblAviVideoFPS", gbAviVideoOptions);
    cbAviVideoFPS = named(new QComboBox(gbAviVideoOptions), "cbAviVideoFPS");
    cbAviVideoFPS->setEditable(true);
    cbAviVideoBitrate->setValidator(wholeNumberValidator(cbAviVideoBitrate));
    cbAviVideoFPS->setValidator(fractionValidator(cbAviVideoFPS));
    video->addWidget(lblAviVideoBitrate, 0, 0);
    video->addWidget(cbAviVideoBitrate, 0, 1);
    video->addWidget(lblAviVideoKbps, 0, 2);
    video->addWidget(lblAviVideoFPS, 1, 0);
    video->addWidget(cbAviVideoFPS, 1, 1);
    left->addWidget(gbAviVideoOptions);
    // Takes the spare height, so that the groups stay at the top. Groups added later have to be
    // inserted before it, as gbSizeLimit is.
    left->addStretch(1);
    row->addWidget(pnLeft);

    // Middle column: audio.
    pnAudio = named(new QWidget(this), "pnAudio");
    pnAudio->setMinimumWidth(units.width(230));
    pnAudio->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *audioCol = new QVBoxLayout(pnAudio);
    audioCol->setContentsMargins(0, 0, 0, 0);
    lblAudioSettings = headerLabel("lblAudioSettings", pnAudio);
    audioCol->addWidget(lblAudioSettings);
    gbAudioOptions = named(new QGroupBox(pnAudio), "gbAudioOptions");
    auto *audio = new QGridLayout(gbAudioOptions);
    lblAudioBitrate = plainLabel(QStringLiteral("Bitrate :"), "lblAudioBitrate", gbAudioOptions);
    cbAudioBitrate = named(new QComboBox(gbAudioOptions), "cbAudioBitrate");
    lblAudioKbps = plainLabel(QStringLiteral("kbit/s"), "lblAudioKbps", gbAudioOptions);
    lblAudioSampling = plainLabel(QString(), "lblAudioSampling", gbAudioOptions);
    cbAudioSampling = named(new QComboBox(gbAudioOptions), "cbAudioSampling");
    lblAudioHz = plainLabel(QStringLiteral("Hz"), "lblAudioHz", gbAudioOptions);
    lblAudioVolumeInfo = plainLabel(QString(), "lblAudioVolumeInfo", gbAudioOptions);
    tbAudioVolume = named(new QSlider(Qt::Horizontal, gbAudioOptions), "tbAudioVolume");
    // The volume takes its limits from the same table as the spin boxes, but the slider is not in
    // m_spins, so setSettings() and settings() handle it on their own.
    const IntRange volume = intRange(IntField::Volume);
    tbAudioVolume->setRange(volume.min, volume.max);
    tbAudioVolume->setSingleStep(1);
    tbAudioVolume->setTickPosition(QSlider::TicksBelow);
    tbAudioVolume->setTickInterval(10);
    lblAudioVolume = plainLabel(QString(), "lblAudioVolume", gbAudioOptions);
    chAudioDontCopy = named(new QCheckBox(gbAudioOptions), "chAudioDontCopy");
    lblAudioTrack = plainLabel(QString(), "lblAudioTrack", gbAudioOptions);
    cbAudioTrack = named(new QComboBox(gbAudioOptions), "cbAudioTrack");
    audio->addWidget(lblAudioBitrate, 0, 0);
    audio->addWidget(cbAudioBitrate, 0, 1);
    audio->addWidget(lblAudioKbps, 0, 2);
    audio->addWidget(lblAudioSampling, 1, 0);
    audio->addWidget(cbAudioSampling, 1, 1);
    audio->addWidget(lblAudioHz, 1, 2);
    audio->addWidget(lblAudioVolumeInfo, 2, 0);
    audio->addWidget(tbAudioVolume, 2, 1);
    audio->addWidget(lblAudioVolume, 2, 2);
    audio->addWidget(chAudioDontCopy, 3, 0, 1, 3);
    audio->addWidget(lblAudioTrack, 4, 0);
    audio->addWidget(cbAudioTrack, 4, 1, 1, 2);
    audioCol->addWidget(gbAudioOptions);
    row->addWidget(pnAudio);

    // Right column: advanced settings in a scrolling area, which scrolls only when the window is
    // too narrow for its groups.
    pnRight = named(new QWidget(this), "pnRight");
    auto *rightCol = new QVBoxLayout(pnRight);
    rightCol->setContentsMargins(0, 0, 0, 0);
    lblAdvancedSettings = headerLabel("lblAdvancedSettings", pnRight);
    rightCol->addWidget(lblAdvancedSettings);
    scrollRight = named(new QScrollArea(pnRight), "scrollRight");
    scrollRight->setFrameShape(QFrame::NoFrame);
    // The inner widget follows the size of the viewport, and a scroll bar appears only when the
    // viewport is smaller than the widget's minimum size. neededHeight() relies on this when it
    // decides whether to add room for the bar.
    scrollRight->setWidgetResizable(true);
    auto *inner = named(new QWidget(scrollRight), "advancedGroups");
    auto *adv = new QGridLayout(inner);
    adv->setContentsMargins(2, 2, 2, 2);

    gbResolution = named(new QGroupBox(inner), "gbResolution");
    auto *res = new QGridLayout(gbResolution);
    cbResolution = named(new QComboBox(gbResolution), "cbResolution");
    // Sized by a typical entry, not by the longest line of a user's resolution list.
    cbResolution->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbResolution->setMinimumContentsLength(12);
    edResWidth = makeSpin(IntField::ResWidth, "edResWidth");
    edResHeight = makeSpin(IntField::ResHeight, "edResHeight");
    lblResX = plainLabel(QStringLiteral("X"), "lblResX", gbResolution);
    // Width and height one below the other: the labels are long in Polish.
    res->addWidget(cbResolution, 0, 0, 1, 3);
    res->addWidget(editLabel(edResWidth), 1, 0);
    res->addWidget(edResWidth, 1, 1);
    res->addWidget(lblResX, 1, 2);
    res->addWidget(editLabel(edResHeight), 2, 0);
    res->addWidget(edResHeight, 2, 1);
    chFitPSPScreen = named(new QCheckBox(gbResolution), "chFitPSPScreen");
    res->addWidget(chFitPSPScreen, 3, 0, 1, 3);
    adv->addWidget(gbResolution, 0, 0);

    gbCropping = named(new QGroupBox(inner), "gbCropping");
    auto *crop = new QGridLayout(gbCropping);
    edCropTop = makeSpin(IntField::CropTop, "edCropTop");
    edCropBottom = makeSpin(IntField::CropBottom, "edCropBottom");
    edCropLeft = makeSpin(IntField::CropLeft, "edCropLeft");
    edCropRight = makeSpin(IntField::CropRight, "edCropRight");
    crop->addWidget(editLabel(edCropTop), 0, 0);
    crop->addWidget(edCropTop, 0, 1);
    crop->addWidget(editLabel(edCropBottom), 0, 2);
    crop->addWidget(edCropBottom, 0, 3);
    crop->addWidget(editLabel(edCropLeft), 1, 0);
    crop->addWidget(edCropLeft, 1, 1);
    crop->addWidget(editLabel(edCropRight), 1, 2);
    crop->addWidget(edCropRight, 1, 3);
    adv->addWidget(gbCropping, 1, 0);

    // The size limit sits under the video options, where the left column has room.
    gbSizeLimit = named(new QGroupBox(pnLeft), "gbSizeLimit");
    auto *size = new QGridLayout(gbSizeLimit);
    chSizeLimit = named(new QCheckBox(gbSizeLimit), "chSizeLimit");
    edSizeLimit = named(new QLineEdit(gbSizeLimit), "edSizeLimit");
    edSizeLimit->setValidator(fractionValidator(edSizeLimit));
    edSizeLimit->setMaximumWidth(units.width(60));
    cbSizeLimitUnit = named(new QComboBox(gbSizeLimit), "cbSizeLimitUnit");
    size->addWidget(chSizeLimit, 0, 0, 1, 3);
    size->addWidget(edSizeLimit, 1, 0);
    size->addWidget(cbSizeLimitUnit, 1, 1);
    // The empty third column takes the spare width, so that the value and its unit stay together
    // on the left.
    size->setColumnStretch(2, 1);
    // The last item is the stretch, so count() - 1 puts the group just above it. With the header,
    // two groups and the stretch the count is 4, and the group goes in at index 3.
    left->insertWidget(left->count() - 1, gbSizeLimit);

    gbThumbs = named(new QGroupBox(inner), "gbThumbs");
    auto *thumbs = new QGridLayout(gbThumbs);
    chThumb = named(new QCheckBox(gbThumbs), "chThumb");
    lblThumbFormat = plainLabel(QStringLiteral("Format :"), "lblThumbFormat", gbThumbs);
    cbThumbFormat = named(new QComboBox(gbThumbs), "cbThumbFormat");
    edThumbFramePos = makeSpin(IntField::ThumbFramePos, "edThumbFramePos");
    lblThumbFrameSec = plainLabel(QString(), "lblThumbFrameSec", gbThumbs);
    edThumbWidth = makeSpin(IntField::ThumbWidth, "edThumbWidth");
    edThumbHeight = makeSpin(IntField::ThumbHeight, "edThumbHeight");
    lblThumbX = plainLabel(QStringLiteral("X"), "lblThumbX", gbThumbs);
    chThumbOriginalSize = named(new QCheckBox(gbThumbs), "chThumbOriginalSize");
    thumbs->addWidget(chThumb, 0, 0, 1, 5);
    thumbs->addWidget(lblThumbFormat, 1, 0);
    thumbs->addWidget(cbThumbFormat, 1, 1);
    thumbs->addWidget(chThumbOriginalSize, 1, 2, 1, 3);
    thumbs->addWidget(editLabel(edThumbFramePos), 2, 0);
    thumbs->addWidget(edThumbFramePos, 2, 1);
    thumbs->addWidget(lblThumbFrameSec, 2, 2, 1, 3);
    thumbs->addWidget(editLabel(edThumbWidth), 3, 0);
    thumbs->addWidget(edThumbWidth, 3, 1);
    thumbs->addWidget(lblThumbX, 3, 2);
    thumbs->addWidget(editLabel(edThumbHeight), 3, 3);
    thumbs->addWidget(edThumbHeight, 3, 4);
    adv->addWidget(gbThumbs, 0, 1);

    gbTimeLimits = named(new QGroupBox(inner), "gbTimeLimits");
    auto *times = new QGridLayout(gbTimeLimits);
    chTimeLimitDuration = named(new QCheckBox(gbTimeLimits), "chTimeLimitDuration");
    chTimeLimitStart = named(new QCheckBox(gbTimeLimits), "chTimeLimitStart");
    edTimeLimitDH = makeSpin(IntField::TimeLimitDH, "edTimeLimitDH");
    edTimeLimitDM = makeSpin(IntField::TimeLimitDM, "edTimeLimitDM");
    edTimeLimitDS = makeSpin(IntField::TimeLimitDS, "edTimeLimitDS");
    edTimeLimitSH = makeSpin(IntField::TimeLimitSH, "edTimeLimitSH");
    edTimeLimitSM = makeSpin(IntField::TimeLimitSM, "edTimeLimitSM");
    edTimeLimitSS = makeSpin(IntField::TimeLimitSS, "edTimeLimitSS");
    times->addWidget(chTimeLimitDuration, 0, 0, 1, 2);
    times->addWidget(chTimeLimitStart, 0, 2, 1, 2);
    // Both lists run hours, minutes, seconds, so that one index serves both halves of the grid.
    // Row 0 holds the check boxes, hence i + 1: for i = 1 the two minute fields land on row 2.
    const QList<QSpinBox *> duration = {edTimeLimitDH, edTimeLimitDM, edTimeLimitDS};
    const QList<QSpinBox *> start = {edTimeLimitSH, edTimeLimitSM, edTimeLimitSS};
    for (int i = 0; i < 3; ++i) {
        times->addWidget(editLabel(duration[i]), i + 1, 0);
        times->addWidget(duration[i], i + 1, 1);
        times->addWidget(editLabel(start[i]), i + 1, 2);
        times->addWidget(start[i], i + 1, 3);
    }
    adv->addWidget(gbTimeLimits, 1, 1);

    // The free-form parameters fill the room the audio column leaves.
    gbParams = named(new QGroupBox(pnAudio), "gbParams");
    auto *params = new QVBoxLayout(gbParams);
    SpeedButton2 = named(new QToolButton(gbParams), "SpeedButton2");
    SpeedButton2->setText(QStringLiteral("INFO"));
    meParams = named(new QPlainTextEdit(gbParams), "meParams");
    meParams->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    meParams->setMinimumHeight(units.height(40));
    meParams->setMinimumWidth(units.width(160));
    // The ignored vertical policy keeps the size hint of the text field out of the column's
    // height, where it counts only with its minimum. Otherwise the field could make the whole
    // panel taller through neededHeight(). The stretch below still lets it fill the room that is
    // left.
    meParams->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    params->addWidget(SpeedButton2, 0, Qt::AlignRight);
    params->addWidget(meParams, 1);
    audioCol->addWidget(gbParams, 1);
    // The groups occupy rows and columns 0 and 1. The empty row 2 and column 2 take the spare
    // room, which keeps the groups together at the top left.
    adv->setRowStretch(2, 1);
    adv->setColumnStretch(2, 1);

    scrollRight->setWidget(inner);
    rightCol->addWidget(scrollRight, 1);
    row->addWidget(pnRight, 1);

    // These six go through guardedRefresh(), so filling the lists or loading a record does not set
    // off a refresh for each control.
    connect(cbOutFormat, &QComboBox::currentIndexChanged, this, &SettingsPanels::guardedRefresh);
    connect(cbResolution, &QComboBox::currentIndexChanged, this, &SettingsPanels::guardedRefresh);
    connect(chAudioDontCopy, &QCheckBox::toggled, this, &SettingsPanels::guardedRefresh);
    connect(chSizeLimit, &QCheckBox::toggled, this, &SettingsPanels::guardedRefresh);
    connect(chTimeLimitDuration, &QCheckBox::toggled, this, &SettingsPanels::guardedRefresh);
    connect(chTimeLimitStart, &QCheckBox::toggled, this, &SettingsPanels::guardedRefresh);
    // These two are wired straight to the signal and do not look at UpdatingControls. A toggle
    // made by setSettings() therefore also emits refreshRequested(), at a point where the controls
    // set after it still hold their old values.
    connect(chThumb, &QCheckBox::toggled, this, &SettingsPanels::refreshRequested);
    connect(chThumbOriginalSize, &QCheckBox::toggled, this, &SettingsPanels::refreshRequested);
    connect(tbAudioVolume, &QSlider::valueChanged, this,
            [this](int value) { lblAudioVolume->setText(QStringLiteral("%1 %").arg(value)); });
    connect(SpeedButton2, &QToolButton::clicked, this, &SettingsPanels::infoRequested);
    // editTextChanged also fires when the program changes the text, so loading a different value
    // takes the red frame off these two combo boxes as well. textEdited, used for edSizeLimit
    // below, fires only when the user edits.
    connect(cbAviVideoBitrate, &QComboBox::editTextChanged, this, [this] { setInvalidMark(cbAviVideoBitrate, false); });
    connect(cbAviVideoFPS, &QComboBox::editTextChanged, this, [this] { setInvalidMark(cbAviVideoFPS, false); });
    connect(edSizeLimit, &QLineEdit::textEdited, this, [this] { setInvalidMark(edSizeLimit, false); });

    // valueChanged fires only when the value changes, and the slider was set up before the
    // connection was made, so the first text is written here.
    lblAudioVolume->setText(QStringLiteral("%1 %").arg(tbAudioVolume->value()));
    // Wide enough for "100 %", so that the slider does not move when the number grows.
    lblAudioVolume->setMinimumWidth(lblAudioVolume->fontMetrics().horizontalAdvance(QStringLiteral("100 %")));
    retranslate();
}

// Adds up the widths of the columns and the two gaps between them: hints of 220, 240 and 500 with
// a spacing of 2 give 964. The right column is measured by the widget inside the scroll area,
// because the area's own hint can be smaller than its content. The height comes from
// neededHeight() and so depends on the current width.
QSize SettingsPanels::fullSizeHint() const
{
    const int spacing = layout()->spacing();
    const int width = pnLeft->sizeHint().expandedTo(pnLeft->minimumSize()).width()
                      + pnAudio->sizeHint().expandedTo(pnAudio->minimumSize()).width()
                      + scrollRight->widget()->sizeHint().width() + 2 * spacing;
    return {width, neededHeight()};
}

// Returns the height of the tallest column. The right one is its header, the spacing and the full
// height of the groups, so that it never has to scroll vertically: 20 + 6 + 300 gives 326.
int SettingsPanels::neededHeight() const
{
    const QWidget *inner = scrollRight->widget();
    int right = lblAdvancedSettings->sizeHint().height() + pnRight->layout()->spacing()
                + inner->sizeHint().height();
    // When the groups cannot be squeezed into the viewport's width, a horizontal scroll bar takes
    // height from the viewport. Its height is added, so 326 becomes 340 with a bar of 14, and the
    // lowest group is not covered. An area of zero width is left out of the test.
    if (inner->minimumSizeHint().width() > scrollRight->viewport()->width() && scrollRight->width() > 0)
        right += scrollRight->horizontalScrollBar()->sizeHint().height();
    return std::max({pnLeft->sizeHint().height(), pnAudio->sizeHint().height(), right});
}

void SettingsPanels::updateHeight()
{
    const int height = neededHeight();
    // setFixedHeight() can cause a resize, and resizeEvent() calls this method again. The test
    // ends that loop once the height is settled. The minimum is compared too, because the height
    // may already be right without having been fixed.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

void SettingsPanels::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Width decides whether the advanced groups need a scroll bar below them.
    updateHeight();
}

void SettingsPanels::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A new font or style alters the size hints without changing the panel's width, so
    // resizeEvent() cannot be relied on to catch it. A language change is not handled here and
    // needs a call to retranslate().
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateHeight();
}

// Every number field has to be made here, because setSettings() and settings() reach the spin
// boxes only through m_spins. There is one spin box for each IntField: a second one for the same
// field would replace the first in the map. The panel is only the first parent, and adding the
// spin box to a group's layout moves it into that group.
QSpinBox *SettingsPanels::makeSpin(IntField field, const char *name)
{
    auto *spin = named(new QSpinBox(this), name);
    const IntRange range = intRange(field);
    spin->setRange(range.min, range.max);
    spin->setSingleStep(range.step);
    m_spins.insert(field, spin);
    return spin;
}

// Call it once for each spin box. A second call would replace the entry in m_editLabels, and the
// first label would then miss its translation and its enabled state. The text is set by
// retranslate(), and the buddy lets a shortcut in that text move the focus to the spin box.
QLabel *SettingsPanels::editLabel(QSpinBox *spin)
{
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("lbl_") + spin->objectName());
    label->setBuddy(spin);
    m_editLabels.insert(spin, label);
    return label;
}

void SettingsPanels::guardedRefresh()
{
    // The signal is dropped and not put off: nothing is sent when UpdatingControls goes down
    // again. Code that needs a refresh after a bulk change has to ask for it.
    if (!UpdatingControls)
        Q_EMIT refreshRequested();
}

// Keeps the choice by position and not by text, because the entries may come back in another
// language. Index 3 stays 3, but index 5 in a new list of four entries becomes -1, which means no
// choice.
void SettingsPanels::setList(QComboBox *combo, const QStringList &items)
{
    // Both have to be read before clear(), which loses them.
    const int current = combo->currentIndex();
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    if (combo->isEditable()) {
        combo->setCurrentIndex(current < items.size() ? current : -1);
        // Changing the index overwrites the edit text, so what the user had typed is put back
        // last.
        combo->setEditText(text);
    } else {
        // Needed even when nothing was chosen, because addItems() selects the first entry of a
        // list that was empty.
        combo->setCurrentIndex(current < items.size() ? current : -1);
    }
}

void SettingsPanels::setValueLists(const ControlValueLists &lists)
{
    // Clearing and refilling changes the current index, and cbOutFormat and cbResolution would
    // then ask for refreshes while some lists are still old or empty.
    const UpdatingControlsScope updating(*this);
    setList(cbOutFormat, lists.outputFormats);
    setList(cbAviVideoBitrate, lists.videoBitrates);
    setList(cbAviVideoFPS, lists.frameRates);
    setList(cbAudioBitrate, lists.audioBitrates);
    setList(cbAudioSampling, lists.samplingRates);
    setList(cbAudioTrack, lists.audioTracks);
    setList(cbSizeLimitUnit, lists.sizeLimitUnits);
    setList(cbThumbFormat, lists.thumbFormats);
    setList(cbResolution, lists.resolutions);
}

void SettingsPanels::setSettings(const TEncoderSettings &s)
{
    const UpdatingControlsScope updating(*this);
    const auto pick = [](QComboBox *combo, int index) {
        // An index outside the list selects nothing: with five entries 4 picks the last one, while
        // 5 and -1 both give -1. In a list not yet filled every index ends as -1, and settings()
        // would then return that.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    };
    // The format list is in the formats' stored order.
    pick(cbOutFormat, storedChoice(s.OutputFormat));
    const auto editable = [](QComboBox *combo, const QString &text) {
        // findText() gives -1 for a value that is not in the list, and the value is then kept as
        // free text. The text is set second because changing the index overwrites it.
        combo->setCurrentIndex(combo->findText(text));
        combo->setEditText(text);
    };
    editable(cbAviVideoBitrate, s.VideoBitrate);
    editable(cbAviVideoFPS, s.VideoFPS);
    pick(cbAudioBitrate, s.AudioBitrate);
    pick(cbAudioSampling, s.AudioSampling);
    chAudioDontCopy->setChecked(s.DoNotCopyAudio);
    pick(cbAudioTrack, s.AudioTrack);
    pick(cbResolution, s.Resolution);
    chFitPSPScreen->setChecked(s.FitPSPScreen);
    chSizeLimit->setChecked(s.SizeLimit);
    edSizeLimit->setText(s.SizeLimitValue);
    pick(cbSizeLimitUnit, s.SizeLimitUnit);
    chTimeLimitDuration->setChecked(s.TimeLimitDuration);
    chTimeLimitStart->setChecked(s.TimeLimitStart);
    chThumb->setChecked(s.CreateThumb);
    pick(cbThumbFormat, s.ThumbFormat);
    chThumbOriginalSize->setChecked(s.ThumbOriginalSize);
    // A spin box limits the value to the range set in makeSpin(), so a stored number outside it
    // comes back from settings() as the nearest limit. The slider does the same with the volume.
    for (auto it = m_spins.cbegin(); it != m_spins.cend(); ++it)
        it.value()->setValue(intFieldValue(s, it.key()));
    tbAudioVolume->setValue(s.Volume);
    // One parameter goes on each line, and settings() splits at the same character. A parameter
    // that contains a line break would therefore come back as two.
    meParams->setPlainText(s.AdditionalParams.join(QLatin1Char('\n')));
}

// The reverse of setSettings(). Disabled controls are read like the others, so their values are
// not lost while they are greyed out. The texts are passed on as typed, with any blanks and either
// decimal separator.
TEncoderSettings SettingsPanels::settings() const
{
    TEncoderSettings s;
    s.OutputFormat = outputFormat(cbOutFormat->currentIndex());
    s.VideoBitrate = cbAviVideoBitrate->currentText();
    s.VideoFPS = cbAviVideoFPS->currentText();
    s.AudioBitrate = cbAudioBitrate->currentIndex();
    s.AudioSampling = cbAudioSampling->currentIndex();
    s.DoNotCopyAudio = chAudioDontCopy->isChecked();
    // With no track chosen the index is -1, and it is stored as 0, the first entry. The other list
    // indices are stored as they are, -1 included.
    s.AudioTrack = qMax(0, cbAudioTrack->currentIndex());
    s.Resolution = cbResolution->currentIndex();
    s.FitPSPScreen = chFitPSPScreen->isChecked();
    s.SizeLimit = chSizeLimit->isChecked();
    s.SizeLimitValue = edSizeLimit->text();
    s.SizeLimitUnit = cbSizeLimitUnit->currentIndex();
    s.TimeLimitDuration = chTimeLimitDuration->isChecked();
    s.TimeLimitStart = chTimeLimitStart->isChecked();
    s.CreateThumb = chThumb->isChecked();
    s.ThumbFormat = cbThumbFormat->currentIndex();
    s.ThumbOriginalSize = chThumbOriginalSize->isChecked();
    for (auto it = m_spins.cbegin(); it != m_spins.cend(); ++it)
        intFieldRef(s, it.key()) = it.value()->value();
    s.Volume = tbAudioVolume->value();
    const QString params = meParams->toPlainText();
    // Splitting an empty text would give a list with one empty string, hence the test. Blank lines
    // are kept: "a", a blank line and "b" give three entries, the middle one empty.
    s.AdditionalParams = params.isEmpty() ? QStringList() : params.split(QLatin1Char('\n'));
    return s;
}

// Only puts into effect the rules already worked out in EnableStates. It changes no values, and it
// leaves alone the check boxes that switch a group on, such as chSizeLimit and chThumb, so the
// user can still reach them.
void SettingsPanels::applyEnableStates(const EnableStates &e)
{
    const auto set = [](std::initializer_list<QWidget *> widgets, bool enabled) {
        for (QWidget *w : widgets)
            w->setEnabled(enabled);
    };
    // Greys out a spin box together with the label that editLabel() made for it. A spin box
    // without a label is allowed here.
    const auto withLabels = [this](std::initializer_list<QSpinBox *> spins, bool enabled) {
        for (QSpinBox *spin : spins) {
            spin->setEnabled(enabled);
            if (QLabel *label = m_editLabels.value(spin))
                label->setEnabled(enabled);
        }
    };
    set({edSizeLimit, cbSizeLimitUnit}, e.edSizeLimit);
    withLabels({edTimeLimitDH, edTimeLimitDM, edTimeLimitDS}, e.durationEdits);
    withLabels({edTimeLimitSH, edTimeLimitSM, edTimeLimitSS}, e.startOffsetEdits);
    set({cbAviVideoBitrate, cbAviVideoFPS, lblAviVideoBitrate, lblAviVideoKbps, lblAviVideoFPS}, e.videoOptions);
    chAudioDontCopy->setEnabled(e.chAudioDontCopy);
    set({cbAudioBitrate, lblAudioBitrate, lblAudioKbps}, e.cbAudioBitrate);
    set({cbAudioSampling, lblAudioSampling, lblAudioHz}, e.cbAudioSampling);
    set({tbAudioVolume, lblAudioVolumeInfo, lblAudioVolume}, e.tbAudioVolume);
    withLabels({edCropTop, edCropBottom, edCropLeft, edCropRight}, e.cropEdits);
    cbResolution->setEnabled(e.cbResolution);
    // The fit box has no rule of its own and follows the resolution list, just as the audio track
    // below follows the sampling list.
    chFitPSPScreen->setEnabled(e.cbResolution);
    set({cbAudioTrack, lblAudioTrack}, e.cbAudioSampling);
    withLabels({edResWidth, edResHeight}, e.customSize);
    lblResX->setEnabled(e.customSize);
    set({lblThumbFormat, cbThumbFormat, chThumbOriginalSize, lblThumbFrameSec}, e.thumbOptions);
    withLabels({edThumbFramePos}, e.thumbOptions);
    // The size has a rule apart from thumbOptions, so the width and height can be off while the
    // format and frame position stay on.
    withLabels({edThumbWidth, edThumbHeight}, e.thumbSize);
    lblThumbX->setEnabled(e.thumbSize);
}

// Can be called again after each change of language. Each spin box named here must have been
// through editLabel(), because the label found in the map is used without a null test.
void SettingsPanels::retranslate()
{
    lblOutputFormat->setText(tr("Output file format / Video settings"));
    gbOutputFormat->setTitle(tr("Output format"));
    gbAviVideoOptions->setTitle(tr("Video options"));
    lblAudioSettings->setText(tr("Audio settings"));
    gbAudioOptions->setTitle(tr("Audio settings"));
    lblAudioSampling->setText(tr("Sampling freq. :"));
    lblAudioVolumeInfo->setText(tr("Volume :"));
    chAudioDontCopy->setText(tr("Do not copy audio stream"));
    lblAudioTrack->setText(tr("Audio track :"));
    // The first entry is replaced in place, which keeps the selection. The list is still empty
    // when the constructor calls this, hence the test. The other lists get their new texts through
    // setValueLists().
    if (cbAudioTrack->count() > 0)
        cbAudioTrack->setItemText(0, ValueLists::audioTracks().first());
    lblAdvancedSettings->setText(tr("Advanced settings"));
    gbResolution->setTitle(tr("Resolution"));
    chFitPSPScreen->setText(tr("Fit to the PSP screen"));
    chFitPSPScreen->setToolTip(tr("MP4 formats: the picture is made to fit the PSP screen (480 x 272) or the "
                                  "chosen size, keeping its shape, with black bars where needed"));
    m_editLabels.value(edResWidth)->setText(tr("Width :"));
    m_editLabels.value(edResHeight)->setText(tr("Height :"));
    gbCropping->setTitle(tr("Cropping"));
    m_editLabels.value(edCropTop)->setText(tr("Top :"));
    m_editLabels.value(edCropBottom)->setText(tr("Bottom :"));
    m_editLabels.value(edCropLeft)->setText(tr("Left :"));
    m_editLabels.value(edCropRight)->setText(tr("Right :"));
    chSizeLimit->setText(tr("Output file size limit :"));
    gbTimeLimits->setTitle(tr("Time limits"));
    chTimeLimitDuration->setText(tr("Duration :"));
    chTimeLimitStart->setText(tr("Start time offset :"));
    for (QSpinBox *spin : {edTimeLimitDH, edTimeLimitSH})
        m_editLabels.value(spin)->setText(tr("Hours :"));
    for (QSpinBox *spin : {edTimeLimitDM, edTimeLimitSM})
        m_editLabels.value(spin)->setText(tr("Min. :"));
    for (QSpinBox *spin : {edTimeLimitDS, edTimeLimitSS})
        m_editLabels.value(spin)->setText(tr("Sec. :"));
    gbThumbs->setTitle(tr("Thumbnails"));
    chThumb->setText(tr("Create thumbnail after conversion"));
    m_editLabels.value(edThumbFramePos)->setText(tr("Frame position"));
    lblThumbFrameSec->setText(tr("sec"));
    m_editLabels.value(edThumbWidth)->setText(tr("Width :"));
    m_editLabels.value(edThumbHeight)->setText(tr("Height :"));
    chThumbOriginalSize->setText(tr("Original size"));
    gbParams->setTitle(tr("Additional FFmpeg command-line parameters :"));
    // Texts of another length change the size hints, so the height is worked out again.
    updateHeight();
}

// Gives null for a value outside the switch, and showInvalidField() then does nothing. A new
// SettingField needs a case here and also a connection in the constructor that takes its mark off.
QWidget *SettingsPanels::fieldWidget(SettingField field) const
{
    switch (field) {
    case SettingField::VideoBitrate:
        return cbAviVideoBitrate;
    case SettingField::VideoFPS:
        return cbAviVideoFPS;
    case SettingField::SizeLimitValue:
        return edSizeLimit;
    }
    return nullptr;
}

void SettingsPanels::setInvalidMark(QWidget *field, bool invalid)
{
    // The edit signals call this for each change of the text. Returning early spares the field a
    // new style sheet on every keystroke.
    if (isMarkedInvalid(field) == invalid)
        return;
    field->setProperty(InvalidProperty, invalid);
    // The class name as selector limits the frame to the field itself: for a combo box the rule
    // starts with "QComboBox", so the line edit inside it gets no second frame.
    field->setStyleSheet(invalid ? QStringLiteral("%1 { border: 2px solid #C00000; }")
                                       .arg(QString::fromLatin1(field->metaObject()->className()))
                                 : QString());
}

bool SettingsPanels::isMarkedInvalid(const QWidget *field)
{
    return field->property(InvalidProperty).toBool();
}

void SettingsPanels::showInvalidField(SettingField field)
{
    QWidget *widget = fieldWidget(field);
    if (!widget)
        return;
    setVisible(true);
    // ensureWidgetVisible() is meant for widgets inside the scroll area, so fields in the other
    // columns are left out.
    if (scrollRight->widget()->isAncestorOf(widget))
        scrollRight->ensureWidgetVisible(widget);
    setInvalidMark(widget, true);
    widget->setFocus(Qt::OtherFocusReason);
    // An editable combo box keeps its text in an inner line edit, so the selection is made there.
    // Selecting does not change the text, and the mark set above stays until the user types over
    // it.
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->selectAll();
}
