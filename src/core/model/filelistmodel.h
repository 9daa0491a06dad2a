#pragma once

#include "app/language.h"
#include "model/rowdetails.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The four texts of a row besides its number.
struct TLiRec
{
    QString FileName;
    QString Directory;
    QString SizeText;
    QString Status;

    bool operator==(const TLiRec &) const = default;
};

// The file list: the one store of the rows. The main window's list shows it through a view;
// the batch driver and the command-line program use it directly.
class FileListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The columns after the status show what the file holds, as the background reading finds it.
    enum Column {
        ColNumber = 0,
        ColFileName,
        ColDirectory,
        ColSize,
        ColStatus,
        ColThumbnail,
        ColDuration,
        ColPicture,
        ColAudioTracks,
        ColumnCount
    };
    // What the thumbnail column shows for a row's details: a picture or an icon, or nothing.
    using PictureLookup = std::function<QVariant(const RowDetails &)>;

    explicit FileListModel(QObject *parent = nullptr);

    // The accepted input extensions, upper case, without the dot.
    static const QStringList &SupportedExtensions();
    static bool IsSupportedFile(const QString &fileName);
    // The same list as file-dialog patterns: "*.avi;*.divx;...".
    static QString SupportedPatterns();
    // The status of a new row.
    static QString readyText(Language language);

    // Admits one file: a checked row with the status "Ready" (in the current language).
    // Returns false, without touching the list, when the type is not supported.
    bool AddToList(const QString &fileName);
    // Writes 1..n into the number column.
    void RenumLv();
    // Exchanges two rows: their four texts and their check marks; the numbers stay with the positions.
    // Does nothing when either index is out of range.
    void ReplaceLvItems(int a, int b);
    // Puts the rows in the order of a column (the number column keeps or reverses the present order);
    // check marks move with their files, equal rows keep their order, and the rows are numbered again.
    // The batch, saved lists and the numbers all follow the new order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    int GetCheckedCount() const;
    // Locked rows keep their check marks in the three below.
    void checkAll();
    void invertChecks();
    void removeChecked();
    // Removes the given rows (any order, duplicates ignored; locked rows stay) and renumbers.
    void removeRowList(QList<int> rows);
    void clear();

    // A row's identity: it stays with the file while rows are sorted, moved, added or removed,
    // and is never given to another row of this list.
    quint64 rowId(int index) const { return m_rows.at(index).id; }
    // The row that has `id` now; -1 when it was removed.
    int indexOfId(quint64 id) const;
    // A locked row (one a running batch has started) cannot be unchecked, removed or moved;
    // sorting orders the other rows around it.
    bool isLocked(int index) const { return m_rows.at(index).locked; }
    void setLocked(int index, bool locked);
    void unlockAll();
    // Whether a batch converted the row's file (and it still has its check mark from then).
    bool isConverted(int index) const { return m_rows.at(index).converted; }
    void setConverted(int index, bool converted);
    // The checked rows whose file a batch converted.
    int convertedCheckedCount() const;
    // Takes the check marks from the rows a batch converted.
    void uncheckConverted();

    int count() const { return static_cast<int>(m_rows.size()); }
    const TLiRec &row(int index) const { return m_rows.at(index).texts; }
    QString number(int index) const { return m_rows.at(index).number; }
    bool isChecked(int index) const { return m_rows.at(index).checked; }
    void setChecked(int index, bool checked);
    // Directory + "/" + FileName, with a doubled "/" (file at the root) collapsed.
    QString fullPath(int index) const;
    static QString fullPath(const TLiRec &rec);
    // The rows whose check box is set, top to bottom.
    QList<int> checkedRows() const;
    // Status written by the batch driver.
    void setStatus(int index, const QString &status);
    // The size column's text, worded again after a language switch.
    void setSizeText(int index, const QString &text);

    const RowDetails &details(int index) const { return m_rows.at(index).details; }
    // The details of every row of the file at `path` (as fullPath gives it).
    void setDetails(const QString &path, const RowDetails &details);
    void setPictureLookup(PictureLookup lookup) { m_pictureLookup = std::move(lookup); }
    // The picture column asks the lookup again: pictures it did not have before are drawn.
    void refreshPictures();

    // Column captions follow the installed translation; call after a language switch.
    void retranslate();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    // A check mark changed through the view or through one of the operations above.
    void checksChanged();

private:
    struct Row
    {
        QString number;
        TLiRec texts;
        quint64 bytes = 0; // what SizeText words, for sorting
        bool checked = true;
        bool locked = false;
        bool converted = false;
        quint64 id = 0;
        RowDetails details;
    };

    void emitRowsChanged(int first, int last);
    // True when row a belongs before row b in the column's ascending order.
    bool lessThan(int column, const Row &a, const Row &b) const;

    QList<Row> m_rows;
    quint64 m_nextId = 1;
    PictureLookup m_pictureLookup;
};
