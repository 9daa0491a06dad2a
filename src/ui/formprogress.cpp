/*
 * Displays a running batch and turns the user's wish to stop it into a signal. The caller pushes
 * in names, status, percentages and encoder output; the window itself only looks at m_state to
 * tell whether a batch is running. One file at a time shows its output through setMemo, while
 * several at once get a row each through setFileProgress, and either call switches the view over.
 * The button and the close box both go through m_abort, which emits abortRequested during a batch;
 * outside one the window simply closes.
 */
#include "formprogress.h"
#include "ui_formprogress.h"

#include "designunits.h"
#include "readablecolor.h"
#include "screenfit.h"
#include "engine/batchstate.h"

#include <QAction>
#include <QCloseEvent>
#include <QColor>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>

namespace {

QColor toQColor(RgbColor color)
{
    // The colour is packed as 0xRRGGBB: 0xFF8000 gives red 255, green 128 and blue 0.
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

} // namespace

TFormProgress::TFormProgress(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TFormProgress>())
{
    ui->setupUi(this);
    keepOnScreen(*this);

    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    ui->me->setFont(mono);
    QPalette memoPalette = ui->me->palette();
    // All three groups are set, or the output would fall back to the theme's colours when the
    // window loses the focus or is disabled.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        memoPalette.setColor(group, QPalette::Base, Qt::black);
        memoPalette.setColor(group, QPalette::Text, QColor(218, 215, 205));
    }
    ui->me->setPalette(memoPalette);

    // The form's sizes are design pixels.
    const DesignUnits units(fontMetrics());
    setMinimumSize(units.size(minimumWidth(), minimumHeight()));
    resize(units.size(width(), height()));
    ui->lvRunning->setColumnWidth(0, units.width(260));
    ui->lvRunning->setColumnWidth(1, units.width(120));
    ui->lvRunning->hide();

    // The action holds the caption and the command, and the button follows it: a click triggers
    // the action, and a changed text is copied to the button.
    m_abort = new QAction(this);
    m_abort->setObjectName(QStringLiteral("actAbort"));
    connect(ui->btnAbort, &QPushButton::clicked, m_abort, &QAction::trigger);
    connect(m_abort, &QAction::changed, this, [this] { ui->btnAbort->setText(m_abort->text()); });
    connect(m_abort, &QAction::triggered, this, &TFormProgress::actAbortExecute);

    // The default colour serves until the caller sets one of its own.
    SetPbColor(TAppParams().ProgressColor);
    SetLang();
}

TFormProgress::~TFormProgress() = default;

bool TFormProgress::converting() const
{
    // No state at all counts as no batch.
    return m_state && m_state->Converting;
}

void TFormProgress::SetLang()
{
    ui->retranslateUi(this);
    m_abort->setText(m_closeCaption ? tr("Close") : tr("Abort"));
}

void TFormProgress::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        SetLang();
    // The readable variant of the status colour depends on the theme's background, so it is worked
    // out again once the new palette is in place.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyStatusColor();
}

void TFormProgress::SetPbColor(RgbColor color)
{
    // Rows added by setFileProgress copy this palette when they are created; rows already shown
    // keep their old colour.
    QPalette p = ui->pbFile->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Highlight, toQColor(color));
    ui->pbFile->setPalette(p);
}

RgbColor TFormProgress::pbColor() const
{
    // rgb() carries the alpha in its top byte; the mask drops it, so the value compares equal to
    // the one given to SetPbColor.
    return ui->pbFile->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
}

void TFormProgress::setInputFile(const QString &path)
{
    ui->lblInputFile->setText(path);
}

void TFormProgress::setOutputFile(const QString &path)
{
    ui->lblOutputFile->setText(path);
}

void TFormProgress::setStatusText(const QString &text)
{
    ui->lblStatus->setText(text);
}

void TFormProgress::setStatusColor(std::optional<RgbColor> color)
{
    m_statusColor = color;
    applyStatusColor();
}

void TFormProgress::applyStatusColor()
{
    // Starts from the panel's palette and not from the label's own, so that clearing the colour
    // brings back the theme's.
    QPalette p = ui->Panel1->palette();
    if (m_statusColor) {
        // The settings' colour, unless the theme's background would make it hard to read.
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            p.setColor(group, QPalette::WindowText, readableOn(toQColor(*m_statusColor), p.color(group, QPalette::Window)));
    }
    ui->lblStatus->setPalette(p);
}

void TFormProgress::setProgress(int percent)
{
    ui->pbFile->setValue(qBound(0, percent, 100));
}

void TFormProgress::setAbortCaption(const QString &caption)
{
    // Remembered as "which of the two" so that a language change words it again.
    m_closeCaption = caption != tr("Abort");
    m_abort->setText(caption);
    // Enter closes the window after a batch; during one it must not abort it.
    ui->btnAbort->setDefault(m_closeCaption);
}

