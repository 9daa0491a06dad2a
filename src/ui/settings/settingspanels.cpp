#include "settings/settingspanels.h"
#include "ui_settingspanels.h"

#include "widgets/designunits.h"

#include "app/valuelists.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace {

// The number fields take what the argument builder will accept: digits, blanks around them and,
// for fractions, one "." or "," (either becomes the regional decimal separator).
QValidator *wholeNumberValidator(QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral(" *[0-9]{0,9} *")), parent);
}

QValidator *fractionValidator(QObject *parent)
{
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral(" *[0-9 ]{0,12}([.,][0-9 ]{0,9})?")),
                                           parent);
}

const char InvalidProperty[] = "invalidValue";

QString volumeText(int percent)
{
    return QStringLiteral("%1 %").arg(percent);
}

} // namespace

SettingsPanels::SettingsPanels(QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::SettingsPanels>())
{
    // The form puts the size limit under the video options, where the left column has room, and lets
    // the free-form parameters fill what the audio column leaves. The resolution list is sized by a typical entry, not
    // by the longest line of a user's resolution file; width and height stand one below the other
    // because their labels are long in Polish.
    ui->setupUi(this);
    // The form's single row becomes a grid, so that the advanced column can move below the
    // other two when the window is too narrow for all three.
    const QMargins margins = layout()->contentsMargins();
    const int spacing = layout()->spacing();
    delete layout();
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(margins);
    m_grid->setSpacing(spacing);
    m_grid->addWidget(ui->pnLeft, 0, 0);
    m_grid->addWidget(ui->pnAudio, 0, 1);
    m_grid->setColumnStretch(2, 1);
    arrangeColumns(QWIDGETSIZE_MAX);
    // The columns grow with the texts and the lists put in them.
    for (QWidget *column : {ui->pnLeft, ui->pnAudio, ui->advancedGroups})
        column->installEventFilter(this);

    // Sizes in design pixels; the two fixed columns get theirs with their texts in fitColumns().
    const DesignUnits units(fontMetrics());
    ui->edSizeLimit->setMaximumWidth(units.width(60));
    ui->meParams->setMinimumSize(units.size(160, 40));
    ui->meParams->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab moves on to the next field (the form says so); Ctrl+Tab types a tab character instead.
    ui->meParams->installEventFilter(this);
    // A group's Alt letter goes to its first field in reading order: the parameters box rather
    // than the INFO button above it, and a check box rather than the fields it keeps disabled.
    m_groupFields = {
        {ui->gbOutputFormat, ui->cbOutFormat}, {ui->gbParams, ui->meParams},
        {ui->gbResolution, ui->cbResolution},  {ui->gbCropping, ui->edCropTop},
        {ui->gbThumbs, ui->chThumb},           {ui->gbTimeLimits, ui->chTimeLimitDuration},
    };
    for (QGroupBox *group : m_groupFields.keys())
        group->installEventFilter(this);
    ui->scrollRight->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The panel scrolls: a wheel turned over a list, a number or the volume on the way scrolls
    // the panel rather than changing a setting, unless that field was chosen first.
    const QList<QWidget *> fields = findChildren<QWidget *>();
    for (QWidget *field : fields) {
        if (qobject_cast<QComboBox *>(field) || qobject_cast<QAbstractSpinBox *>(field)
            || qobject_cast<QSlider *>(field)) {
            field->setFocusPolicy(Qt::StrongFocus);
            field->installEventFilter(this);
        }
    }

    ui->cbAviVideoBitrate->setValidator(wholeNumberValidator(ui->cbAviVideoBitrate));
    ui->cbAviVideoFPS->setValidator(fractionValidator(ui->cbAviVideoFPS));
    ui->edSizeLimit->setValidator(fractionValidator(ui->edSizeLimit));

    const IntRange volume = intRange(IntField::Volume);
    ui->tbAudioVolume->setRange(volume.min, volume.max);
    m_spins = {
        {IntField::ResWidth, ui->edResWidth},           {IntField::ResHeight, ui->edResHeight},
        {IntField::CropTop, ui->edCropTop},             {IntField::CropBottom, ui->edCropBottom},
        {IntField::CropLeft, ui->edCropLeft},           {IntField::CropRight, ui->edCropRight},
        {IntField::ThumbFramePos, ui->edThumbFramePos}, {IntField::ThumbWidth, ui->edThumbWidth},
        {IntField::ThumbHeight, ui->edThumbHeight},     {IntField::TimeLimitDH, ui->edTimeLimitDH},
        {IntField::TimeLimitDM, ui->edTimeLimitDM},     {IntField::TimeLimitDS, ui->edTimeLimitDS},
        {IntField::TimeLimitSH, ui->edTimeLimitSH},     {IntField::TimeLimitSM, ui->edTimeLimitSM},
        {IntField::TimeLimitSS, ui->edTimeLimitSS},
    };
    for (auto it = m_spins.cbegin(); it != m_spins.cend(); ++it) {
        const IntRange range = intRange(it.key());
        it.value()->setRange(range.min, range.max);
        it.value()->setSingleStep(range.step);
    }
    // Each spin box's caption is the label whose buddy it is; they are enabled together.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (auto *spin = qobject_cast<QSpinBox *>(label->buddy()))
            m_editLabels.insert(spin, label);
    }

    connect(ui->cbOutFormat, &QComboBox::currentIndexChanged, this, &SettingsPanels::guardedRefresh);
    connect(ui->cbResolution, &QComboBox::currentIndexChanged, this, &SettingsPanels::guardedRefresh);
    connect(ui->chAudioDontCopy, &QCheckBox::toggled, this, &SettingsPanels::guardedRefresh);
    connect(ui->chSizeLimit, &QCheckBox::toggled, this, &SettingsPanels::guardedRefresh);
    connect(ui->chSizeLimitWholeVideo, &QCheckBox::toggled, this, &SettingsPanels::guardedRefresh);
    connect(ui->chTimeLimitDuration, &QCheckBox::toggled, this, &SettingsPanels::guardedRefresh);
    connect(ui->chTimeLimitStart, &QCheckBox::toggled, this, &SettingsPanels::guardedRefresh);
    connect(ui->chThumb, &QCheckBox::toggled, this, &SettingsPanels::refreshRequested);
    connect(ui->chThumbOriginalSize, &QCheckBox::toggled, this, &SettingsPanels::refreshRequested);
    connect(ui->tbAudioVolume, &QSlider::valueChanged, this,
            [this](int value) { ui->lblAudioVolume->setText(volumeText(value)); });
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &SettingsPanels::infoRequested);
    connect(ui->cbAviVideoBitrate, &QComboBox::editTextChanged, this,
            [this] { setInvalidMark(ui->cbAviVideoBitrate, false); });
    connect(ui->cbAviVideoFPS, &QComboBox::editTextChanged, this, [this] { setInvalidMark(ui->cbAviVideoFPS, false); });
    connect(ui->edSizeLimit, &QLineEdit::textEdited, this, [this] { setInvalidMark(ui->edSizeLimit, false); });

    ui->lblAudioVolume->setText(volumeText(ui->tbAudioVolume->value()));
    // Wide enough for "100 %", so that the slider does not move when the number grows.
    ui->lblAudioVolume->setMinimumWidth(ui->lblAudioVolume->fontMetrics().horizontalAdvance(volumeText(100)));
    retranslate();
}

