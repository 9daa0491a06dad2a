/*
 * Stores the rows of the file list and presents them as a Qt table, with check marks, locks,
 * sorting and per-row details. A path enters through AddToList, which splits it into name and
 * folder; fullPath joins the two again, and setDetails finds its rows by that joined path. A row's
 * id moves with its file, while its number belongs to the position and is written again after a
 * removal, swap or sort. Changes to shown cells go out through the model's signals so that views
 * stay in step, and checksChanged tells listeners that the marks may have changed. A lock is
 * honoured row by row in the editing methods, but clear() drops locked rows too.
 */
#include "model/filelistmodel.h"

#include "app/translators.h"

#include "util/filesystem.h"
#include "util/sizetext.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <algorithm>
#include <numeric>
#include <utility>

FileListModel::FileListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Entries must be upper case: IsSupportedFile raises a file's extension to upper case and then
// looks for an exact match, so a lower-case entry would never be found. The list is built once and
// lives until the program ends, so the returned reference stays valid.
const QStringList &FileListModel::SupportedExtensions()
{
    // The one list of admitted inputs: the Add files dialog, drops, file lists and the command
    // line all go through it. Anything FFmpeg reads with picture or sound; a sound-only file
    // serves the audio formats (an MP4 format refuses it per row).
    static const QStringList list = {
        // video
        QStringLiteral("AVI"),  QStringLiteral("DIVX"), QStringLiteral("XVID"), QStringLiteral("MPG"),
        QStringLiteral("MPEG"), QStringLiteral("MPE"),  QStringLiteral("MPV"),  QStringLiteral("M2V"),
        QStringLiteral("VOB"),  QStringLiteral("TS"),   QStringLiteral("MTS"),  QStringLiteral("M2TS"),
        QStringLiteral("WMV"),  QStringLiteral("ASF"),  QStringLiteral("MP4"),  QStringLiteral("M4V"),
        QStringLiteral("MOV"),  QStringLiteral("QT"),   QStringLiteral("3GP"),  QStringLiteral("3GPP"),
        QStringLiteral("3G2"),  QStringLiteral("3GP2"), QStringLiteral("MKV"),  QStringLiteral("WEBM"),
        QStringLiteral("OGV"),  QStringLiteral("FLV"),  QStringLiteral("SWF"),  QStringLiteral("DV"),
        QStringLiteral("MXF"),  QStringLiteral("DAT"),  QStringLiteral("RM"),   QStringLiteral("RMVB"),
        // sound
        QStringLiteral("WAV"),  QStringLiteral("AIFF"), QStringLiteral("AIF"),  QStringLiteral("MP3"),
        QStringLiteral("AC3"),  QStringLiteral("AAC"),  QStringLiteral("M4A"),  QStringLiteral("MPC"),
        QStringLiteral("MPA"),  QStringLiteral("MP2"),  QStringLiteral("WMA"),  QStringLiteral("FLAC"),
        QStringLiteral("SHN"),  QStringLiteral("APE"),  QStringLiteral("OGG"),  QStringLiteral("OGA"),
        QStringLiteral("OPUS"),
    };
    return list;
}

QString FileListModel::SupportedPatterns()
{
    QStringList patterns;
    for (const QString &ext : SupportedExtensions())
        patterns << QStringLiteral("*.") + ext.toLower();
    return patterns.join(QLatin1Char(';'));
}

// Judges by the name alone. For "/films/Clip.mkv" the component is "Clip.mkv", the extension "mkv"
// becomes "MKV", and that is in the list.
bool FileListModel::IsSupportedFile(const QString &fileName)
{
    // Dropping the folders first keeps a dot in a folder name from being taken for the
    // extension's. Without a slash lastIndexOf gives -1, and mid(0) keeps the whole name.
    const QString component = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = ExtensionDot(component);
    if (dot < 0)
        return false;
    QString ext = component.mid(dot + 1);
    // Only ASCII letters change case, so a Turkish-style locale cannot alter the match.
    for (QChar &c : ext) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return !ext.isEmpty() && SupportedExtensions().contains(ext);
}

