#include "formfileinfo.h"

#include "dialogs.h"
#include "linklabel.h"
#include "util/filesystem.h"
#include "util/sizetext.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

TFormFileInfo::TFormFileInfo(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FormFileInfo"));
    setModal(false);
    setSizeGripEnabled(true);

    auto *pnUp = new QWidget(this);
    lblFileNameDesc = new QLabel(pnUp);
    lblDirectoryDesc = new QLabel(pnUp);
    lblFileSizeDesc = new QLabel(pnUp);
    lblDurationDesc = new QLabel(pnUp);
    Label2 = new QLabel(QStringLiteral("FPS :"), pnUp);
    lblFileName = new LinkLabel(pnUp);
    lblDirectory = new LinkLabel(pnUp);
    lblFileSize = new QLabel(pnUp);
    lblDuration = new QLabel(pnUp);
    lblFPS = new QLabel(pnUp);
    for (LinkLabel *link : {lblFileName, lblDirectory}) {
        QPalette p = link->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        link->setPalette(p);
    }
    auto *grid = new QGridLayout(pnUp);
    const QList<QPair<QLabel *, QLabel *>> rows = {{lblFileNameDesc, lblFileName},
                                                   {lblDirectoryDesc, lblDirectory},
                                                   {lblFileSizeDesc, lblFileSize},
                                                   {lblDurationDesc, lblDuration},
                                                   {Label2, lblFPS}};
    for (int i = 0; i < rows.size(); ++i) {
        rows[i].first->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows[i].second->setTextInteractionFlags(rows[i].second == lblFileName || rows[i].second == lblDirectory
                                                    ? Qt::NoTextInteraction
                                                    : Qt::TextSelectableByMouse);
        grid->addWidget(rows[i].first, i, 0);
        grid->addWidget(rows[i].second, i, 1);
    }
    grid->setColumnStretch(1, 1);

    lblStreams = new QLabel(this);
    val = new QTableWidget(0, 2, this);
    val->verticalHeader()->hide();
    val->setShowGrid(true);
    val->setEditTriggers(QAbstractItemView::NoEditTriggers);
    val->setSelectionBehavior(QAbstractItemView::SelectRows);
    val->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    val->horizontalHeader()->setStretchLastSection(true);
    val->setColumnWidth(0, 104);
    val->setColumnWidth(1, 315);

    actSave = new QAction(this);
    actClose = new QAction(this);
    actEsc = new QAction(this);
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(actEsc);
    BitBtn2 = new QPushButton(this);
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    BitBtn1 = new QPushButton(this);
    auto *pnDown = new QHBoxLayout;
    pnDown->addStretch();
    pnDown->addWidget(BitBtn2);
    pnDown->addWidget(BitBtn1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnUp);
    layout->addWidget(lblStreams);
    layout->addWidget(val, 1);
    layout->addLayout(pnDown);
    resize(479, 255 + 106);

    connect(BitBtn2, &QPushButton::clicked, actSave, &QAction::trigger);
    connect(BitBtn1, &QPushButton::clicked, actClose, &QAction::trigger);
    connect(actSave, &QAction::triggered, this, &TFormFileInfo::actSaveExecute);
    connect(actClose, &QAction::triggered, this, &TFormFileInfo::close);
    connect(actEsc, &QAction::triggered, this, &TFormFileInfo::close);
    connect(lblFileName, &LinkLabel::clicked, this, &TFormFileInfo::lblFileNameClick);
    connect(lblDirectory, &LinkLabel::clicked, this, &TFormFileInfo::lblDirectoryClick);

    ClearAll();
    SetLang();
}

void TFormFileInfo::SetLang()
{
    setWindowTitle(tr("Video file properties"));
    val->setHorizontalHeaderLabels({tr("Stream"), tr("Details")});
    lblStreams->setText(tr("Audio & Video Streams :"));
    lblFileNameDesc->setText(tr("File name :"));
    lblDirectoryDesc->setText(tr("Directory :"));
    lblFileSizeDesc->setText(tr("File size :"));
    lblDurationDesc->setText(tr("Duration :"));
    actClose->setText(tr("Close"));
    actSave->setText(tr("Save..."));
    BitBtn1->setText(actClose->text());
    BitBtn2->setText(actSave->text());
}