SettingsPanels::~SettingsPanels() = default;

void SettingsPanels::setLocked(bool locked)
{
    for (QWidget *column : {ui->pnLeft, ui->pnAudio, ui->pnRight})
        column->setEnabled(!locked);
}

QSize SettingsPanels::fullSizeHint() const
{
    const int width = ui->pnLeft->sizeHint().expandedTo(ui->pnLeft->minimumSize()).width()
                      + ui->pnAudio->sizeHint().expandedTo(ui->pnAudio->minimumSize()).width() + rightWidth(2)
                      + 2 * m_grid->horizontalSpacing();
    return {std::max(width, sideBySideWidth(2)), columnsHeight(false)};
}

int SettingsPanels::advancedWidth(int columns) const
{
    // The groups in reading order; with two columns, the first column holds the resolution and
    // the cropping.
    const QList<QWidget *> groups = columns == 2
        ? QList<QWidget *>{ui->gbResolution, ui->gbCropping, ui->gbThumbs, ui->gbTimeLimits}
        : QList<QWidget *>{ui->gbResolution, ui->gbThumbs, ui->gbCropping, ui->gbTimeLimits};
    const int perColumn = int(groups.size()) / columns;
    const QMargins margins = ui->advancedGrid->contentsMargins();
    int width = margins.left() + margins.right() + (columns - 1) * ui->advancedGrid->horizontalSpacing();
    for (int column = 0; column < columns; ++column) {
        int widest = 0;
        for (int i = 0; i < perColumn; ++i)
            widest = std::max(widest, groups.at(column * perColumn + i)->minimumSizeHint().width());
        width += widest;
    }
    return width;
}