// A path already in the list is not refused, so one file may fill several rows, each with its own
// id and check mark. Whether the file exists is not tested here; checkFileForList does that.
bool FileListModel::AddToList(const QString &fileName)
{
    if (!IsSupportedFile(fileName))
        return false;
    // Relative paths are resolved against the current folder now, so a later change of that folder
    // does not alter what the row points to.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(fileName));
    const qsizetype slash = absolute.lastIndexOf(QLatin1Char('/'));
    Row row;
    row.texts.FileName = absolute.mid(slash + 1);
    // "/home/a/clip.avi" has its last slash at 7, so the folder is "/home/a". For "/clip.avi" the
    // slash is at 0 and left(0) would be empty, hence the explicit "/".
    row.texts.Directory = slash <= 0 ? QStringLiteral("/") : absolute.left(slash);
    row.bytes = FileSizeOf(absolute);
    row.texts.SizeText = GetFileSizeStr(row.bytes);
    row.texts.Status = tr("Ready");
    row.checked = true;
    row.id = m_nextId++;
    const int index = count();
    row.number = QString::number(index + 1);
    // The row goes in behind the last one, so no other number changes and RenumLv is not needed.
    // Qt requires the begin call before the data changes and the end call after it.
    beginInsertRows(QModelIndex(), index, index);
    m_rows.append(row);
    endInsertRows();
    Q_EMIT checksChanged();
    return true;
}

void FileListModel::RenumLv()
{
    for (int i = 0; i < count(); ++i)
        m_rows[i].number = QString::number(i + 1);
    // The guard matters on an empty list, where count() - 1 would ask for row -1.
    if (count() > 0)
        Q_EMIT dataChanged(index(0, ColNumber), index(count() - 1, ColNumber));
}

void FileListModel::ReplaceLvItems(int a, int b)
{
    // The range tests come first, so the lock tests never index outside the list. Both rows are
    // unlocked past this point, which is why the lock flag is not among the swapped fields.
    if (a < 0 || b < 0 || a >= count() || b >= count() || m_rows[a].locked || m_rows[b].locked)
        return;
    // The check mark belongs to the file: an excluded file must stay excluded wherever it is dragged.
    std::swap(m_rows[a].texts, m_rows[b].texts);
    std::swap(m_rows[a].checked, m_rows[b].checked);
    std::swap(m_rows[a].bytes, m_rows[b].bytes);
    std::swap(m_rows[a].details, m_rows[b].details);
    std::swap(m_rows[a].converted, m_rows[b].converted);
    std::swap(m_rows[a].id, m_rows[b].id);
    // Views hear of changed contents, not of a move, so selections and the current row stay at
    // their positions, unlike in sort().
    emitRowsChanged(std::min(a, b), std::max(a, b));
    RenumLv();
    // With equal marks the same positions stay checked, so listeners have nothing to update.
    if (m_rows[a].checked != m_rows[b].checked)
        Q_EMIT checksChanged();
}

