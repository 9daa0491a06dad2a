/*
 * Presents one media file's details in labels and a two-column table, and can save them as text. A
 * finished record comes in through UpdateList; showFile first puts up what the disk tells and lets
 * a background probe deliver the full record to the same method. The record is kept in m_shown, so
 * the table can be rebuilt when the language or the Details button changes. Saving and the links
 * read the path back from the labels, so they act on what is displayed.
 */
#include "formfileinfo.h"
#include "ui_formfileinfo.h"

#include "widgets/dialogs.h"
#include "ffmpeg/streamtext.h"
#include "widgets/linklabel.h"
#include "widgets/screenfit.h"
#include "toolwindow.h"
#include "util/filesystem.h"
#include "util/sizetext.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHideEvent>
#include <QHash>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStyle>
#include <QTableWidget>
#include <QUrl>

TFormFileInfo::TFormFileInfo(QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , ui(std::make_unique<Ui::TFormFileInfo>())
{
    ui->setupUi(this);
    keepOnScreen(*this);
    ui->val->setColumnWidth(0, 104);
    ui->val->setColumnWidth(1, 315);
    ui->BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    m_details = new QPushButton(this);
    m_details->setObjectName(QStringLiteral("btnDetails"));
    m_details->setCheckable(true);
    ui->pnDown->insertWidget(0, m_details);
    connect(m_details, &QPushButton::toggled, this, &TFormFileInfo::fillStreamRows);

    m_save = new QAction(this);
    m_save->setObjectName(QStringLiteral("actSave"));
    m_close = addCloseCommand(*this);
    addEscapeCommand(*this);

    // The buttons trigger the actions instead of calling the slots, so each command has one path;
    // SetLang likewise copies the buttons' texts from the actions.
    connect(ui->BitBtn2, &QPushButton::clicked, m_save, &QAction::trigger);
    connect(ui->BitBtn1, &QPushButton::clicked, m_close, &QAction::trigger);
    connect(m_save, &QAction::triggered, this, &TFormFileInfo::actSaveExecute);
    connect(ui->lblFileName, &LinkLabel::clicked, this, &TFormFileInfo::lblFileNameClick);
    connect(ui->lblDirectory, &LinkLabel::clicked, this, &TFormFileInfo::lblDirectoryClick);

    m_probe = new MediaProbeTask(this);
    // Success goes straight to UpdateList, while a failure is passed on as this window's own
    // signal and leaves the rows as they are.
    connect(m_probe, &MediaProbeTask::finished, this, &TFormFileInfo::UpdateList);
    connect(m_probe, &MediaProbeTask::failed, this, &TFormFileInfo::probeFailed);

    // Both calls use the members created above (m_details, m_close, m_save), so they have to stay
    // at the end.
    ClearAll();
    SetLang();
}

TFormFileInfo::~TFormFileInfo() = default;

void TFormFileInfo::SetLang()
{
    // The form's own texts go in first; the lines below then set the button captions, which would
    // be overwritten in the reverse order.
    ui->retranslateUi(this);
    m_close->setText(tr("&Close"));
    m_save->setText(tr("&Save..."));
    ui->BitBtn1->setText(m_close->text());
    ui->BitBtn2->setText(m_save->text());
    m_details->setText(tr("&Details"));
    m_details->setToolTip(tr("The streams as the encoder describes them"));
    if (m_shown) {
        const TMediaInfo shown = *m_shown; // UpdateList starts by forgetting it
        UpdateList(shown);
    }
}

void TFormFileInfo::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        SetLang();
    QDialog::changeEvent(event);
}

void TFormFileInfo::hideEvent(QHideEvent *event)
{
    // A window the desktop hid with its owner (minimised) is still open and still wants its result.
    if (!event->spontaneous())
        m_probe->stop();
    QDialog::hideEvent(event);
}

void TFormFileInfo::ClearAll()
{
    // The braces need one common element type, hence the casts of the two link labels to QLabel.
    for (QLabel *label : {static_cast<QLabel *>(ui->lblFileName), static_cast<QLabel *>(ui->lblDirectory), ui->lblFileSize,
                          ui->lblDuration, ui->lblFPS})
        label->clear();
    ui->val->setRowCount(0);
    m_details->setEnabled(false);
    m_shown.reset();
}

void TFormFileInfo::addRow(const QString &key, const QString &value)
{
    // The old row count is the index of the row about to be appended. The table owns the items and
    // deletes them when the rows go.
    const int row = ui->val->rowCount();
    ui->val->insertRow(row);
    ui->val->setItem(row, 0, new QTableWidgetItem(key));
    ui->val->setItem(row, 1, new QTableWidgetItem(value));
}

void TFormFileInfo::addStreamRow(const QString &text)
{
    // "Stream #0:1[0x2](eng): Video: h264 ..." as "Stream 0:1[0x2](eng)" and "Video: h264 ...", both
    // words in the interface language; the codec's own description stays as the library words it.
    static const QRegularExpression line(QStringLiteral("^Stream #(\\d+:\\d+)([^:]*): (\\w+): (.*)$"),
                                         QRegularExpression::DotMatchesEverythingOption);
    // A description may run over several lines: the dot matches line breaks here, so the fourth
    // group takes all the rest.
    const QRegularExpressionMatch m = line.match(text.trimmed());
    if (!m.hasMatch()) {
        // Text of another shape is split at its first colon only: "a: b: c" gives "a" and "b: c".
        // Without a colon it all goes into the second column.
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        if (colon < 0)
            addRow(QString(), text.trimmed());
        else
            addRow(text.left(colon).trimmed(), text.mid(colon + 1).trimmed());
        return;
    }
    static const QHash<QString, const char *> kinds = {
        {QStringLiteral("Video"), QT_TR_NOOP("Video")},
        {QStringLiteral("Audio"), QT_TR_NOOP("Audio")},
        {QStringLiteral("Subtitle"), QT_TR_NOOP("Subtitle")},
        {QStringLiteral("Data"), QT_TR_NOOP("Data")},
        {QStringLiteral("Attachment"), QT_TR_NOOP("Attachment")},
    };
    // A kind outside the table yields a null pointer, and its word is then shown untranslated. The
    // table holds source texts, so tr() picks the language at each call, not once at the first
    // use.
    const char *kind = kinds.value(m.captured(3));
    addRow(tr("Stream %1").arg(m.captured(1)) + m.captured(2),
           (kind ? tr(kind) : m.captured(3)) + QStringLiteral(": ") + m.captured(4));
}

