/*
 * Runs the program's questions as modal Qt dialogs and hands addresses to the desktop. Yes/no
 * questions, errors and warnings go through runBox(), which builds, widens and fits a message box,
 * then waits for its answer. The three file pickers share runFileDialog() and differ only in mode
 * and in how much of the result they keep. The title helpers build on each other: titleWidth()
 * measures what shownTitle() returns, and runBox() uses that measure.
 */
#include "widgets/dialogs.h"

#include "widgets/screenfit.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QStyle>

namespace {

// The program's messages break lines the Windows way.
QString boxText(QString text)
{
    // Only the pair is replaced; a text that already uses plain "\n" passes through unchanged.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

int runBox(QMessageBox::Icon icon, QWidget *parent, const QString &text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, Dialogs::boxTitle(), text, buttons, parent);
    // A box sized for a short text is narrower than its title bar, and the window manager would
    // elide the title.
    const int width = Dialogs::titleWidth(box.windowTitle(), box.style());
    // QMessageBox offers no useful width setting of its own, so an empty item in a new last row,
    // spanning all columns, pushes the grid to the title's width. The room on the screen caps it.
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(std::min(width, roomOnScreen(box).width()), 0), grid->rowCount(), 0, 1,
                      grid->columnCount());
    // Has to come before exec(): the fitting is triggered by the Show event, which exec() causes.
    keepOnScreen(box);
    return box.exec();
}

} // namespace

QString Dialogs::shownTitle(const QString &title)
{
    const QString program = QGuiApplication::applicationDisplayName();
    if (program.isEmpty() || title.endsWith(program))
        return title;
    return title.isEmpty() ? program : title + QStringLiteral(" \u2014 ") + program;
}

QString Dialogs::boxTitle()
{
    const QString program = QGuiApplication::applicationDisplayName();
    return program.isEmpty() ? QStringLiteral("Quorvex") : program;
}

int Dialogs::titleWidth(const QString &title, const QStyle *style)
{
    const QString shown = shownTitle(title);
    // Title bars commonly use a bold, somewhat larger type, and keep room for three buttons.
    QFont font = QApplication::font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.2);
    // A title bar 24 pixels high reserves 4 * 24 = 96 pixels beside the text.
    const int buttons = 4 * style->pixelMetric(QStyle::PM_TitleBarHeight);
    return QFontMetrics(font).horizontalAdvance(shown) + buttons;
}

QString Dialogs::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Descriptions and patterns come in pairs, so a last part without a partner is dropped and an
    // empty filter gives an empty result. "Video|*.mkv;*.mp4|All|*" becomes "Video (*.mkv
    // *.mp4);;All (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        result.append(parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return result.join(QStringLiteral(";;"));
}

bool QtDialogs::askYesNo(QWidget *parent, const QString &text)
{
    // Any result other than Yes counts as no, including closing the box with Esc.
    return runBox(QMessageBox::Question, parent, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

namespace {

QStringList runFileDialog(QWidget *parent, const QString &dir, const Dialogs::FileFilter &filter,
                          QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode)
{
    QFileDialog dialog(parent, QString(), dir, Dialogs::qtFilter(filter.filter));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    dialog.setDefaultSuffix(filter.defaultSuffix);
    if (mode == QFileDialog::AcceptOpen)
        dialog.setOption(QFileDialog::ReadOnly, false);
    // Cancelling gives an empty list, which the single-file callers turn into an empty string with
    // value(0).
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

QStringList QtDialogs::openFiles(QWidget *parent, const QString &dir, const FileFilter &filter)
{
    return runFileDialog(parent, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
}

QString QtDialogs::openFile(QWidget *parent, const QString &dir, const FileFilter &filter)
{
    return runFileDialog(parent, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile).value(0);
}

QString QtDialogs::saveFile(QWidget *parent, const QString &dir, const FileFilter &filter)
{
    // AnyFile admits a name that does not exist yet. The question before replacing a file is Qt's
    // own, active as long as DontConfirmOverwrite is not set.
    return runFileDialog(parent, dir, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile).value(0);
}

QString QtDialogs::pickFolder(const QString &start)
{
    return QFileDialog::getExistingDirectory(nullptr, QString(), start);
}

void QtDialogs::error(QWidget *parent, const QString &text)
{
    runBox(QMessageBox::Critical, parent, boxText(text), QMessageBox::Ok);
}

void QtDialogs::warning(QWidget *parent, const QString &text)
{
    runBox(QMessageBox::Warning, parent, boxText(text), QMessageBox::Ok);
}

int QtDialogs::pickOne(QWidget *parent, const QString &text, const QStringList &choices)
{
    bool ok = false;
    // The list is not editable, so the answer is one of the choices. They should differ from each
    // other, because indexOf() returns the first match.
    const QString chosen = QInputDialog::getItem(parent, boxTitle(), text, choices, 0, false, &ok);
    return ok ? int(choices.indexOf(chosen)) : -1;
}

QString cannotOpenText(const QUrl &url)
{
    const QString shown = url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
    return QCoreApplication::translate("Dialogs", "Could not open %1.\nNo program to open it was found.").arg(shown);
}

void openOnDesktop(QWidget *parent, const QUrl &url)
{
    // Uses Qt's dialogs directly, so another Dialogs implementation held by the caller is not
    // consulted here.
    QtDialogs dialogs;
    if (!dialogs.openUrl(url))
        dialogs.warning(parent, cannotOpenText(url));
}

bool QtDialogs::openUrl(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}