bool FileListModel::lessThan(int column, const Row &a, const Row &b) const
{
    // Names as a person orders them: "clip 2" before "clip 10", case ignored.
    static const QCollator collator = [] {
        // The bare C locale compares code points and ignores numeric mode; it gets the English rules.
        QCollator c(QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale());
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    switch (column) {
    case ColFileName: return collator.compare(a.texts.FileName, b.texts.FileName) < 0;
    case ColDirectory: {
        // Files of one folder fall back to their names, so each folder's files come out in name
        // order.
        const int folder = collator.compare(a.texts.Directory, b.texts.Directory);
        return folder != 0 ? folder < 0 : collator.compare(a.texts.FileName, b.texts.FileName) < 0;
    }
    case ColSize: return a.bytes < b.bytes;
    case ColStatus: return collator.compare(a.texts.Status, b.texts.Status) < 0;
    case ColDuration: return a.details.Duration < b.details.Duration;
    case ColThumbnail:
    case ColPicture: {
        // The product is taken in 64 bits so that large dimensions cannot overflow an int. 720x480
        // gives 345600 pixels and sorts after 480x272 with 130560; equal areas are decided by the
        // frame rate.
        const qint64 pixelsA = qint64(a.details.Width) * a.details.Height;
        const qint64 pixelsB = qint64(b.details.Width) * b.details.Height;
        return pixelsA != pixelsB ? pixelsA < pixelsB : a.details.Fps < b.details.Fps;
    }
    case ColAudioTracks: return a.details.AudioTracks < b.details.AudioTracks;
    // The number column lands here: no row precedes another, so the stable sort leaves the present
    // order as it is.
    default: return false;
    }
}

// Works on a list of row indexes first and moves the rows only at the end: sequence[i] is the old
// row that goes to position i. This lets the lock rule and the remapping of selections be settled
// while m_rows is still in its old order.
void FileListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= ColumnCount || count() < 2)
        return;
    QList<int> sequence(count());
    std::iota(sequence.begin(), sequence.end(), 0);
    // Descending is the ascending order read backwards, so that a second click exactly reverses.
    std::stable_sort(sequence.begin(), sequence.end(),
                     [&](int a, int b) { return lessThan(column, m_rows.at(a), m_rows.at(b)); });
    if (order == Qt::DescendingOrder)
        std::reverse(sequence.begin(), sequence.end());
    // Rows whose content is not known (yet) have nothing to be ordered by: they go last either way.
    if (column >= ColThumbnail && column <= ColAudioTracks) {
        // Being stable, the partition keeps the order just found within both groups. It has to
        // follow the reversal, or a descending sort would bring the unknown rows to the front.
        std::stable_partition(sequence.begin(), sequence.end(),
                              [this](int row) { return m_rows.at(row).details.known(); });
    }
    // Locked rows keep their places; the others take the remaining places in their new order.
    QList<int> movable;
    for (const int row : std::as_const(sequence)) {
        if (!m_rows.at(row).locked)
            movable.append(row);
    }
    // Example: four rows with row 1 locked and a sorted sequence 3, 2, 1, 0. The movable rows are
    // 3, 2, 0, and the result is 3, 1, 2, 0. There are as many movable rows as unlocked positions,
    // so next never runs past the end.
    for (int i = 0, next = 0; i < count(); ++i)
        sequence[i] = m_rows.at(i).locked ? i : movable.at(next++);

    // Must come before the persistent indexes are read: views and proxies may create some in
    // answer to this signal, and those have to be remapped too.
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Selections and the current row stay on their files.
    const QModelIndexList before = persistentIndexList();
    // The inverse of sequence, from old row to new position. A sequence 2, 0, 1 gives newPosition
    // 1, 2, 0: the file of old row 0 now stands at 1.
    QList<int> newPosition(count());
    for (int i = 0; i < count(); ++i)
        newPosition[sequence.at(i)] = i;
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex &index : before)
        after.append(this->index(newPosition.at(index.row()), index.column()));
    changePersistentIndexList(before, after);
    QList<Row> sorted;
    sorted.reserve(count());
    for (const int from : std::as_const(sequence))
        sorted.append(m_rows.at(from));
    m_rows = std::move(sorted);
    // Numbers travelled with the copied rows, so they are written afresh. RenumLv is not used
    // because layoutChanged below already makes views read the cells again.
    for (int i = 0; i < count(); ++i)
        m_rows[i].number = QString::number(i + 1);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int FileListModel::GetCheckedCount() const
{
    return static_cast<int>(std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &r) { return r.checked; }));
}

void FileListModel::checkAll()
{
    for (Row &r : m_rows) {
        if (!r.locked)
            r.checked = true;
    }
    // On an empty list this passes 0 and -1, which emitRowsChanged ignores.
    emitRowsChanged(0, count() - 1);
    Q_EMIT checksChanged();
}

void FileListModel::invertChecks()
{
    for (Row &r : m_rows) {
        if (!r.locked)
            r.checked = !r.checked;
    }
    emitRowsChanged(0, count() - 1);
    Q_EMIT checksChanged();
}

// Only collects the indexes; removeRowList does the removal and leaves out the locked rows among
// them.
void FileListModel::removeChecked()
{
    QList<int> rows;
    for (int i = 0; i < count(); ++i) {
        if (m_rows.at(i).checked)
            rows.append(i);
    }
    removeRowList(rows);
}

