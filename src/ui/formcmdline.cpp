#include "formcmdline.h"

#include "engine/cmdlinepreview.h"

#include <QAction>
#include <QEvent>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TFormCmdLine::TFormCmdLine(QWidget *parent)
    : QDialog(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FormCmdLine"));
    setModal(false);

    me = new QPlainTextEdit(this);
    me->setReadOnly(true);
    me->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    me->setFont(mono);

    actEsc = new QAction(this);
    actEsc->setShortcut(QKeySequence(Qt::Key_Escape));
    addAction(actEsc);
    connect(actEsc, &QAction::triggered, this, &TFormCmdLine::close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(me);
    resize(794, 73);

    SetLang();
}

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
    me->setPlainText(text);
    show();
    raise();
}

QString TFormCmdLine::text() const
{
    return me->toPlainText();
}
