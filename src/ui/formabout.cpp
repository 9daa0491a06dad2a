/*
 * Shows the program's version, its links and the version of the encoder in use. SetLang fills in
 * the texts and addresses that depend on the language, at construction and after each language
 * change. The encoder is run once, when the dialog is first shown, and its answer is kept in the
 * labels. Clicks on the links all go through GO to the desktop.
 */
#include "formabout.h"
#include "ui_formabout.h"

#include "app/ffmpegpath.h"
#include "app/version.h"
#include "app/weblinks.h"
#include "widgets/dialogs.h"
#include "widgets/linklabel.h"
#include "widgets/screenfit.h"
#include "toolwindow.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The donation link stands out in red; the label makes it readable on the theme's background.
void markDonation(LinkLabel *label)
{
    QPalette p = label->palette();
    p.setColor(QPalette::Link, Qt::red);
    label->setPalette(p);
}

} // namespace

TFormAbout::TFormAbout(const TAppParams &params, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TFormAbout>())
    , m_params(params)
{
    ui->setupUi(this);
    keepOnScreen(*this);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    markDonation(ui->lblDonation);
    ui->lblWwwFFmpeg->setText(WebLinks::ffmpegProject());
    ui->lblWwwFFmpeg->setToolTip(WebLinks::ffmpegProject());
    setMinimumWidth(fontMetrics().averageCharWidth() * 70);

    addEscapeCommand(*this);
    // Kept so that setCloseShortcut can change the key later.
    m_close = addCloseCommand(*this);

    // The address is read from the label at the click, not when connecting, so it follows a change
    // of language. For the donation and lblVantor links the tooltip is the only place that holds
    // it, so a tooltip there must stay a bare address.
    connect(ui->lblWWW, &LinkLabel::clicked, this, [this] { GO(ui->lblWWW->text()); });
    connect(ui->lblWwwFFmpeg, &LinkLabel::clicked, this, [this] { GO(ui->lblWwwFFmpeg->text()); });
    connect(ui->lblDonation, &LinkLabel::clicked, this, [this] { GO(ui->lblDonation->toolTip()); });
    connect(ui->lblVantor, &LinkLabel::clicked, this, [this] { GO(ui->lblVantor->toolTip()); });

    SetLang();
}

TFormAbout::~TFormAbout() = default;

void TFormAbout::setCloseShortcut(const QKeySequence &key)
{
    m_close->setShortcut(key);
}

void TFormAbout::toggle()
{
    toggleToolWindow(this);
}

void TFormAbout::SetLang()
{
    // This puts back the form's own texts, so the labels filled by code must be set after it.
    ui->retranslateUi(this);
    ui->lblVersion->setText(tr("Version %1").arg(QStringLiteral(QUORVEX_VERSION_STRING)));
    const QString home = WebLinks::homePage(m_params.language);
    ui->lblWWW->setText(home);
    ui->lblWWW->setToolTip(home);
    ui->lblDonation->setToolTip(WebLinks::donationPage(m_params.language));
    ui->lblVantor->setToolTip(WebLinks::developmentToolPage(m_params.language));
    // Written again here because the words "not found" are translated, unlike the encoder's own
    // output.
    if (m_encoderMissing)
        ui->Label6->setText(tr("not found"));
}

void TFormAbout::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        SetLang();
    QDialog::changeEvent(event);
}

void TFormAbout::showEvent(QShowEvent *event)
{
    // Asked here rather than at start-up: the program must start without running the encoder.
    if (!m_encoderQueried)
        showEncoder();
    QDialog::showEvent(event);
}

void TFormAbout::showEncoder()
{
    // Set before the query, so a failed one is not repeated the next time the dialog is shown.
    m_encoderQueried = true;
    const QString path = GetFFmpegPath(m_params);
    const EncoderVersion found = path.isEmpty() ? EncoderVersion() : QueryEncoderVersion(path);
    // The version alone decides: an encoder that gives a version but no build line counts as found
    // and leaves Label6 empty.
    const bool missing = found.version.isEmpty();
    m_encoderMissing = missing;
    ui->Label5->setText(missing ? QStringLiteral("FFmpeg") : found.version);
    ui->Label6->setText(missing ? tr("not found") : found.build);
}

TFormAbout::EncoderVersion TFormAbout::QueryEncoderVersion(const QString &ffmpegPath)
{
    QProcess process;
    // The version is read whichever of its two output channels the encoder writes to, and the null
    // device below keeps it from waiting for input.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(ffmpegPath, {QStringLiteral("-version")});
    // Blocks the caller for up to ten seconds. A program that could not be started ends up in this
    // branch too, with the same empty result as one that took too long.
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QStringList lines = QString::fromUtf8(process.readAll()).split(QLatin1Char('\n'));
    // value() gives an empty string for a line that is not there, and trimmed() drops the carriage
    // return of a Windows line end.
    const QString first = lines.value(0).trimmed();
    if (first.isEmpty())
        return {};
    EncoderVersion result;
    // "ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers"
    static const QRegularExpression versionLine(QStringLiteral(R"(^ffmpeg version (\S+))"));
    const auto match = versionLine.match(first);
    // The match ends at the first space, so the line above gives "FFmpeg 5.1.6-0+deb12u1". A first
    // line of another form is shown whole.
    result.version = match.hasMatch() ? QStringLiteral("FFmpeg ") + match.captured(1) : first;
    const QString second = lines.value(1).trimmed();
    result.build = second.startsWith(QLatin1String("built ")) ? second : QString();
    return result;
}

void TFormAbout::GO(const QString &address)
{
    openOnDesktop(this, QUrl(address));
}