void FileListModel::removeRowList(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    // unique drops only neighbouring duplicates, hence the sort before it: 4, 1, 4 becomes 1, 4. A
    // duplicate left in would remove the row that had moved up into the freed place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // From the last to the first, so the earlier indexes stay valid.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it) {
        const int i = *it;
        if (i < 0 || i >= count() || m_rows.at(i).locked)
            continue;
        beginRemoveRows(QModelIndex(), i, i);
        m_rows.removeAt(i);
        endRemoveRows();
    }
    RenumLv();
    Q_EMIT checksChanged();
}

// m_nextId is not reset, so an id remembered from before the clearing finds no row among those
// added later.
void FileListModel::clear()
{
    beginResetModel();
    m_rows.clear();
    endResetModel();
    Q_EMIT checksChanged();
}

// Setting a mark the row already has is no change and sends no signal. This also lets setData and
// uncheckConverted call it without tests of their own.
void FileListModel::setChecked(int index, bool checked)
{
    if (index < 0 || index >= count() || m_rows[index].checked == checked || m_rows[index].locked)
        return;
    m_rows[index].checked = checked;
    emitRowsChanged(index, index);
    Q_EMIT checksChanged();
}

// A linear search, since the position of an id changes with each sort, swap or removal. Look the
// row up again after such a change instead of keeping the index.
int FileListModel::indexOfId(quint64 id) const
{
    for (int i = 0; i < count(); ++i) {
        if (m_rows.at(i).id == id)
            return i;
    }
    return -1;
}

void FileListModel::setLocked(int index, bool locked)
{
    if (index < 0 || index >= count() || m_rows[index].locked == locked)
        return;
    m_rows[index].locked = locked;
    // The lock shows in no text, but flags() depends on it, so views are told to look at the row
    // again.
    emitRowsChanged(index, index);
}

void FileListModel::unlockAll()
{
    for (int i = 0; i < count(); ++i)
        setLocked(i, false);
}

// No signal goes out because no column shows this flag.
void FileListModel::setConverted(int index, bool converted)
{
    if (index >= 0 && index < count())
        m_rows[index].converted = converted;
}

int FileListModel::convertedCheckedCount() const
{
    return static_cast<int>(
        std::count_if(m_rows.cbegin(), m_rows.cend(), [](const Row &r) { return r.checked && r.converted; }));
}

// Goes through setChecked, so locked rows keep their marks, and checksChanged is sent once for
// each row that loses its mark.
void FileListModel::uncheckConverted()
{
    for (int i = 0; i < count(); ++i) {
        if (m_rows.at(i).converted)
            setChecked(i, false);
    }
}

QString FileListModel::fullPath(const TLiRec &rec)
{
    QString path = rec.Directory + QLatin1Char('/') + rec.FileName;
    // A file at the root has the folder "/", so "/" + "/" + "clip.avi" would read "//clip.avi";
    // this makes it "/clip.avi".
    path.replace(QStringLiteral("//"), QStringLiteral("/"));
    return path;
}

// The index must be valid: unlike the setters, this does not test the range.
QString FileListModel::fullPath(int index) const
{
    return fullPath(m_rows.at(index).texts);
}

QList<int> FileListModel::checkedRows() const
{
    QList<int> result;
    for (int i = 0; i < count(); ++i) {
        if (m_rows.at(i).checked)
            result.append(i);
    }
    return result;
}

// An index outside the list is ignored. Only the one cell's text is announced, which spares views
// from redrawing the whole row.
void FileListModel::setStatus(int index, const QString &status)
{
    if (index < 0 || index >= count())
        return;
    m_rows[index].texts.Status = status;
    const QModelIndex cell = this->index(index, ColStatus);
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
}

// Changes the wording only; the byte count that sorting uses stays as AddToList read it.
void FileListModel::setSizeText(int index, const QString &text)
{
    if (index < 0 || index >= count())
        return;
    m_rows[index].texts.SizeText = text;
    const QModelIndex cell = this->index(index, ColSize);
    Q_EMIT dataChanged(cell, cell, {Qt::DisplayRole});
}

// Does not stop at the first match, since the same file may stand in several rows. When no row has
// the path any more, nothing happens.
void FileListModel::setDetails(const QString &path, const RowDetails &details)
{
    for (int i = 0; i < count(); ++i) {
        // The name first: most rows differ there, and it costs no new string.
        if (!path.endsWith(m_rows.at(i).texts.FileName) || fullPath(i) != path)
            continue;
        m_rows[i].details = details;
        Q_EMIT dataChanged(index(i, ColThumbnail), index(i, ColAudioTracks));
    }
}

