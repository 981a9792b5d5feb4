#include "ClipCardList.h"

#include <QSet>

namespace tindral {

QVariant ClipCardList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const Row& row = m_rows[size_t(index.row())];
    if (role == IdRole)
        return row.item.id;
    if (role == CardRole) {
        if (!row.card)
            row.card = m_maker ? m_maker(row.item) : QVariantMap{{QStringLiteral("id"), row.item.id}};
        return *row.card;
    }
    return {};
}

QHash<int, QByteArray> ClipCardList::roleNames() const
{
    return {{IdRole, "cardId"}, {CardRole, "card"}};
}

int ClipCardList::indexOf(const QString& id) const
{
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].item.id == id)
            return int(i);
    }
    return -1;
}

QStringList ClipCardList::ids() const
{
    QStringList out;
    out.reserve(qsizetype(m_rows.size()));
    for (const Row& r : m_rows)
        out << r.item.id;
    return out;
}

int ClipCardList::madeCards() const
{
    int made = 0;
    for (const Row& r : m_rows)
        made += r.card.has_value();
    return made;
}

void ClipCardList::apply(const QList<ClipItem>& items, bool cardsMayDiffer)
{
    QSet<QString> wantedSet;
    wantedSet.reserve(items.size());
    for (const ClipItem& item : items)
        wantedSet.insert(item.id);
    QSet<QString> present;
    present.reserve(qsizetype(m_rows.size()));
    int removals = 0;
    for (const Row& r : m_rows) {
        present.insert(r.item.id);
        removals += !wantedSet.contains(r.item.id);
    }
    int insertions = 0;
    for (const ClipItem& item : items)
        insertions += !present.contains(item.id);

    if ((m_rows.empty() && !items.isEmpty()) || removals + insertions > kLargestStepwiseChange) {
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(size_t(items.size()));
        for (const ClipItem& item : items)
            m_rows.push_back({item, std::nullopt});
        endResetModel();
        return;
    }

    // Cards that went.
    for (qsizetype i = qsizetype(m_rows.size()) - 1; i >= 0; --i) {
        if (!wantedSet.contains(m_rows[size_t(i)].item.id)) {
            beginRemoveRows({}, int(i), int(i));
            m_rows.erase(m_rows.begin() + i);
            endRemoveRows();
        }
    }
    // Then, place by place: a card that moved, or one that came. Only a card already in the
    // list is looked for.
    auto refresh = [&](size_t i, const ClipItem& item, bool moved) {
        Row& row = m_rows[i];
        const bool itemChanged = !(row.item == item);
        row.item = item;
        if (!row.card) {
            if (moved)
                emit dataChanged(index(int(i)), index(int(i)), {CardRole});
            return;
        }
        if (!itemChanged && !cardsMayDiffer && !moved)
            return;
        QVariantMap card = m_maker ? m_maker(item) : QVariantMap{{QStringLiteral("id"), item.id}};
        if (moved || card != *row.card) {
            row.card = std::move(card);
            emit dataChanged(index(int(i)), index(int(i)), {CardRole});
        }
    };
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ClipItem& item = items.at(i);
        if (size_t(i) < m_rows.size() && m_rows[size_t(i)].item.id == item.id) {
            refresh(size_t(i), item, false);
            continue;
        }
        const int from = present.contains(item.id) ? indexOf(item.id) : -1;
        if (from > i) {
            beginMoveRows({}, from, from, {}, int(i));
            Row row = std::move(m_rows[size_t(from)]);
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + i, std::move(row));
            endMoveRows();
            refresh(size_t(i), item, true);
        } else {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(m_rows.begin() + i, Row{item, std::nullopt});
            endInsertRows();
        }
    }
}

} // namespace tindral
