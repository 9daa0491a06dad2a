#include "formprogress.h"

#include "engine/batchstate.h"

#include <QAction>
#include <QCloseEvent>
#include <QColor>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QColor toQColor(RgbColor color)
{
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

QLabel *valueLabel(QWidget *parent)
{
    auto *label = new QLabel(parent);
    // Paths and encoder texts are shown as they are, never as markup, and never widen the window.
    label->setTextFormat(Qt::PlainText);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

} // namespace

TFormProgress::TFormProgress(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FormProgress"));
    setModal(false);
    setSizeGripEnabled(true);

    lblEncoderOutput = new QLabel(this);

    me = new QPlainTextEdit(this);
    me->setReadOnly(true);
    me->setUndoRedoEnabled(false);
    me->setLineWrapMode(QPlainTextEdit::NoWrap);
    me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    me->setFont(mono);
    QPalette memoPalette = me->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        memoPalette.setColor(group, QPalette::Base, Qt::black);
        memoPalette.setColor(group, QPalette::Text, QColor(218, 215, 205));
    }
    me->setPalette(memoPalette);

    Panel1 = new QWidget(this);
    Panel1->setFixedHeight(118);
    lblStatusDesc = new QLabel(Panel1);
    lblStatus = valueLabel(Panel1);
    lblInputFileDesc = new QLabel(Panel1);
    lblInputFile = valueLabel(Panel1);
    lblOutputFileDesc = new QLabel(Panel1);
    lblOutputFile = valueLabel(Panel1);
    lblProgress = new QLabel(Panel1);
    pbFile = new QProgressBar(Panel1);
    pbFile->setRange(0, 100);
    pbFile->setValue(0);
    pbFile->setTextVisible(false);
    lblBatch = new QLabel(Panel1);
    pbBatch = new QProgressBar(Panel1);
    pbBatch->setObjectName(QStringLiteral("pbBatch"));
    pbBatch->setRange(0, 100);
    pbBatch->setValue(0);
    pbBatch->setFormat(QString());
    actAbort = new QAction(this);
    btnAbort = new QPushButton(Panel1);
    btnAbort->setAutoDefault(false);

    auto *grid = new QGridLayout(Panel1);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    const QList<QPair<QLabel *, QWidget *>> rows = {{lblStatusDesc, lblStatus},
                                                    {lblInputFileDesc, lblInputFile},
                                                    {lblOutputFileDesc, lblOutputFile},
                                                    {lblProgress, pbFile},
                                                    {lblBatch, pbBatch}};
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].first->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(rows[i].first, i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    grid->addWidget(btnAbort, 3, 2);
    grid->setColumnStretch(1, 1);

    lvRunning = new QTreeWidget(this);
    lvRunning->setObjectName(QStringLiteral("lvRunning"));
    lvRunning->setRootIsDecorated(false);
    lvRunning->setColumnCount(3);
    lvRunning->setColumnWidth(0, 260);
    lvRunning->setColumnWidth(1, 120);
    lvRunning->hide();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblEncoderOutput);
    layout->addWidget(lvRunning, 1);
    layout->addWidget(me, 1);
    layout->addWidget(Panel1);

    setMinimumSize(600, 200);
    resize(763, 329);

    connect(btnAbort, &QPushButton::clicked, actAbort, &QAction::trigger);
    connect(actAbort, &QAction::changed, this, [this] { btnAbort->setText(actAbort->text()); });
    connect(actAbort, &QAction::triggered, this, &TFormProgress::actAbortExecute);

    SetPbColor(TAppParams().ProgressColor);
    SetLang();
}

bool TFormProgress::converting() const
{
    return m_state && m_state->Converting;
}

void TFormProgress::SetLang()
{
    setWindowTitle(tr("Conversion"));
    lblEncoderOutput->setText(tr("Encoder output :"));
    lblStatusDesc->setText(tr("Status :"));
    lblInputFileDesc->setText(tr("Input file :"));
    lblOutputFileDesc->setText(tr("Output file :"));
    lblProgress->setText(tr("Progress :"));
    lblBatch->setText(tr("Batch :"));
    lvRunning->setHeaderLabels({tr("File"), tr("Progress"), tr("Status")});
    actAbort->setText(m_closeCaption ? tr("Close") : tr("Abort"));
}