// Replaces the output from line unchangedLines on and leaves the text before it alone, which
// spares rewriting a long log at each update. The caller vouches that those first lines equal the
// ones passed last time. Each entry must be a single line, because kept lines are counted as text
// blocks.
void TFormProgress::setMemo(const QStringList &lines, int unchangedLines)
{
    // One file at a time again after a batch of several.
    if (!ui->lvRunning->isHidden()) {
        // isHidden asks about the list itself; isVisible would also be false while the whole
        // window is hidden, and the switch back would be missed.
        ui->lvRunning->clear();
        ui->lvRunning->hide();
        ui->lblEncoderOutput->show();
        ui->me->show();
    }
    // No more lines can be kept than were shown before or are there now: with 5 shown, 3 given and
    // 4 called unchanged, 3 are kept.
    const int keep = qBound(0, unchangedLines, qMin<int>(m_memoLines, lines.size()));
    QScrollBar *bar = ui->me->verticalScrollBar();
    // Read before the text changes, so that the view follows new output only if the user had not
    // scrolled up.
    const bool atEnd = bar->value() == bar->maximum();

    QTextDocument *doc = ui->me->document();
    QTextCursor cursor(doc);
    if (keep == 0) {
        cursor.select(QTextCursor::Document);
    } else {
        // From the end of the last kept line: its line break goes too and comes back with the rest.
        cursor.setPosition(doc->findBlockByNumber(keep - 1).position() + doc->findBlockByNumber(keep - 1).length() - 1);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    // With a, b, c, d and two lines kept, the text is cut right after b and the rest is "\nc\nd".
    // If the list only got shorter, the rest is empty and the insertion just removes the tail.
    QString rest;
    for (int i = keep; i < lines.size(); ++i) {
        if (i > 0)
            rest += QLatin1Char('\n');
        rest += lines.at(i);
    }
    cursor.insertText(rest);
    m_memoLines = static_cast<int>(lines.size());

    if (atEnd)
        bar->setValue(bar->maximum());
}

QString TFormProgress::memoText() const
{
    return ui->me->toPlainText();
}

void TFormProgress::actAbortExecute()
{
    // During a batch the window stays open and merely asks; stopping is up to the receiver of the
    // signal.
    if (converting())
        Q_EMIT abortRequested();
    else
        close();
}

void TFormProgress::closeEvent(QCloseEvent *event)
{
    // Closing during a batch asks for the abort and still lets the window go. Without the test,
    // the action would call close() from inside the closing.
    if (converting())
        m_abort->trigger();
    event->accept();
    QDialog::closeEvent(event);
}

void TFormProgress::keyPressEvent(QKeyEvent *event)
{
    // Esc must not hide the window behind a running batch; only the close box and the button close it.
    // Once the batch has ended it puts the window away like any other.
    if (event->key() == Qt::Key_Escape) {
        if (converting())
            event->ignore();
        else
            close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormProgress::setFileProgress(int fileNo, const QString &input, int percent, const QString &statusText)
{
    // Rows are found by the file number stored in them, not by position, since removeFile shifts
    // the rows below.
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < ui->lvRunning->topLevelItemCount() && !item; ++i) {
        if (ui->lvRunning->topLevelItem(i)->data(0, Qt::UserRole).toInt() == fileNo)
            item = ui->lvRunning->topLevelItem(i);
    }
    if (!item) {
        item = new QTreeWidgetItem(ui->lvRunning);
        item->setData(0, Qt::UserRole, fileNo);
        // The number goes in first, so a percent sign followed by a digit in the path is not taken
        // for a place to fill.
        item->setText(0, QStringLiteral("%1. %2").arg(fileNo).arg(input));
        item->setToolTip(0, input);
        auto *bar = new QProgressBar(ui->lvRunning);
        bar->setRange(0, 100);
        bar->setFormat(QStringLiteral("%p %"));
        bar->setPalette(ui->pbFile->palette());
        ui->lvRunning->setItemWidget(item, 1, bar);
    }
    if (auto *bar = qobject_cast<QProgressBar *>(ui->lvRunning->itemWidget(item, 1)))
        bar->setValue(qBound(0, percent, 100));
    item->setText(2, statusText);
    // The running files take the place of the one encoder's output.
    ui->lvRunning->show();
    ui->me->hide();
    ui->lblEncoderOutput->hide();
}

void TFormProgress::removeFile(int fileNo)
{
    for (int i = 0; i < ui->lvRunning->topLevelItemCount(); ++i) {
        if (ui->lvRunning->topLevelItem(i)->data(0, Qt::UserRole).toInt() == fileNo) {
            // takeTopLevelItem only detaches the row and hands it to the caller, who has to delete
            // it. The list stays in view even when empty, until setMemo brings the output back.
            delete ui->lvRunning->takeTopLevelItem(i);
            break;
        }
    }
}

void TFormProgress::setTimes(const QString &fileTimes, int batchPercent, const QString &batchTimes)
{
    // Set first because the text reads the value back: a batchPercent of 130 shows as "100 %" both
    // in the bar and in words.
    ui->pbBatch->setValue(qBound(0, batchPercent, 100));
    QString text = QStringLiteral("%1 %  ::::  ").arg(ui->pbBatch->value()) + batchTimes;
    if (!fileTimes.isEmpty())
        text = fileTimes + QStringLiteral("  ::::  ") + text;
    // The bar only fills in %p, %v and %m; it has no escape for '%', so "30 %" goes in as it is.
    ui->pbBatch->setFormat(text);
}
