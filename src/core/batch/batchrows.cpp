/*
 * Gives each row a position that stays the same while the list is sorted or changed, by tying it
 * to the row's id. begin() records the list, and follow() then compares it with the record at each
 * change and before each takeNext(), reporting what joined or left. Positions are never reused or
 * removed, so the lists kept by position only grow.
 */
#include "batch/batchrows.h"

#include "model/filelistmodel.h"

#include <algorithm>

BatchRows::BatchRows(FileListModel &rows, Changed changed, Listed listed)
    : m_rows(rows)
    , m_changed(std::move(changed))
    , m_listed(std::move(listed))
{
}

BatchRows::~BatchRows()
{
    // The connection's context is the list, which can outlive this object; left connected, it
    // would call follow() on a destroyed batch.
    QObject::disconnect(m_following);
    for (int position = 0; position < m_ids.size(); ++position) {
        m_rows.setLocked(indexOf(position), false);
    }
}

void BatchRows::begin()
{
    for (int index = 0; index < m_rows.count(); ++index) {
        const quint64 id = m_rows.rowId(index);
        // The size before the append is the new row's position, so the first row gets 0.
        m_positions.insert(id, int(m_ids.size()));
        m_ids.append(id);
        m_counted.append(m_rows.isChecked(index));
        m_started.append(false);
        m_lastIndex.append(index);
    }
    m_begun = true;
    // Every change of the rows (added, removed, checked) goes with checksChanged.
    m_following = QObject::connect(&m_rows, &FileListModel::checksChanged, &m_rows, [this] { follow(); });
}

int BatchRows::takeNext()
{
    follow();
    for (int index = 0; index < m_rows.count(); ++index) {
        // Started rows are locked, and so are waiting ones during hold(), which makes this return
        // -1 while the rows are held.
        if (!m_rows.isChecked(index) || m_rows.isLocked(index))
            continue;
        const auto found = m_positions.constFind(m_rows.rowId(index));
        if (found == m_positions.cend())
            continue;
        m_started[*found] = true;
        m_rows.setLocked(index, true);
        return *found;
    }
    return -1;
}

int BatchRows::indexOf(int position) const
{
    if (position < 0 || position >= m_ids.size())
        return -1;
    const int last = m_lastIndex.at(position);
    // The id check catches a remembered index that now belongs to another row; only then is the
    // list searched.
    if (last >= 0 && last < m_rows.count() && m_rows.rowId(last) == m_ids.at(position))
        return last;
    return m_lastIndex[position] = m_rows.indexOfId(m_ids.at(position));
}

int BatchRows::fileCount() const
{
    return int(std::count(m_counted.cbegin(), m_counted.cend(), true));
}

void BatchRows::hold(bool held)
{
    for (int position = 0; position < m_ids.size(); ++position) {
        if (!m_started.at(position))
            m_rows.setLocked(indexOf(position), held);
    }
}

void BatchRows::follow()
{
    if (!m_begun)
        return;
    QHash<quint64, int> indexes;
    for (int index = 0; index < m_rows.count(); ++index) {
        const quint64 id = m_rows.rowId(index);
        indexes.insert(id, index);
        // New rows take the next positions in the order of the list, checked or not.
        if (!m_positions.contains(id)) {
            m_positions.insert(id, int(m_ids.size()));
            m_ids.append(id);
            // Entered as not counted, so that the loop below sees a checked new row as a change
            // and reports it. With three rows at the start, a checked file sorted to the top gets
            // position 3 and is reported with index 0.
            m_counted.append(false);
            m_started.append(false);
            m_lastIndex.append(index);
            m_listed(m_rows.fullPath(index));
        }
    }
    for (int position = 0; position < m_ids.size(); ++position) {
        const int index = indexes.value(m_ids.at(position), -1);
        m_lastIndex[position] = index;
        // A started row goes on counting whatever happens to its check mark, so the file count
        // never drops below the rows already begun.
        const bool counts = m_started.at(position) || (index >= 0 && m_rows.isChecked(index));
        if (counts == m_counted.at(position))
            continue;
        // Stored before the call, so that fileCount() already includes the change when the
        // receiver asks for it.
        m_counted[position] = counts;
        m_changed(position, index, counts);
    }
}