void TFormProgress::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        SetLang();
    QDialog::changeEvent(event);
}

void TFormProgress::SetPbColor(RgbColor color)
{
    QPalette p = pbFile->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        p.setColor(group, QPalette::Highlight, toQColor(color));
    pbFile->setPalette(p);
}

RgbColor TFormProgress::pbColor() const
{
    return pbFile->palette().color(QPalette::Active, QPalette::Highlight).rgb() & 0xFFFFFF;
}

void TFormProgress::setInputFile(const QString &path)
{
    lblInputFile->setText(path);
}

void TFormProgress::setOutputFile(const QString &path)
{
    lblOutputFile->setText(path);
}

void TFormProgress::setStatusText(const QString &text)
{
    lblStatus->setText(text);
}

void TFormProgress::setStatusColor(std::optional<RgbColor> color)
{
    QPalette p = Panel1->palette();
    if (color)
        p.setColor(QPalette::WindowText, toQColor(*color));
    lblStatus->setPalette(p);
}

void TFormProgress::setProgress(int percent)
{
    pbFile->setValue(qBound(0, percent, 100));
}

void TFormProgress::setAbortCaption(const QString &caption)
{
    // Remembered as "which of the two" so that a language change words it again.
    m_closeCaption = caption != tr("Abort");
    actAbort->setText(caption);
}

void TFormProgress::setMemo(const QStringList &lines, int unchangedLines)
{
    // One file at a time again after a batch of several.
    if (!lvRunning->isHidden()) {
        lvRunning->clear();
        lvRunning->hide();
        lblEncoderOutput->show();
        me->show();
    }
    const int keep = qBound(0, unchangedLines, qMin<int>(m_memoLines, lines.size()));
    QScrollBar *bar = me->verticalScrollBar();
    const bool atEnd = bar->value() == bar->maximum();

    QTextDocument *doc = me->document();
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
    return me->toPlainText();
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
        actAbort->trigger();
    event->accept();
    QDialog::closeEvent(event);
}

void TFormProgress::keyPressEvent(QKeyEvent *event)
{
    // Esc must not hide the window behind a running batch; only the close box and the button close it.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormProgress::setFileProgress(int fileNo, const QString &input, int percent, const QString &statusText)
{
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < lvRunning->topLevelItemCount() && !item; ++i) {
        if (lvRunning->topLevelItem(i)->data(0, Qt::UserRole).toInt() == fileNo)
            item = lvRunning->topLevelItem(i);
    }
    if (!item) {
        item = new QTreeWidgetItem(lvRunning);
        item->setData(0, Qt::UserRole, fileNo);
        item->setText(0, QStringLiteral("%1. %2").arg(fileNo).arg(input));
        item->setToolTip(0, input);
        auto *bar = new QProgressBar(lvRunning);
        bar->setRange(0, 100);
        bar->setFormat(QStringLiteral("%p %"));
        bar->setPalette(pbFile->palette());
        lvRunning->setItemWidget(item, 1, bar);
    }
    if (auto *bar = qobject_cast<QProgressBar *>(lvRunning->itemWidget(item, 1)))
        bar->setValue(qBound(0, percent, 100));
    item->setText(2, statusText);
    // The running files take the place of the one encoder's output.
    lvRunning->show();
    me->hide();
    lblEncoderOutput->hide();
}

void TFormProgress::removeFile(int fileNo)
{
    for (int i = 0; i < lvRunning->topLevelItemCount(); ++i) {
        if (lvRunning->topLevelItem(i)->data(0, Qt::UserRole).toInt() == fileNo) {
            delete lvRunning->takeTopLevelItem(i);
            break;
        }
    }
}

void TFormProgress::setTimes(const QString &fileTimes, int batchPercent, const QString &batchTimes)
{
    pbBatch->setValue(qBound(0, batchPercent, 100));
    QString text = QStringLiteral("%1 %  ::::  ").arg(pbBatch->value()) + batchTimes;
    if (!fileTimes.isEmpty())
        text = fileTimes + QStringLiteral("  ::::  ") + text;
    // '%' alone is the bar's placeholder character.
    pbBatch->setFormat(QString(text).replace(QLatin1Char('%'), QStringLiteral("%%")));
}
