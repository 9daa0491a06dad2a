#include "formabout.h"

#include "dialogs.h"
#include "app/ffmpegpath.h"
#include "app/version.h"
#include "app/weblinks.h"
#include "linklabel.h"
#include "toolwindow.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel *centred(QLabel *label, int pixelSize = 0, bool bold = false)
{
    label->setAlignment(Qt::AlignHCenter);
    QFont f = label->font();
    if (pixelSize > 0)
        f.setPixelSize(pixelSize);
    f.setBold(bold);
    label->setFont(f);
    return label;
}

QFrame *line(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::HLine);
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

QFrame *whitePanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Box);
    panel->setAutoFillBackground(true);
    QPalette p = panel->palette();
    p.setColor(QPalette::Window, Qt::white);
    p.setColor(QPalette::WindowText, Qt::black);
    panel->setPalette(p);
    return panel;
}

void colour(QLabel *label, const QColor &c)
{
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

} // namespace

TFormAbout::TFormAbout(const TAppParams &params, QWidget *parent)
    : QDialog(parent)
    , m_params(params)
{
    setObjectName(QStringLiteral("FormAbout"));
    setModal(false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    QFrame *Panel1 = whitePanel(this);
    Label1 = centred(new QLabel(QStringLiteral("Quorvex"), Panel1), 21, true);
    lblVersion = centred(new QLabel(Panel1), 15);
    lblDate = centred(new QLabel(Panel1));
    Label3 = centred(new QLabel(Panel1));
    lblWWW = new LinkLabel(Panel1);
    centred(lblWWW);
    colour(lblWWW, Qt::blue);
    lblDonation = new LinkLabel(Panel1);
    centred(lblDonation, 12, true);
    colour(lblDonation, Qt::red);
    Label5 = centred(new QLabel(Panel1), 16, true);
    Label6 = centred(new QLabel(Panel1));
    lblWwwFFmpeg = new LinkLabel(Panel1);
    centred(lblWwwFFmpeg);
    colour(lblWwwFFmpeg, Qt::blue);
    lblWwwFFmpeg->setText(WebLinks::ffmpegProject());
    lblWwwFFmpeg->setToolTip(WebLinks::ffmpegProject());

    auto *panelLayout = new QVBoxLayout(Panel1);
    panelLayout->addWidget(Label1);
    panelLayout->addWidget(lblVersion);
    panelLayout->addWidget(lblDate);
    panelLayout->addWidget(Label3);
    panelLayout->addWidget(lblWWW);
    panelLayout->addWidget(line(Panel1));
    panelLayout->addWidget(lblDonation);
    panelLayout->addWidget(line(Panel1));
    panelLayout->addWidget(Label5);
    panelLayout->addWidget(Label6);
    panelLayout->addWidget(lblWwwFFmpeg);

    lblFreeDesc = centred(new QLabel(this), 0, true);

    QFrame *Panel2 = whitePanel(this);
    Label4 = new QLabel(Panel2);
    lblVantor = new LinkLabel(Panel2);
    colour(lblVantor, Qt::blue);
    lblVantor->setText(QStringLiteral("Qt"));
    auto *creditLayout = new QHBoxLayout(Panel2);
    creditLayout->setContentsMargins(6, 3, 6, 3);
    creditLayout->setSpacing(0);
    creditLayout->addStretch();
    creditLayout->addWidget(Label4);
    creditLayout->addWidget(lblVantor);
    creditLayout->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(lblFreeDesc);
    layout->addWidget(Panel2);
    setMinimumWidth(387);

    actEsc = new QAction(this);
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    actClose = new QAction(this);
    addAction(actEsc);
    addAction(actClose);
    connect(actEsc, &QAction::triggered, this, &TFormAbout::close);
    connect(actClose, &QAction::triggered, this, &TFormAbout::close);

    connect(lblWWW, &LinkLabel::clicked, this, [this] { GO(lblWWW->text()); });
    connect(lblWwwFFmpeg, &LinkLabel::clicked, this, [this] { GO(lblWwwFFmpeg->text()); });
    connect(lblDonation, &LinkLabel::clicked, this, [this] { GO(lblDonation->toolTip()); });
    connect(lblVantor, &LinkLabel::clicked, this, [this] { GO(lblVantor->toolTip()); });

    SetLang();
}

void TFormAbout::setCloseShortcut(const QKeySequence &key)
{
    actClose->setShortcut(key);
}

void TFormAbout::toggle()
{
    toggleToolWindow(this);
}

void TFormAbout::SetLang()
{
    setWindowTitle(tr("About"));
    lblVersion->setText(tr("Version %1").arg(QStringLiteral(QUORVEX_VERSION_STRING)));
    lblDate->setText(tr("September 13, 2008"));
    Label3->setText(tr("The Quorvex developers"));
    Label4->setText(tr("Created with "));
    const QString home = WebLinks::homePage(m_params.language);
    lblWWW->setText(home);
    lblWWW->setToolTip(home);
    lblDonation->setText(tr("DONATION"));
    lblDonation->setToolTip(WebLinks::donationPage(m_params.language));
    lblVantor->setToolTip(WebLinks::developmentToolPage(m_params.language));
    if (m_encoderMissing)
        Label6->setText(tr("not found"));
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
    m_encoderQueried = true;
    const QString path = GetFFmpegPath(m_params);
    const EncoderVersion found = path.isEmpty() ? EncoderVersion() : QueryEncoderVersion(path);
    const bool missing = found.version.isEmpty();
    m_encoderMissing = missing;
    Label5->setText(missing ? QStringLiteral("FFmpeg") : found.version);
    Label6->setText(missing ? tr("not found") : found.build);
}

TFormAbout::EncoderVersion TFormAbout::QueryEncoderVersion(const QString &ffmpegPath)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(ffmpegPath, {QStringLiteral("-version")});
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    const QStringList lines = QString::fromUtf8(process.readAll()).split(QLatin1Char('\n'));
    const QString first = lines.value(0).trimmed();
    if (first.isEmpty())
        return {};
    EncoderVersion result;
    // "ffmpeg version 5.1.6-0+deb12u1 Copyright (c) 2000-2024 the FFmpeg developers"
    static const QRegularExpression versionLine(QStringLiteral(R"(^ffmpeg version (\S+))"));
    const auto match = versionLine.match(first);
    result.version = match.hasMatch() ? QStringLiteral("FFmpeg ") + match.captured(1) : first;
    const QString second = lines.value(1).trimmed();
    result.build = second.startsWith(QLatin1String("built ")) ? second : QString();
    return result;
}

void TFormAbout::GO(const QString &address)
{
    openOnDesktop(this, QUrl(address));
}
