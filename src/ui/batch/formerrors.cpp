/*
 * Shows a batch's failed encoder runs in a memo whose text can be cleared or saved to a file. The
 * buttons only trigger actions, and each action's changed signal brings its text back to its
 * button, so SetLang words both at once. syncLog copies new lines from the batch's ErrorLog into
 * the memo and remembers how far it got; clearing and saving then leave that log alone. Saving
 * goes through two replaceable callbacks, one that asks for the path and one that reports a
 * failure.
 */
#include "batch/formerrors.h"
#include "ui_formerrors.h"

#include "app/appparams.h"
#include "batch/errorlog.h"
#include "widgets/dialogs.h"
#include "widgets/screenfit.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QStyle>

namespace {

QString askSavePath(QWidget *parent, const QString &dir, const QString &proposed)
{
    QFileDialog dialog(parent, QString(), dir,
                       Dialogs::qtFilter(QCoreApplication::translate("TFormErrors", "Log file (*.LOG)|*.log")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets one: "errors" becomes "errors.log".
    dialog.setDefaultSuffix(QStringLiteral("log"));
    dialog.selectFile(proposed);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void showError(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, Dialogs::boxTitle(), text);
}

} // namespace

TFormErrors::TFormErrors(QWidget *parent)
    : QDialog(parent, Qt::Tool)
    , ui(std::make_unique<Ui::TFormErrors>())
    , m_prompt(&askSavePath)
    , m_report(&showError)
{
    ui->setupUi(this);
    keepOnScreen(*this);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(12);
    ui->me->setFont(mono);

    m_clearLog = addCommand("actClearLog");
    m_saveLog = addCommand("actSaveLog");
    m_saveLog->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // Copied by hand, since the changed handler below passes on only the text.
    ui->btnSave->setIcon(m_saveLog->icon());
    m_close = addCommand("actClose");
    QAction *esc = addCommand("actEsc");
    esc->setShortcut(QKeySequence(Qt::Key_Escape));
    // No button carries this action, so it is added to the dialog itself for its shortcut to work.
    addAction(esc);

    const QList<QPair<QPushButton *, QAction *>> bound = {
        {ui->btnClear, m_clearLog}, {ui->btnSave, m_saveLog}, {ui->btnClose, m_close}};
    for (const auto &[button, action] : bound) {
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button, [button, action] { button->setText(action->text()); });
    }
    connect(m_clearLog, &QAction::triggered, this, &TFormErrors::actClearLogExecute);
    connect(m_saveLog, &QAction::triggered, this, &TFormErrors::actSaveLogExecute);
    connect(m_close, &QAction::triggered, this, &TFormErrors::close);
    connect(esc, &QAction::triggered, this, &TFormErrors::close);

    // Comes last because the buttons take their captions from the changed signals connected above.
    SetLang();
}

TFormErrors::~TFormErrors() = default;

QAction *TFormErrors::addCommand(const char *name)
{
    auto *action = new QAction(this);
    action->setObjectName(QLatin1String(name));
    return action;
}

void TFormErrors::SetLang()
{
    setWindowTitle(ErrorLog::caption(m_errorCount));
    m_close->setText(tr("&Close"));
    m_saveLog->setText(tr("&Save log..."));
    m_clearLog->setText(tr("C&lear log"));
}

void TFormErrors::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        SetLang();
    QDialog::changeEvent(event);
}

void TFormErrors::setErrorCount(int count)
{
    m_errorCount = count;
    setWindowTitle(ErrorLog::caption(count));
}

void TFormErrors::ResetErrorLog()
{
    ui->me->clear();
    m_syncedLines = 0;
    m_syncedCount = 0;
}

void TFormErrors::syncLog(const ErrorLog &log)
{
    const QStringList &all = log.lines();
    // Either figure falling means the log was reset; ResetErrorLog also zeroes the counters, so
    // the loop then starts at the first line. Otherwise only the tail is added: with 12 lines
    // synced and 15 in the log, indices 12 to 14.
    if (all.size() < m_syncedLines || log.ErrorCount() < m_syncedCount)
        ResetErrorLog();
    for (qsizetype i = m_syncedLines; i < all.size(); ++i)
        ui->me->appendPlainText(all.at(i));
    m_syncedLines = all.size();
    m_syncedCount = log.ErrorCount();
}

QStringList TFormErrors::lines() const
{
    const QString text = ui->me->toPlainText();
    // Splitting an empty text would give one empty line, and saveTo would then write a lone line
    // break.
    if (text.isEmpty())
        return QStringList();
    return text.split(QLatin1Char('\n'));
}

bool TFormErrors::saveTo(const QString &path, QString *error) const
{
    QString text;
    for (const QString &line : lines())
        text += line + QStringLiteral("\r\n");
    QSaveFile file(path);
    // A file the user may write in a folder they may not (no temporary file there) is written in place.
    file.setDirectWriteFallback(true);
    if (file.open(QIODevice::WriteOnly)) {
        // The result needs no check here: QSaveFile remembers a failed write, and commit then
        // returns false.
        file.write(text.toUtf8());
        if (file.commit())
            return true;
    }
    if (error)
        *error = QCoreApplication::translate("ErrorLog", "Cannot create file \"%1\". %2").arg(path, file.errorString());
    return false;
}

// Leaves the sync counters as they are, unlike ResetErrorLog; zeroing them would make the next
// syncLog bring the cleared entries back.
void TFormErrors::actClearLogExecute()
{
    // Only the shown entries go: later failures of the batch keep their numbers.
    ui->me->clear();
}

void TFormErrors::actSaveLogExecute()
{
    const QString dir = m_saveDir.isEmpty() ? dataDir() : m_saveDir;
    const QString path = m_prompt(this, dir, proposedFileName());
    // A cancelled prompt ends here, with no error report.
    if (path.isEmpty())
        return;
    QString error;
    if (!saveTo(path, &error))
        m_report(this, error);
}
