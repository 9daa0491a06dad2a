/*
 * Shows the progress and the outcome of one SamplePreview, which does the work and reports back
 * through signals. start stores the input, shows the window and sets the preview going;
 * stateChanged then leads to showState for the status line and the buttons, and finished leads to
 * showResult for the pictures and figures. Both read everything from m_preview, so SetLang can
 * call them again at any time to word the texts in a new language. Closing stops the preview and
 * deletes the window.
 */
#include "formpreview.h"
#include "ui_formpreview.h"

#include "widgets/designunits.h"
#include "widgets/dialogs.h"
#include "widgets/screenfit.h"
#include "toolwindow.h"

#include "util/sizetext.h"
#include "util/strings.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace {

constexpr int OutputLinesShown = 6;

} // namespace

TFormPreview::TFormPreview(Dialogs &dialogs, QWidget *parent)
    : QDialog(parent, Qt::Window)
    , ui(std::make_unique<Ui::TFormPreview>())
    , m_dialogs(dialogs)
    , m_preview(new SamplePreview(this))
{
    ui->setupUi(this);
    // The window has to be created with new, and callers must not keep a plain pointer to it past
    // its closing.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(DesignUnits(fontMetrics()).size(width(), height()));
    keepOnScreen(*this);
    // Room for six lines of encoder output: with a line spacing of 16 pixels the box grows to 96
    // at most. It stays hidden until a preview fails with some output.
    ui->meOutput->setMaximumHeight(OutputLinesShown * fontMetrics().lineSpacing());
    ui->meOutput->hide();
    addEscapeCommand(*this);

    connect(ui->btnOpen, &QPushButton::clicked, this, &TFormPreview::openInPlayer);
    // Abort stops the work but leaves the window open, with the status saying so.
    connect(ui->btnAbort, &QPushButton::clicked, m_preview, &SamplePreview::stop);
    connect(ui->btnClose, &QPushButton::clicked, this, &QWidget::close);
    connect(m_preview, &SamplePreview::stateChanged, this, &TFormPreview::showState);
    connect(m_preview, &SamplePreview::progressed, ui->pbProgress, &QProgressBar::setValue);
    connect(m_preview, &SamplePreview::finished, this, &TFormPreview::showResult);

    SetLang();
}

TFormPreview::~TFormPreview() = default;

void TFormPreview::start(const QString &input, const SampleJob &job, const QString &ffmpegPath)
{
    // Set before SetLang, which takes the file name for the title from it.
    m_input = input;
    SetLang();
    showToolWindow(this);
    ui->btnAbort->setFocus(Qt::OtherFocusReason);
    m_preview->start(input, job, ffmpegPath);
}

void TFormPreview::SetLang()
{
    ui->retranslateUi(this);
    // The form's own title ("Preview") until a file is previewed.
    if (!m_input.isEmpty())
        setWindowTitle(tr("Preview: %1").arg(QFileInfo(m_input).fileName()));
    showState();
    // The size, bitrate and length texts are made in code and need wording again. A failed preview
    // needs no such call, since the encoder's output is not translated.
    if (m_preview->state() == SamplePreview::State::Done)
        showResult();
}

void TFormPreview::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        SetLang();
    QDialog::changeEvent(event);
}

void TFormPreview::reject()
{
    // Esc and the title bar close the window, and with it the preview, the same way.
    close();
}

void TFormPreview::closeEvent(QCloseEvent *event)
{
    // The deletion on close comes later through the event loop, so a state change reported during
    // this stop still finds its widgets.
    m_preview->stop();
    // QDialog's own would reject() again, which only hides.
    QWidget::closeEvent(event);
}

void TFormPreview::showState()
{
    using State = SamplePreview::State;
    const State state = m_preview->state();
    const bool running = m_preview->isRunning();
    // The keyboard's place moves on from Abort once there is nothing to abort.
    const bool aborting = ui->btnAbort->hasFocus();
    // Disabling a button takes the focus from it, which is why hasFocus is read before this line.
    // Open is enabled before the focus moves, as a disabled button cannot receive it.
    ui->btnAbort->setEnabled(running);
    ui->btnOpen->setEnabled(state == State::Done);
    if (aborting && !running)
        (state == State::Done ? ui->btnOpen : ui->btnClose)->setFocus(Qt::OtherFocusReason);
    ui->pbProgress->setVisible(running);
    const QString name = QFileInfo(m_input).fileName();
    const SampleResult &result = m_preview->result();
    QString status;
    switch (state) {
    case State::Idle:
        break;
    case State::Probing:
        status = tr("Reading %1...").arg(name);
        break;
    case State::Converting:
        // The three texts go in with one arg call, so a file name that contains "%1" is not filled
        // in a second time. The order is length, starting point, name.
        status = tr("Converting %1 from %2 of %3 with the current settings...")
                     .arg(clockText(result.seconds), clockText(result.start), name);
        break;
    case State::Picturing:
        status = tr("Taking a frame of the source and of the result...");
        break;
    case State::Measuring:
        status = tr("Measuring the result...");
        break;
    case State::Done:
        status = tr("%1 from %2 of %3, converted with the current settings.")
                     .arg(clockText(result.seconds), clockText(result.start), name);
        break;
    case State::Failed:
        status = m_preview->error();
        break;
    case State::Aborted:
        status = tr("Aborted.");
        break;
    }
    ui->lbStatus->setText(status);
    const QString placeholder = running ? tr("Working...") : tr("No picture");
    ui->pvSource->setPlaceholder(placeholder);
    ui->pvResult->setPlaceholder(placeholder);
}

void TFormPreview::showResult()
{
    const SampleResult &result = m_preview->result();
    if (m_preview->state() == SamplePreview::State::Failed) {
        // An encoder that printed nothing leaves the box hidden. The cursor goes to the end so
        // that the last lines are the ones in view.
        ui->meOutput->setPlainText(m_preview->encoderOutput().join(QLatin1Char('\n')));
        ui->meOutput->setVisible(!m_preview->encoderOutput().isEmpty());
        ui->meOutput->moveCursor(QTextCursor::End);
    }
    // An aborted preview stops here too and leaves the pictures and figures as they were.
    if (m_preview->state() != SamplePreview::State::Done)
        return;
    ui->pvSource->setImage(QImage(result.sourceFrame));
    ui->pvResult->setImage(QImage(result.resultFrame));
    ui->lbSize->setText(GetFileSizeStr(result.bytes));
    ui->lbBitrate->setText(tr("%1 kbit/s").arg(result.kbits));
    ui->lbPicture->setText(result.picture.isValid()
                               ? QStringLiteral("%1x%2").arg(result.picture.width()).arg(result.picture.height())
                               : QString());
    // An estimate of zero or less means that there is none, and the text says so instead of
    // showing a size of 0.
    ui->lbWhole->setText(result.estimatedBytes > 0 ? tr("about %1").arg(GetFileSizeStr(result.estimatedBytes))
                                                   : tr("unknown (the length of the source is not known)"));
}

void TFormPreview::openInPlayer()
{
    const QUrl url = QUrl::fromLocalFile(m_preview->result().sampleFile);
    if (!m_dialogs.openUrl(url))
        m_dialogs.warning(this, cannotOpenText(url));
}
