#include "NotesRowList.h"

#include <QSet>

namespace tindral {

QVariant NotesRowList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariantMap& row = m_rows.at(index.row());
    if (role == IdRole)
        return row.value(QStringLiteral("id"));
    if (role == RowRole)
        return row;
    return {};
}

QHash<int, QByteArray> NotesRowList::roleNames() const
{
    return {{IdRole, "noteId"}, {RowRole, "row"}};
}

int NotesRowList::indexOf(const QString& id) const
{
    return int(m_ids.indexOf(id));
}

void NotesRowList::apply(const QStringList& ids, const QList<QVariantMap>& rows)
{
    // The usual change (an edit, a selection) keeps the ids where they are: only the rows
    // whose content changed are announced. Unchanged rows share their map, so the comparison
    // is one pointer.
    if (ids == m_ids) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (m_rows.at(i) != rows.at(i)) {
                m_rows[i] = rows.at(i);
                emit dataChanged(index(int(i)), index(int(i)), {RowRole});
            }
        }
        return;
    }
    const QSet<QString> wantedSet(ids.begin(), ids.end());

    // Rows that went.
    for (qsizetype i = m_ids.size() - 1; i >= 0; --i) {
        if (!wantedSet.contains(m_ids.at(i))) {
            beginRemoveRows({}, int(i), int(i));
            m_ids.removeAt(i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Then place by place: a row that moved up, or one that came.
    const QSet<QString> present(m_ids.begin(), m_ids.end());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString& id = ids.at(i);
        if (i < m_ids.size() && m_ids.at(i) == id) {
            if (m_rows.at(i) != rows.at(i)) {
                m_rows[i] = rows.at(i);
                emit dataChanged(index(int(i)), index(int(i)), {RowRole});
            }
            continue;
        }
        const int from = present.contains(id) ? int(m_ids.indexOf(id, i)) : -1;
        if (from > i) {
            beginMoveRows({}, from, from, {}, int(i));
            m_ids.move(from, i);
            m_rows.move(from, i);
            endMoveRows();
            m_rows[i] = rows.at(i);
            emit dataChanged(index(int(i)), index(int(i)), {RowRole});
        } else {
            beginInsertRows({}, int(i), int(i));
            m_ids.insert(i, id);
            m_rows.insert(i, rows.at(i));
            endInsertRows();
        }
    }
}

} // namespace tindral