void TFormFileInfo::UpdateList(const TMediaInfo &info)
{
    // What the window is told last wins over a probe still running.
    m_probe->stop();
    ClearAll();
    m_shown = info;
    const QFileInfo file(info.FileName);
    ui->lblFileName->setText(file.fileName());
    // The root folder "/" keeps its slash, as chopping it would leave an empty label that
    // lblDirectoryClick ignores.
    QString folder = file.path();
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    ui->lblDirectory->setText(folder);
    ui->lblFileSize->setText(GetFileSizeStr(info.FileSize));
    ui->lblDuration->setText(info.DurationText);
    // Two decimals with the locale's own separator: 25 becomes "25.00" or "25,00".
    ui->lblFPS->setText(QLocale().toString(info.Fps, 'f', 2));
    fillStreamRows();
}

// Also the slot for the Details button, so it starts from an empty table and works from m_shown
// alone. Readable lines appear when descriptions exist and Details is off; otherwise the raw
// stream lines do. With descriptions absent the button is disabled and its checked state does not
// matter.
void TFormFileInfo::fillStreamRows()
{
    ui->val->setRowCount(0);
    // Only a probed file has lines to choose between.
    m_details->setEnabled(m_shown && !m_shown->StreamDescriptions.isEmpty());
    if (m_shown && m_details->isEnabled() && !m_details->isChecked()) {
        for (const ReadableStream &stream : readableStreams(*m_shown))
            addRow(stream.heading, stream.text);
    } else if (m_shown) {
        for (const TStreamInfo &stream : m_shown->Streams) {
            if (stream.Used)
                addStreamRow(stream.Text);
        }
        // Numbered as the "Audio track" setting counts them (--set AUDIO/AudioTrack=N).
        if (m_shown->AudioTracks.size() > 1) {
            for (int track = 0; track < m_shown->AudioTracks.size(); ++track) {
                const QString &line = m_shown->AudioTracks.at(track);
                // The 6 is the length of "Audio:", so "Stream #0:1: Audio: aac" is listed as
                // "aac"; a line without that word is shown whole.
                const qsizetype audio = line.indexOf(QLatin1String("Audio:"));
                addRow(tr("Audio track %1").arg(track + 1), audio < 0 ? line : line.mid(audio + 6).trimmed());
            }
        }
    }
    // The list always shows at least one (then empty) row.
    if (ui->val->rowCount() == 0)
        addRow(QString(), QString());
}

void TFormFileInfo::showFile(const QString &path, const QString &ffmpegPath)
{
    TMediaInfo known;
    known.FileName = path;
    known.FileSize = FileSizeOf(path);
    // Must come before start(): UpdateList stops the running probe, so in the other order it would
    // end the new one. Fields not set here keep their defaults until the probe's result replaces
    // the record.
    UpdateList(known);
    m_probe->start(path, ffmpegPath);
}

QString TFormFileInfo::shownFilePath() const
{
    return RemovePathDelimiter(ui->lblDirectory->text()) + QLatin1Char('/') + ui->lblFileName->text();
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
    text += QStringLiteral("File size: ") + ui->lblFileSize->text() + eol;
    text += QStringLiteral("Duration: ") + ui->lblDuration->text() + eol;
    text += QStringLiteral("FPS: ") + ui->lblFPS->text() + eol;
    text += QStringLiteral("Audio & Video streams:") + eol;
    // The rows are written as displayed, so the Details state and the interface language decide
    // what they say. A cell without an item counts as empty.
    for (int row = 0; row < ui->val->rowCount(); ++row) {
        const QTableWidgetItem *key = ui->val->item(row, 0);
        const QTableWidgetItem *value = ui->val->item(row, 1);
        text += QStringLiteral("  ") + (key ? key->text() : QString()) + QStringLiteral(" - ")
            + (value ? value->text() : QString()) + eol;
    }
    // QSaveFile collects the data in a temporary file and puts it in place at commit(), so a
    // failed save leaves an existing file untouched. A write error also makes commit() return
    // false, which is why write() is not checked. Opening without the Text flag keeps the CR LF
    // ends exactly as built.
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
        // Append keeps the content of an existing file; WriteOnly alone would empty it just to
        // learn the error.
        probe.open(QIODevice::WriteOnly | QIODevice::Append);
        QMessageBox::critical(this, Dialogs::boxTitle(), probe.errorString());
    }
}

void TFormFileInfo::lblFileNameClick()
{
    const QString path = shownFilePath();
    // The label is tested too, because with an empty name the path would end in a slash and no
    // longer name a file.
    if (!ui->lblFileName->text().isEmpty() && FileExists(path))
        openOnDesktop(this, QUrl::fromLocalFile(path));
}

void TFormFileInfo::lblDirectoryClick()
{
    const QString folder = ui->lblDirectory->text();
    if (!folder.isEmpty() && DirExists(folder))
        openOnDesktop(this, QUrl::fromLocalFile(folder));
}