void FileListModel::refreshPictures()
{
    // The pictures are not stored here; data() asks the lookup for them, so announcing the
    // decoration role is enough to have them fetched again.
    if (count() > 0)
        Q_EMIT dataChanged(index(0, ColThumbnail), index(count() - 1, ColThumbnail), {Qt::DecorationRole});
}

// Sends only the signal: headerData translates at each call. The texts stored in the rows, such as
// the status, are not touched.
void FileListModel::retranslate()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int FileListModel::rowCount(const QModelIndex &parent) const
{
    // In a table model cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : count();
}

int FileListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant FileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const Row &r = m_rows.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case ColNumber: return r.number;
        case ColFileName: return r.texts.FileName;
        case ColDirectory: return r.texts.Directory;
        case ColSize: return r.texts.SizeText;
        case ColStatus: return r.texts.Status;
        case ColDuration: return r.details.durationText();
        case ColPicture: return r.details.pictureText();
        case ColAudioTracks: return r.details.audioText();
        default: return {};
        }
    }
    // Without a lookup the cell stays empty. The lookup is called on each request for the
    // decoration, so it should answer quickly.
    if (role == Qt::DecorationRole && index.column() == ColThumbnail)
        return m_pictureLookup ? m_pictureLookup(r.details) : QVariant();
    if (role == Qt::ToolTipRole && (index.column() == ColThumbnail || index.column() == ColPicture)
        && !r.details.Failure.isEmpty())
        return r.details.Failure;
    if (role == Qt::CheckStateRole && index.column() == ColNumber)
        return r.checked ? Qt::Checked : Qt::Unchecked;
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case ColSize:
        // Qt expects the alignment in a QVariant, and the cast to int puts the combined flags into
        // one.
        case ColDuration: return int(Qt::AlignRight | Qt::AlignVCenter);
        case ColStatus:
        case ColThumbnail:
        case ColAudioTracks: return int(Qt::AlignCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return {};
}

bool FileListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::CheckStateRole || index.column() != ColNumber)
        return false;
    // Only a full check counts as checked; a partial state clears the mark.
    setChecked(index.row(), value.toInt() == Qt::Checked);
    return true;
}

Qt::ItemFlags FileListModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the area outside the rows, so files can be dropped there too,
    // even on an empty list.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
    // A locked row can be selected but neither dragged nor checked by the user, in line with the
    // refusals in setChecked and ReplaceLvItems.
    if (index.row() < count() && m_rows.at(index.row()).locked)
        return f;
    f |= Qt::ItemIsDragEnabled;
    if (index.column() == ColNumber)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    // The same alignment as in data(), so each caption lines up with its cells; change both
    // together.
    if (role == Qt::TextAlignmentRole) {
        switch (section) {
        case ColSize:
        case ColDuration: return int(Qt::AlignRight | Qt::AlignVCenter);
        case ColStatus:
        case ColThumbnail:
        case ColAudioTracks: return int(Qt::AlignCenter);
        default: return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    // A first click on any header sorts upwards, whichever way the previous column went.
    if (role == Qt::InitialSortOrderRole)
        return int(Qt::AscendingOrder);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ColNumber: return tr("No");
    case ColFileName: return tr("Video File");
    case ColDirectory: return tr("Directory");
    case ColSize: return tr("Size");
    case ColStatus: return tr("Status");
    case ColThumbnail: return tr("Thumbnail");
    case ColDuration: return tr("Duration");
    case ColPicture: return tr("Picture");
    case ColAudioTracks: return tr("Audio tracks");
    default: return {};
    }
}

void FileListModel::emitRowsChanged(int first, int last)
{
    // An empty range or list has no cells to name, so callers may pass count() - 1 without a test.
    if (first > last || count() == 0)
        return;
    Q_EMIT dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

QString FileListModel::readyText(Language language)
{
    // Takes the language as an argument, whereas tr("Ready") in AddToList uses the installed
    // translation. Context and source text must match that call for both to find the same entry.
    return Translators::text(language, "FileListModel", "Ready");
}