int SettingsPanels::rightWidth(int columns) const
{
    // The advanced column's frame around its groups stays the same in every arrangement.
    const int frame = ui->pnRight->minimumSizeHint().width() - ui->scrollRight->minimumWidth();
    return std::max(ui->lblAdvancedSettings->minimumSizeHint().width(), advancedWidth(columns) + std::max(frame, 0));
}

int SettingsPanels::sideBySideWidth(int advancedColumns) const
{
    return ui->pnLeft->minimumWidth() + ui->pnAudio->minimumWidth() + rightWidth(advancedColumns)
        + 2 * m_grid->horizontalSpacing();
}

QSize SettingsPanels::minimumSizeHint() const
{
    // Stacked, the panel needs no more than its widest row.
    const int stacked =
        std::max(ui->pnLeft->minimumWidth() + ui->pnAudio->minimumWidth() + m_grid->horizontalSpacing(), rightWidth(2));
    return {stacked, columnsHeight(true)};
}

int SettingsPanels::columnsHeight(bool stacked) const
{
    const int right = ui->lblAdvancedSettings->sizeHint().height() + ui->pnRight->layout()->spacing()
                      + ui->scrollRight->widget()->sizeHint().height();
    const auto needs = [](const QWidget *column) {
        return column->sizeHint().expandedTo(column->minimumSizeHint()).height();
    };
    const int top = std::max(needs(ui->pnLeft), needs(ui->pnAudio));
    return stacked ? top + m_grid->verticalSpacing() + right : std::max(top, right);
}

int SettingsPanels::neededHeight() const
{
    return columnsHeight(m_stacked);
}

void SettingsPanels::arrangeColumns(int width)
{
    // Three columns side by side, the advanced groups two by two or, where that is too wide, one
    // below the other. Narrower still, the advanced groups go below the other two columns, four
    // abreast where they fit; they stretch to the panel's width rather than leaving it empty.
    bool stacked = false;
    int columns = 2;
    if (width < sideBySideWidth(2)) {
        columns = 1;
        if (width < sideBySideWidth(1)) {
            stacked = true;
            columns = width >= rightWidth(4) ? 4 : 2;
        }
    }
    arrangeAdvancedGroups(columns);
    if (stacked == m_stacked && m_grid->indexOf(ui->pnRight) >= 0)
        return;
    m_stacked = stacked;
    m_grid->removeWidget(ui->pnRight);
    if (stacked)
        m_grid->addWidget(ui->pnRight, 1, 0, 1, 3);
    else
        m_grid->addWidget(ui->pnRight, 0, 2);
    // The left column stretches; stacked, the upper row must not take the advanced column's height.
    m_grid->setRowStretch(1, stacked ? 1 : 0);
    updateHeight();
}

