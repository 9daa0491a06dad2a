/*
 * Shows one text in a fixed-width font inside a non-modal tool window. showPreview sets title and
 * text before the window appears, and a language change renews only the title.
 */
#include "formcmdline.h"
#include "ui_formcmdline.h"

#include "widgets/screenfit.h"
#include "toolwindow.h"

#include "ffmpeg/cmdlinepreview.h"

#include <QAction>
#include <QEvent>
#include <QFontDatabase>
#include <QPlainTextEdit>

TFormCmdLine::TFormCmdLine(QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , ui(std::make_unique<Ui::TFormCmdLine>())
{
    ui->setupUi(this);
    keepOnScreen(*this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    ui->me->setFont(mono);

    addEscapeCommand(*this);

    SetLang();
}

TFormCmdLine::~TFormCmdLine() = default;

void TFormCmdLine::SetLang()
{
    setWindowTitle(CmdLinePreviewTitle());
}

void TFormCmdLine::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        SetLang();
    QDialog::changeEvent(event);
}

void TFormCmdLine::showPreview(const QString &text)
{
    SetLang();
    // Plain text keeps characters such as "<" as they are; the new text replaces the former one.
    ui->me->setPlainText(text);
    showToolWindow(this);
}

QString TFormCmdLine::text() const
{
    return ui->me->toPlainText();
}
