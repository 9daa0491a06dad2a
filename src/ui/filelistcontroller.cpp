/*
 * Turns picked, dropped and listed paths into rows of the model and carries out the list's
 * commands. Every way in ends at admitFiles, which asks checkFileForList first, then AddToList,
 * and gathers a text for each path that did not become a row. The outermost call shows those texts
 * through reportRefused, so one action brings at most one such warning, however many lists it
 * reads. changed() follows each added row and comes again at the end of a command, so its
 * receivers must bear repeated signals.
 */
#include "filelistcontroller.h"

#include "widgets/dialogs.h"
#include "filelistview.h"

#include "app/settingsmodel.h"
#include "model/fileadmission.h"
#include "model/filelistmodel.h"
#include "persistence/filelists.h"
#include "util/filenamebytes.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>

// The window deletes this object as its QObject parent; the model, the view and the dialogs are
// held by reference and must stay alive while it is used.
FileListController::FileListController(FileListModel &model, FileListView &view, Dialogs &dialogs, QWidget &window)
    : QObject(&window)
    , m_model(model)
    , m_view(view)
    , m_dialogs(dialogs)
    , m_window(window)
{
}

bool FileListController::AddToList(const QString &fileName)
{
    if (!m_model.AddToList(fileName))
        return false;
    // The new row is taken to be the last one, so the model must append. The folder is read back
    // from that row, and a refused file leaves m_lastDir as it was.
    m_lastDir = m_model.row(m_model.count() - 1).Directory;
    Q_EMIT changed();
    return true;
}

void FileListController::addFiles(const QStringList &paths)
{
    QStringList refused;
    admitFiles(paths, refused);
    reportRefused(refused);
}

void FileListController::admitFiles(const QStringList &paths, QStringList &refused)
{
    for (const QString &path : paths) {
        const FileRefusal refusal = checkFileForList(path);
        // The model is asked only after the check has passed. When the model itself turns the file
        // down, refusal is still None, and the path is reported with the text for that value.
        if (refusal == FileRefusal::None && AddToList(path))
            continue;
        refused.append(fileRefusalText(refusal, path));
    }
}

void FileListController::reportRefused(const QStringList &refused)
{
    if (refused.isEmpty())
        return;
    // A long list of refusals would not fit on the screen.
    const int shown = 20;
    // With 25 refusals this gives 20 lines and then "... and 5 more"; with 20 or fewer, mid()
    // returns them all and no such line follows.
    QStringList lines = refused.mid(0, shown);
    if (refused.size() > shown)
        lines.append(QCoreApplication::translate("TFormMain", "... and %1 more").arg(refused.size() - shown));
    m_dialogs.warning(&m_window, QCoreApplication::translate("TFormMain", "These files were not added to the list:")
                                     + u'\n' + lines.join(u'\n'));
}

void FileListController::actAddFilesExecute()
{
    // The patterns come from the list's own admission rule, so whatever is offered is admitted.
    const Dialogs::FileFilter filter{QCoreApplication::translate("TFormMain", "All supported files")
                                          + QLatin1Char('|') + FileListModel::SupportedPatterns(),
                                      QStringLiteral("flv")};
    // A cancelled dialog that returns no paths adds nothing and warns of nothing.
    addFiles(m_dialogs.openFiles(&m_window, m_lastDir, filter));
    Q_EMIT changed();
}

bool FileListController::settleConvertedRows()
{
    if (m_model.convertedCheckedCount() == 0)
        return true;
    // The answer is the index in the list of choices, so their order must match the tests below: 0
    // leaves the rows checked, 1 unchecks the converted ones, and a negative value stops the
    // conversion.
    const int answer = m_dialogs.pickOne(
        &m_window,
        QCoreApplication::translate("TFormMain",
                                    "Some of the checked files have been converted already. Convert them again, "
                                    "or only the rest?"),
        {QCoreApplication::translate("TFormMain", "Convert them again"),
         QCoreApplication::translate("TFormMain", "Only the rest")});
    if (answer < 0)
        return false;
    if (answer == 1) {
        m_model.uncheckConverted();
        Q_EMIT changed();
    }
    return true;
}

void FileListController::actRemoveCheckedExecute()
{
    m_model.removeChecked();
    Q_EMIT changed();
}

void FileListController::actRemoveSelectedExecute()
{
    // The view hands over the row numbers in ascending order, gathered before the first row goes.
    m_model.removeRowList(m_view.selectedRowIndexes());
    Q_EMIT changed();
}

void FileListController::actCheckAllExecute()
{
    m_model.checkAll();
    Q_EMIT changed();
}

void FileListController::actInvertSelectionExecute()
{
    m_model.invertChecks();
    Q_EMIT changed();
}

void FileListController::WMDropFiles(const QList<QUrl> &urls)
{
    QStringList names;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // From the encoded path, so that a name that is not UTF-8 keeps its bytes.
        const QString name = decodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        if (!name.isEmpty())
            names.append(name);
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Rows are added in the order of the names, whatever order the drop had: "b.flv" and "A.flv"
    // come in as A, then b. The files of a dropped list take the list's own place in this order
    // and keep their order within it.
    std::sort(names.begin(), names.end(),
              [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    QStringList refused;
    for (const QString &name : std::as_const(names)) {
        if (QFileInfo(name).suffix().compare(QStringLiteral("lst"), Qt::CaseInsensitive) == 0
            && name.contains(QLatin1Char('.'))) {
            // A list that cannot be read ends the drop, as a failed command does.
            if (!appendFileList(name, refused))
                break;
        } else {
            admitFiles({name}, refused);
        }
    }
    m_model.RenumLv();
    reportRefused(refused);
    Q_EMIT changed();
}

bool FileListController::loadFileListFrom(const QString &path)
{
    QStringList refused;
    // The files are added to the rows already there. The result tells only whether the list could
    // be read: it is true even if each of its files was refused.
    const bool read = appendFileList(path, refused);
    reportRefused(refused);
    Q_EMIT changed();
    return read;
}

bool FileListController::appendFileList(const QString &path, QStringList &refused)
{
    QStringList paths;
    QString error;
    if (!LoadFileList(path, paths, &error)) {
        m_dialogs.error(&m_window, error);
        return false;
    }
    admitFiles(paths, refused);
    return true;
}

bool FileListController::saveFileListTo(const QString &path)
{
    QList<FileListItem> rows;
    // Rows are written in their present order, checked or not; the check marks themselves are not
    // saved.
    for (int i = 0; i < m_model.count(); ++i)
        rows.append({m_model.row(i).Directory, m_model.row(i).FileName});
    QString error;
    if (!SaveFileList(path, rows, &error)) {
        m_dialogs.error(&m_window, error);
        return false;
    }
    return true;
}

void FileListController::actLoadFileListExecute()
{
    const QString file = m_dialogs.openFile(&m_window, DefaultOutDir(),
                                            {QCoreApplication::translate("TFormMain", "File list (*.LST)|*.lst"),
                                             QStringLiteral("lst")});
    if (!file.isEmpty())
        loadFileListFrom(file);
    Q_EMIT changed();
}

void FileListController::actSaveFileListExecute()
{
    const QString file = m_dialogs.saveFile(&m_window, DefaultOutDir(),
                                            {QCoreApplication::translate("TFormMain", "File list (*.LST)|*.lst"),
                                             QStringLiteral("lst")});
    if (!file.isEmpty())
        saveFileListTo(file);
}