void SettingsPanels::arrangeAdvancedGroups(int columns)
{
    if (columns == m_advancedColumns)
        return;
    m_advancedColumns = columns;
    const QList<QWidget *> groups = {ui->gbResolution, ui->gbThumbs, ui->gbCropping, ui->gbTimeLimits};
    for (QWidget *group : groups)
        ui->advancedGrid->removeWidget(group);
    for (int i = 0; i < groups.size(); ++i)
        ui->advancedGrid->addWidget(groups.at(i), i / columns, i % columns);
    for (int column = 0; column < 4; ++column)
        ui->advancedGrid->setColumnStretch(column, column < columns ? 1 : 0);
    for (int row = 0; row < 5; ++row)
        ui->advancedGrid->setRowStretch(row, row == 4 / columns ? 1 : 0);
    ui->scrollRight->setMinimumWidth(advancedWidth(columns));
}

bool SettingsPanels::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest
        && (watched == ui->pnLeft || watched == ui->pnAudio || watched == ui->advancedGroups)) {
        fitColumns();
        updateHeight();
    }
    if (event->type() == QEvent::Wheel) {
        const auto *field = qobject_cast<QWidget *>(watched);
        if (field && !field->hasFocus()) {
            // Passed on to the parents, the scroll area among them.
            event->ignore();
            return true;
        }
    }
    if (event->type() == QEvent::Shortcut) {
        QWidget *field = m_groupFields.value(qobject_cast<QGroupBox *>(watched));
        if (field && field->isEnabled()) {
            field->setFocus(Qt::ShortcutFocusReason);
            return true;
        }
    }
    if (watched == ui->meParams && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            ui->meParams->insertPlainText(QStringLiteral("\t"));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SettingsPanels::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrangeColumns(width());
    updateHeight();
}

void SettingsPanels::updateHeight()
{
    const int height = neededHeight();
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

void SettingsPanels::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateHeight();
}

void SettingsPanels::guardedRefresh()
{
    if (!UpdatingControls)
        Q_EMIT refreshRequested();
}

void SettingsPanels::setList(QComboBox *combo, const QStringList &items)
{
    const int current = combo->currentIndex();
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    if (combo->isEditable()) {
        combo->setCurrentIndex(current < items.size() ? current : -1);
        combo->setEditText(text);
    } else {
        combo->setCurrentIndex(current < items.size() ? current : -1);
    }
}

void SettingsPanels::setValueLists(const ControlValueLists &lists)
{
    const UpdatingControlsScope updating(*this);
    setList(ui->cbOutFormat, lists.outputFormats);
    setList(ui->cbAviVideoBitrate, lists.videoBitrates);
    setList(ui->cbAviVideoFPS, lists.frameRates);
    setList(ui->cbAudioBitrate, lists.audioBitrates);
    setList(ui->cbAudioSampling, lists.samplingRates);
    setList(ui->cbAudioTrack, lists.audioTracks);
    setList(ui->cbSizeLimitUnit, lists.sizeLimitUnits);
    setList(ui->cbThumbFormat, lists.thumbFormats);
    setList(ui->cbResolution, lists.resolutions);
}