void TFormFileInfo::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        SetLang();
    QDialog::changeEvent(event);
}

void TFormFileInfo::ClearAll()
{
    for (QLabel *label : {static_cast<QLabel *>(lblFileName), static_cast<QLabel *>(lblDirectory), lblFileSize,
                          lblDuration, lblFPS})
        label->clear();
    val->setRowCount(0);
}

void TFormFileInfo::addRow(const QString &key, const QString &value)
{
    const int row = val->rowCount();
    val->insertRow(row);
    val->setItem(row, 0, new QTableWidgetItem(key));
    val->setItem(row, 1, new QTableWidgetItem(value));
}

void TFormFileInfo::UpdateList(const TMediaInfo &info)
{
    ClearAll();
    const QFileInfo file(info.FileName);
    lblFileName->setText(file.fileName());
    QString folder = file.path();
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    lblDirectory->setText(folder);
    lblFileSize->setText(GetFileSizeStr(info.FileSize));
    lblDuration->setText(info.DurationText);
    lblFPS->setText(QLocale().toString(info.Fps, 'f', 2));
    for (const TStreamInfo &stream : info.Streams) {
        if (!stream.Used)
            continue;
        const int colon = stream.Text.indexOf(QLatin1Char(':'));
        if (colon < 0)
            addRow(QString(), stream.Text.trimmed());
        else
            addRow(stream.Text.left(colon).trimmed(), stream.Text.mid(colon + 1).trimmed());
    }
    // Numbered as the "Audio track" setting counts them (--set AUDIO/AudioTrack=N).
    if (info.AudioTracks.size() > 1) {
        for (int track = 0; track < info.AudioTracks.size(); ++track) {
            const QString &line = info.AudioTracks.at(track);
            const qsizetype audio = line.indexOf(QLatin1String("Audio:"));
            addRow(tr("Audio track %1").arg(track + 1), audio < 0 ? line : line.mid(audio + 6).trimmed());
        }
    }
    // The list always shows at least one (then empty) row.
    if (val->rowCount() == 0)
        addRow(QString(), QString());
}

QString TFormFileInfo::shownFilePath() const
{
    return RemovePathDelimiter(lblDirectory->text()) + QLatin1Char('/') + lblFileName->text();
}

QString TFormFileInfo::proposedSaveName() const
{
    return shownFilePath() + QStringLiteral("_info.txt");
}

bool TFormFileInfo::saveTo(const QString &path) const
{
    // The line labels stay English in both languages: the file is meant for reports.
    const QString eol = QStringLiteral("\r\n");
    QString text;
    text += QStringLiteral("File: ") + shownFilePath() + eol;
    text += QStringLiteral("File size: ") + lblFileSize->text() + eol;
    text += QStringLiteral("Duration: ") + lblDuration->text() + eol;
    text += QStringLiteral("FPS: ") + lblFPS->text() + eol;
    text += QStringLiteral("Audio & Video streams:") + eol;
    for (int row = 0; row < val->rowCount(); ++row) {
        const QTableWidgetItem *key = val->item(row, 0);
        const QTableWidgetItem *value = val->item(row, 1);
        text += QStringLiteral("  ") + (key ? key->text() : QString()) + QStringLiteral(" - ")
            + (value ? value->text() : QString()) + eol;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

void TFormFileInfo::actSaveExecute()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilter(tr("Text files (*.txt)"));
    dialog.selectFile(proposedSaveName());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    if (!saveTo(path)) {
        // A file the user chose that cannot be written ends the command with the system's reason.
        QFile probe(path);
        probe.open(QIODevice::WriteOnly | QIODevice::Append);
        QMessageBox::critical(this, QStringLiteral("Quorvex"), probe.errorString());
    }
}

void TFormFileInfo::lblFileNameClick()
{
    const QString path = shownFilePath();
    if (!lblFileName->text().isEmpty() && FileExists(path))
        openOnDesktop(this, QUrl::fromLocalFile(path));
}

void TFormFileInfo::lblDirectoryClick()
{
    const QString folder = lblDirectory->text();
    if (!folder.isEmpty() && DirExists(folder))
        openOnDesktop(this, QUrl::fromLocalFile(folder));
}
