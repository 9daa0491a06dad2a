/*
 * Implements the program's dialogs with Qt's message boxes, file dialogs and desktop services. The
 * three file pickers share runFileDialog() and differ only in mode; a cancelled one comes back as
 * an empty list or string, which callers must check for.
 */
#include "dialogs.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// The program's messages break lines the Windows way.
QString boxText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// Turns "Scripts|*.sh;*.bash|All|*" into "Scripts (*.sh *.bash);;All (*)". Parts are taken in
// pairs, name then patterns; a last name without patterns is dropped, and an empty filter gives an
// empty result.
QString TDialogs::qtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        result.append(parts.at(i) + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return result.join(QStringLiteral(";;"));
}

bool TQtDialogs::askYesNo(QWidget *parent, const QString &text)
{
    // Only Yes counts; closing the box or pressing Escape is a no.
    return QMessageBox::question(parent, QStringLiteral("Quorvex"), text, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

namespace {

QStringList runFileDialog(QWidget *parent, const QString &dir, const TDialogs::FileFilter &filter,
                          QFileDialog::AcceptMode mode, QFileDialog::FileMode fileMode)
{
    QFileDialog dialog(parent, QString(), dir, TDialogs::qtFilter(filter.filter));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(fileMode);
    // Added by Qt to a typed name that has no suffix.
    dialog.setDefaultSuffix(filter.defaultSuffix);
    if (mode == QFileDialog::AcceptOpen)
        dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} // namespace

QStringList TQtDialogs::openFiles(QWidget *parent, const QString &dir, const FileFilter &filter)
{
    return runFileDialog(parent, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFiles);
}

QString TQtDialogs::openFile(QWidget *parent, const QString &dir, const FileFilter &filter)
{
    // value(0) gives an empty string for the empty list of a cancelled dialog, where at(0) would
    // not be allowed.
    return runFileDialog(parent, dir, filter, QFileDialog::AcceptOpen, QFileDialog::ExistingFile).value(0);
}

QString TQtDialogs::saveFile(QWidget *parent, const QString &dir, const FileFilter &filter)
{
    return runFileDialog(parent, dir, filter, QFileDialog::AcceptSave, QFileDialog::AnyFile).value(0);
}

QString TQtDialogs::pickFolder(const QString &start)
{
    // Has no parent window, unlike the other pickers; empty when cancelled.
    return QFileDialog::getExistingDirectory(nullptr, QString(), start);
}

void TQtDialogs::error(QWidget *parent, const QString &text)
{
    QMessageBox::critical(parent, QStringLiteral("Quorvex"), boxText(text));
}

void TQtDialogs::warning(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, QStringLiteral("Quorvex"), boxText(text));
}

bool TQtDialogs::openUrl(const QUrl &url)
{
    // False means that the desktop could not be asked to open it; true does not prove that the
    // page or file was really shown.
    return QDesktopServices::openUrl(url);
}