void SettingsPanels::setSettings(const TEncoderSettings &s)
{
    const UpdatingControlsScope updating(*this);
    const auto pick = [](QComboBox *combo, int index) {
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    };
    // The format list is in the formats' stored order.
    pick(ui->cbOutFormat, storedChoice(s.OutputFormat));
    const auto editable = [](QComboBox *combo, const QString &text) {
        combo->setCurrentIndex(combo->findText(text));
        combo->setEditText(text);
    };
    editable(ui->cbAviVideoBitrate, s.VideoBitrate);
    editable(ui->cbAviVideoFPS, s.VideoFPS);
    pick(ui->cbAudioBitrate, s.AudioBitrate);
    pick(ui->cbAudioSampling, s.AudioSampling);
    ui->chAudioDontCopy->setChecked(s.DoNotCopyAudio);
    pick(ui->cbAudioTrack, s.AudioTrack);
    pick(ui->cbResolution, s.Resolution);
    ui->chFitPSPScreen->setChecked(s.FitPSPScreen);
    ui->chSizeLimit->setChecked(s.SizeLimit);
    ui->edSizeLimit->setText(s.SizeLimitValue);
    ui->chSizeLimitWholeVideo->setChecked(s.SizeLimitWholeVideo);
    pick(ui->cbSizeLimitUnit, s.SizeLimitUnit);
    ui->chTimeLimitDuration->setChecked(s.TimeLimitDuration);
    ui->chTimeLimitStart->setChecked(s.TimeLimitStart);
    ui->chThumb->setChecked(s.CreateThumb);
    pick(ui->cbThumbFormat, s.ThumbFormat);
    ui->chThumbOriginalSize->setChecked(s.ThumbOriginalSize);
    for (auto it = m_spins.cbegin(); it != m_spins.cend(); ++it)
        it.value()->setValue(intFieldValue(s, it.key()));
    ui->tbAudioVolume->setValue(s.Volume);
    ui->meParams->setPlainText(s.AdditionalParams.join(QLatin1Char('\n')));
}

TEncoderSettings SettingsPanels::settings() const
{
    TEncoderSettings s;
    s.OutputFormat = outputFormat(ui->cbOutFormat->currentIndex());
    s.VideoBitrate = ui->cbAviVideoBitrate->currentText();
    s.VideoFPS = ui->cbAviVideoFPS->currentText();
    s.AudioBitrate = ui->cbAudioBitrate->currentIndex();
    s.AudioSampling = ui->cbAudioSampling->currentIndex();
    s.DoNotCopyAudio = ui->chAudioDontCopy->isChecked();
    s.AudioTrack = qMax(0, ui->cbAudioTrack->currentIndex());
    s.Resolution = ui->cbResolution->currentIndex();
    s.FitPSPScreen = ui->chFitPSPScreen->isChecked();
    s.SizeLimit = ui->chSizeLimit->isChecked();
    s.SizeLimitValue = ui->edSizeLimit->text();
    s.SizeLimitWholeVideo = ui->chSizeLimitWholeVideo->isChecked();
    s.SizeLimitUnit = ui->cbSizeLimitUnit->currentIndex();
    s.TimeLimitDuration = ui->chTimeLimitDuration->isChecked();
    s.TimeLimitStart = ui->chTimeLimitStart->isChecked();
    s.CreateThumb = ui->chThumb->isChecked();
    s.ThumbFormat = ui->cbThumbFormat->currentIndex();
    s.ThumbOriginalSize = ui->chThumbOriginalSize->isChecked();
    for (auto it = m_spins.cbegin(); it != m_spins.cend(); ++it)
        intFieldRef(s, it.key()) = it.value()->value();
    s.Volume = ui->tbAudioVolume->value();
    const QString params = ui->meParams->toPlainText();
    s.AdditionalParams = params.isEmpty() ? QStringList() : params.split(QLatin1Char('\n'));
    return s;
}

