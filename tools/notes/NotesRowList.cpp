#include "NotesRowList.h"

#include <QSet>

namespace tindral {

namespace {
QString idOf(const QVariantMap& row)
{
    return row.value(QStringLiteral("id")).toString();
}
} // namespace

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
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (idOf(m_rows.at(i)) == id)
            return int(i);
    }
    return -1;
}

QStringList NotesRowList::ids() const
{
    QStringList out;
    out.reserve(m_rows.size());
    for (const QVariantMap& r : m_rows)
        out << idOf(r);
    return out;
}

void NotesRowList::apply(const QList<QVariantMap>& rows)
{
    QStringList wanted;
    wanted.reserve(rows.size());
    for (const QVariantMap& r : rows)
        wanted << idOf(r);
    const QSet<QString> wantedSet(wanted.begin(), wanted.end());

    // Rows that went.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (!wantedSet.contains(idOf(m_rows.at(i)))) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // Then place by place: a row that moved up, or one that came.
    QHash<QString, qsizetype> present;
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        present.insert(idOf(m_rows.at(i)), i);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString& id = wanted.at(i);
        if (i < m_rows.size() && idOf(m_rows.at(i)) == id) {
            if (m_rows.at(i) != rows.at(i)) {
                m_rows[i] = rows.at(i);
                emit dataChanged(index(int(i)), index(int(i)), {RowRole});
            }
            continue;
        }
        const int from = present.contains(id) ? indexOf(id) : -1;
        if (from > i) {
            beginMoveRows({}, from, from, {}, int(i));
            m_rows.move(from, i);
            endMoveRows();
            m_rows[i] = rows.at(i);
            emit dataChanged(index(int(i)), index(int(i)), {RowRole});
        } else {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, rows.at(i));
            endInsertRows();
        }
    }
}

} // namespace tindral
