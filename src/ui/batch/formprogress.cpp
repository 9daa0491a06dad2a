#include "batch/formprogress.h"
#include "ui_formprogress.h"

#include "batch/batchstate.h"
#include "batch/batchsummary.h"
#include "widgets/designunits.h"
#include "widgets/dialogs.h"
#include "widgets/readablecolor.h"
#include "widgets/screenfit.h"
#include "util/strings.h"

#include <QAction>
#include <QCloseEvent>
#include <QColor>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHeaderView>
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
#include <QUrl>

namespace {

QColor toQColor(RgbColor color)
{
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

const QString Separator = QStringLiteral("  ::::  ");

// The bars only fill in %p, %v and %m; they have no escape for '%', so "30 %" goes in as it is.
QString percentText(int percent)
{
    return QStringLiteral("%1 %").arg(percent);
}

// The name column takes what the others leave; those are as wide as their contents, so a table
// never needs scrolling sideways.
void fitColumns(QTreeWidget &list, std::initializer_list<int> stretched)
{
    QHeaderView *header = list.header();
    header->setStretchLastSection(false);
    for (int column = 0; column < list.columnCount(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    for (const int column : stretched)
        header->setSectionResizeMode(column, QHeaderView::Stretch);
}

// The first column: "3. clip.avi", the whole path in its tooltip.
void setFileCell(QTreeWidgetItem &item, int fileNo, const QString &path)
{
    item.setData(0, Qt::UserRole, fileNo);
    item.setText(0, QStringLiteral("%1. %2").arg(fileNo).arg(QFileInfo(path).fileName()));
    item.setToolTip(0, path);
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
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        memoPalette.setColor(group, QPalette::Base, Qt::black);
        memoPalette.setColor(group, QPalette::Text, QColor(218, 215, 205));
    }
    ui->me->setPalette(memoPalette);

    // The form's sizes are design pixels.
    const DesignUnits units(fontMetrics());
    setMinimumSize(units.size(minimumWidth(), minimumHeight()));
    resize(units.size(width(), height()));
    fitColumns(*ui->lvRunning, {0});
    fitColumns(*ui->lvEnded, {0, 2});
    ui->lvRunning->hide();
    ui->lvEnded->hide();
    connect(ui->btnOpenFolder, &QPushButton::clicked, this,
            [this] { openOnDesktop(this, QUrl::fromLocalFile(m_outputFolder)); });

    m_abort = new QAction(this);
    m_abort->setObjectName(QStringLiteral("actAbort"));
    connect(ui->btnAbort, &QPushButton::clicked, m_abort, &QAction::trigger);
    connect(m_abort, &QAction::changed, this, [this] { ui->btnAbort->setText(m_abort->text()); });
    connect(m_abort, &QAction::triggered, this, &TFormProgress::actAbortExecute);

    SetPbColor(TAppParams().ProgressColor);
    SetLang();
}

TFormProgress::~TFormProgress() = default;

bool TFormProgress::converting() const
{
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
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyStatusColor();
}

void TFormProgress::SetPbColor(RgbColor color)
{
    QPalette p = ui->pbFile->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Highlight, toQColor(color));
    ui->pbFile->setPalette(p);
}

RgbColor TFormProgress::pbColor() const
{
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
    showFileBarText();
}

void TFormProgress::showFileBarText()
{
    QString text = percentText(ui->pbFile->value());
    if (!m_fileTimes.isEmpty())
        text += Separator + m_fileTimes;
    ui->pbFile->setFormat(text);
}

bool TFormProgress::aborting() const
{
    return m_state && m_state->AbortRequested;
}

void TFormProgress::setAbortCaption(const QString &caption)
{
    // Remembered as "which of the two" so that a language change words it again.
    m_closeCaption = caption != tr("Abort");
    m_abort->setText(caption);
    // Enter closes the window after a batch; during one it must not abort it.
    ui->btnAbort->setDefault(m_closeCaption);
}

void TFormProgress::setMemo(const QStringList &lines, int unchangedLines)
{
    // One file at a time again after a batch of several.
    if (!ui->lvRunning->isHidden()) {
        ui->lvRunning->clear();
        showSeveral(false);
    }
    const int keep = qBound(0, unchangedLines, qMin<int>(m_memoLines, lines.size()));
    QScrollBar *bar = ui->me->verticalScrollBar();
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
    if (converting())
        Q_EMIT abortRequested();
    else
        close();
}

void TFormProgress::closeEvent(QCloseEvent *event)
{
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

void TFormProgress::showSeveral(bool several)
{
    // The running files take the place of the one encoder's output, and their names that of the
    // one file's.
    ui->lvRunning->setVisible(several);
    ui->me->setVisible(!several);
    ui->lblEncoderOutput->setVisible(!several);
    for (QWidget *line : {static_cast<QWidget *>(ui->lblInputFileDesc), static_cast<QWidget *>(ui->lblInputFile),
                          static_cast<QWidget *>(ui->lblOutputFileDesc), static_cast<QWidget *>(ui->lblOutputFile)})
        line->setVisible(!several);
}

QTreeWidgetItem *TFormProgress::runningItem(int fileNo) const
{
    for (int i = 0; i < ui->lvRunning->topLevelItemCount(); ++i) {
        if (ui->lvRunning->topLevelItem(i)->data(0, Qt::UserRole).toInt() == fileNo)
            return ui->lvRunning->topLevelItem(i);
    }
    return nullptr;
}

void TFormProgress::setFileProgress(int fileNo, const QString &input, int percent, const QString &statusText)
{
    QTreeWidgetItem *item = runningItem(fileNo);
    if (!item) {
        item = new QTreeWidgetItem(ui->lvRunning);
        setFileCell(*item, fileNo, input);
        for (const int column : {1, 2, 3})
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(2, QStringLiteral("?"));
        item->setText(3, QStringLiteral("?"));
    }
    item->setText(1, percentText(qBound(0, percent, 100)));
    // The encoder's whole status line is too long for a column.
    for (const int column : {1, 2, 3})
        item->setToolTip(column, statusText);
    if (ui->lvRunning->isHidden())
        showSeveral(true);
    showRunningCount();
}

void TFormProgress::setFileTimes(int fileNo, int percent, double speed, double left)
{
    QTreeWidgetItem *item = runningItem(fileNo);
    if (!item)
        return;
    item->setText(1, percentText(qBound(0, percent, 100)));
    item->setText(2, speed < 0 ? QStringLiteral("?") : QStringLiteral("%1x").arg(speed, 0, 'f', 2));
    item->setText(3, left < 0 ? QStringLiteral("?") : elapsedText(qRound64(left) * 1000));
}

void TFormProgress::removeFile(int fileNo)
{
    delete runningItem(fileNo);
    if (!ui->lvRunning->isHidden())
        showRunningCount();
}

void TFormProgress::showRunningCount()
{
    ui->lblStatus->setText(tr("Files converting at once: %1").arg(ui->lvRunning->topLevelItemCount()));
}

void TFormProgress::setTimes(const QString &fileTimes, int batchPercent, const QString &batchTimes)
{
    // The estimates of an aborted batch would only mislead.
    const bool timesShown = !aborting();
    m_fileTimes = timesShown ? fileTimes : QString();
    showFileBarText();
    // An aborted row counts as ended, not as converted: the bar stays where the abort found it.
    if (timesShown)
        ui->pbBatch->setValue(qBound(0, batchPercent, 100));
    QString text = percentText(ui->pbBatch->value());
    if (timesShown && !batchTimes.isEmpty())
        text += Separator + batchTimes;
    ui->pbBatch->setFormat(text);
}

void TFormProgress::startBatch()
{
    ui->lblStatus->clear();
    setStatusColor(std::nullopt);
    ui->lblInputFile->setText(QString());
    ui->lblOutputFile->setText(QString());
    setMemo(QStringList(), 0);
    ui->lvRunning->clear();
    showSeveral(false);
    ui->lvEnded->clear();
    ui->lvEnded->hide();
    m_fileTimes.clear();
    setProgress(0);
    ui->pbBatch->setValue(0);
    ui->pbBatch->setFormat(QString());
    m_outputFolder.clear();
    ui->btnOpenFolder->setEnabled(false);
}

void TFormProgress::addEndedFile(int fileNo, const QString &input, const QString &output, const QString &outcome)
{
    // In the order of the file list, whichever of several running files ends first.
    int at = ui->lvEnded->topLevelItemCount();
    while (at > 0 && ui->lvEnded->topLevelItem(at - 1)->data(0, Qt::UserRole).toInt() > fileNo)
        --at;
    auto *item = new QTreeWidgetItem;
    setFileCell(*item, fileNo, input);
    item->setText(1, outcome);
    item->setText(2, QFileInfo(output).fileName());
    item->setToolTip(2, output);
    ui->lvEnded->insertTopLevelItem(at, item);
    ui->lvEnded->scrollToItem(item);
    ui->lvEnded->show();
    if (!output.isEmpty()) {
        m_outputFolder = QFileInfo(output).absolutePath();
        ui->btnOpenFolder->setEnabled(true);
    }
}

void TFormProgress::addNote(int fileNo, const QString &input, const QString &note)
{
    auto *item = new QTreeWidgetItem;
    if (fileNo > 0) {
        setFileCell(*item, fileNo, input);
    } else {
        item->setText(0, QFileInfo(input).fileName());
        item->setToolTip(0, input);
    }
    item->setText(1, note);
    item->setToolTip(1, note);
    ui->lvEnded->addTopLevelItem(item);
    ui->lvEnded->scrollToItem(item);
    ui->lvEnded->show();
}

void TFormProgress::finishBatch(const BatchSummary &summary)
{
    // In place of the last row's outcome.
    ui->lblStatus->setText(summary.text());
    m_fileTimes.clear();
    showFileBarText();
    // The summary says how long the batch took; nothing is left of it.
    ui->pbBatch->setFormat(percentText(ui->pbBatch->value()));
    // The ended files' list takes the space of the emptied running files.
    if (!ui->lvRunning->isHidden())
        ui->lvRunning->hide();
}