void SettingsPanels::applyEnableStates(const EnableStates &e)
{
    const auto set = [](std::initializer_list<QWidget *> widgets, bool enabled) {
        for (QWidget *w : widgets)
            w->setEnabled(enabled);
    };
    const auto withLabels = [this](std::initializer_list<QSpinBox *> spins, bool enabled) {
        for (QSpinBox *spin : spins) {
            spin->setEnabled(enabled);
            if (QLabel *label = m_editLabels.value(spin))
                label->setEnabled(enabled);
        }
    };
    set({ui->edSizeLimit, ui->cbSizeLimitUnit}, e.edSizeLimit);
    ui->chSizeLimitWholeVideo->setEnabled(e.chSizeLimitWholeVideo);
    withLabels({ui->edTimeLimitDH, ui->edTimeLimitDM, ui->edTimeLimitDS}, e.durationEdits);
    withLabels({ui->edTimeLimitSH, ui->edTimeLimitSM, ui->edTimeLimitSS}, e.startOffsetEdits);
    set({ui->cbAviVideoBitrate, ui->cbAviVideoFPS, ui->lblAviVideoBitrate, ui->lblAviVideoKbps, ui->lblAviVideoFPS},
        e.videoOptions);
    ui->chAudioDontCopy->setEnabled(e.chAudioDontCopy);
    set({ui->cbAudioBitrate, ui->lblAudioBitrate, ui->lblAudioKbps}, e.cbAudioBitrate);
    set({ui->cbAudioSampling, ui->lblAudioSampling, ui->lblAudioHz}, e.cbAudioSampling);
    set({ui->tbAudioVolume, ui->lblAudioVolumeInfo, ui->lblAudioVolume}, e.tbAudioVolume);
    withLabels({ui->edCropTop, ui->edCropBottom, ui->edCropLeft, ui->edCropRight}, e.cropEdits);
    ui->cbResolution->setEnabled(e.cbResolution);
    ui->chFitPSPScreen->setEnabled(e.cbResolution);
    set({ui->cbAudioTrack, ui->lblAudioTrack}, e.cbAudioSampling);
    withLabels({ui->edResWidth, ui->edResHeight}, e.customSize);
    ui->lblResX->setEnabled(e.customSize);
    set({ui->lblThumbFormat, ui->cbThumbFormat, ui->chThumbOriginalSize, ui->lblThumbFrameSec}, e.thumbOptions);
    withLabels({ui->edThumbFramePos}, e.thumbOptions);
    withLabels({ui->edThumbWidth, ui->edThumbHeight}, e.thumbSize);
    ui->lblThumbX->setEnabled(e.thumbSize);
}

void SettingsPanels::retranslate()
{
    ui->retranslateUi(this);
    {
        const UpdatingControlsScope updating(*this);
        if (ui->cbAudioTrack->count() > 0)
            ui->cbAudioTrack->setItemText(0, ValueLists::audioTracks().first());
        if (ui->cbResolution->count() > ValueLists::ResolutionCustom)
            ui->cbResolution->setItemText(ValueLists::ResolutionCustom, ValueLists::customResolutionText());
    }
    fitColumns();
    updateHeight();
}

void SettingsPanels::fitColumns()
{
    // The two fixed columns keep their design widths or what their texts need, whichever is more,
    // also in the smallest window.
    const DesignUnits units(fontMetrics());
    const auto fit = [](QWidget *column, int designWidth) {
        column->setMinimumWidth(std::max(designWidth, column->layout()->minimumSize().width()));
    };
    fit(ui->pnLeft, units.width(210));
    fit(ui->pnAudio, units.width(230));
    // The advanced groups never scroll sideways: a narrow window scrolls the whole panel up and
    // down instead, and a wide one gives them the rest.
    ui->scrollRight->setMinimumWidth(advancedWidth(std::max(m_advancedColumns, 1)));
    arrangeColumns(width());
}

QWidget *SettingsPanels::fieldWidget(SettingField field) const
{
    switch (field) {
    case SettingField::VideoBitrate:
        return ui->cbAviVideoBitrate;
    case SettingField::VideoFPS:
        return ui->cbAviVideoFPS;
    case SettingField::SizeLimitValue:
        return ui->edSizeLimit;
    }
    return nullptr;
}

void SettingsPanels::setInvalidMark(QWidget *field, bool invalid)
{
    if (isMarkedInvalid(field) == invalid)
        return;
    field->setProperty(InvalidProperty, invalid);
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
    if (ui->scrollRight->widget()->isAncestorOf(widget))
        ui->scrollRight->ensureWidgetVisible(widget);
    setInvalidMark(widget, true);
    widget->setFocus(Qt::OtherFocusReason);
    if (auto *combo = qobject_cast<QComboBox *>(widget); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
    else if (auto *edit = qobject_cast<QLineEdit *>(widget))
        edit->selectAll();
}
