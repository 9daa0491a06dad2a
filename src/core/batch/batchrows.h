#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>

#include <functional>

class FileListModel;

// The rows of a running batch, followed by their identity while the user changes the list: rows
// not started yet may be sorted, unchecked, removed or added (they join the batch at its end).
// A started row is locked in the list until the batch ends.
//
// Every row of the list keeps a position in the batch: the rows on the list when the batch began
// have their list index then, rows added later the positions after them. The batch's
// observers and its job know rows by these positions.
class BatchRows
{
public:
    // What changed in the batch: the row at `position` (list index `index`, -1 when removed)
    // joined it or left it before it started.
    using Changed = std::function<void(int position, int index, bool joined)>;
    // Every file that comes onto the list while the batch runs, whether it joins or not.
    using Listed = std::function<void(const QString &input)>;

    BatchRows(FileListModel &rows, Changed changed, Listed listed);
    ~BatchRows();
    BatchRows(const BatchRows &) = delete;
    BatchRows &operator=(const BatchRows &) = delete;

    // The list as it is now is the batch: its checked rows are the ones to convert.
    void begin();
    // The next checked row that has not started, in the order of the list, locked from now on;
    // its position, or -1 when no such row is left.
    int takeNext();
    // Locks the rows not started (or lets them go again): while held, rows can only be added to
    // the list, and the positions stay the list's indexes.
    void hold(bool held);
    // The list index of the row at `position` now; -1 when it was removed.
    int indexOf(int position) const;
    // The rows started so far and the checked ones waiting: the batch's file count.
    int fileCount() const;

private:
    // Finds what joined or left since the last look.
    void follow();

    FileListModel &m_rows;
    Changed m_changed;
    Listed m_listed;
    // By position: the row's identity, whether it counts (started, or checked and waiting), and
    // whether it started.
    QList<quint64> m_ids;
    QList<bool> m_counted;
    QList<bool> m_started;
    QHash<quint64, int> m_positions;
    // Where each row was found last: the list changes seldom, its rows are looked up often.
    mutable QList<int> m_lastIndex;
    QMetaObject::Connection m_following;
    bool m_begun = false;
};
