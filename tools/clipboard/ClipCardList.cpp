/*
 * Holds the entries with a slot for each one's card, and tells the views how one list becomes the
 * next. data() makes a card when it is first asked for and keeps it. apply() refreshes made cards
 * in place when the ids and their order are unchanged, resets the model for a first fill or a
 * large change, and otherwise removes, moves and inserts row by row. m_items and m_cards are
 * parallel, so a row change is made to both between the same begin and end calls.
 */
#include "ClipCardList.h"

#include <QSet>
#include <utility>

namespace tindral {

QVariantMap ClipCardList::make(const ClipItem& item) const
{
    // Without a maker a card holds just its id.
    return m_maker ? m_maker(item) : QVariantMap{{QStringLiteral("id"), item.id}};
}

QVariant ClipCardList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_items.size()))
        return {};
    const ClipItem& item = m_items.at(index.row());
    if (role == IdRole)
        return item.id;
    if (role == CardRole) {
        // The slot is filled inside a const method, which is why m_cards is mutable.
        std::optional<QVariantMap>& card = m_cards[size_t(index.row())];
        if (!card)
            card = make(item);
        return *card;
    }
    return {};
}

QHash<int, QByteArray> ClipCardList::roleNames() const
{
    return {{IdRole, "cardId"}, {CardRole, "card"}};
}

int ClipCardList::indexOf(const QString& id) const
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i).id == id)
            return int(i);
    }
    return -1;
}

QStringList ClipCardList::ids() const
{
    QStringList out;
    out.reserve(m_items.size());
    for (const ClipItem& item : m_items)
        out << item.id;
    return out;
}

int ClipCardList::madeCards() const
{
    int made = 0;
    for (const auto& card : m_cards)
        made += card.has_value();
    return made;
}

void ClipCardList::apply(const QList<ClipItem>& items, bool cardsMayDiffer)
{
    // The same entries in the same order: only the cards already made can differ. The very
    // list already held has nothing of its own that changed.
    const bool same = items.constData() == m_items.constData() && items.size() == m_items.size();
    // Shared storage of the same size proves the lists equal, so the ids are then not compared.
    bool sameOrder = same || items.size() == m_items.size();
    for (qsizetype i = 0; !same && sameOrder && i < items.size(); ++i)
        sameOrder = items.at(i).id == m_items.at(i).id;
    if (sameOrder) {
        // The old entries are kept for the comparison below, since an entry can change under the
        // same id.
        const QList<ClipItem> before = std::exchange(m_items, items);
        for (size_t i = 0; i < m_cards.size(); ++i) {
            std::optional<QVariantMap>& card = m_cards[i];
            // A card not made yet needs no signal: data() will make it from the new entry.
            if (!card)
                continue;
            const bool itemChanged = !same && !(before.at(qsizetype(i)) == items.at(qsizetype(i)));
            if (!itemChanged && !cardsMayDiffer)
                continue;
            QVariantMap made = make(items.at(qsizetype(i)));
            if (made != *card) {
                card = std::move(made);
                emit dataChanged(index(int(i)), index(int(i)), {CardRole});
            }
        }
        return;
    }

    QSet<QString> wantedSet;
    wantedSet.reserve(items.size());
    for (const ClipItem& item : items)
        wantedSet.insert(item.id);
    QSet<QString> present;
    present.reserve(m_items.size());
    int removals = 0;
    for (const ClipItem& item : std::as_const(m_items)) {
        present.insert(item.id);
        // Held A B C and wanted B C D count one removal and one insertion, 2 in all, so the change
        // is made stepwise.
        removals += !wantedSet.contains(item.id);
    }
    int insertions = 0;
    for (const ClipItem& item : items)
        insertions += !present.contains(item.id);

    // Moves are not counted: a pure reordering is made stepwise, whatever its length.
    if ((m_items.isEmpty() && !items.isEmpty()) || removals + insertions > kLargestStepwiseChange) {
        beginResetModel();
        m_items = items;
        m_cards.assign(size_t(items.size()), std::nullopt);
        endResetModel();
        return;
    }

    // Cards that went.
    for (qsizetype i = m_items.size() - 1; i >= 0; --i) {
        // Going from the end, a removal leaves the rows still to be visited at their indexes.
        if (!wantedSet.contains(m_items.at(i).id)) {
            beginRemoveRows({}, int(i), int(i));
            m_items.removeAt(i);
            m_cards.erase(m_cards.begin() + i);
            endRemoveRows();
        }
    }
    // Then, place by place: a card that moved, or one that came. Only a card already in the
    // list is looked for.
    auto refresh = [&](qsizetype i, const ClipItem& item, bool moved) {
        const bool itemChanged = !(m_items.at(i) == item);
        if (itemChanged)
            m_items[i] = item;
        std::optional<QVariantMap>& card = m_cards[size_t(i)];
        if (!card) {
            // A moved row is announced even with no card made, and its slot stays empty until
            // data() is asked.
            if (moved)
                emit dataChanged(index(int(i)), index(int(i)), {CardRole});
            return;
        }
        if (!itemChanged && !cardsMayDiffer && !moved)
            return;
        QVariantMap made = make(item);
        if (moved || made != *card) {
            card = std::move(made);
            emit dataChanged(index(int(i)), index(int(i)), {CardRole});
        }
    };
    // Before step i, rows 0 to i - 1 already match `items`. Held A B C and wanted C A B: step 0
    // moves C from row 2 to row 0, and steps 1 and 2 find A and B in place.
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ClipItem& item = items.at(i);
        if (i < m_items.size() && m_items.at(i).id == item.id) {
            refresh(i, item, false);
            continue;
        }
        // An id repeated in `items` is found at its earlier, settled row, so `from` is below i and
        // the repeat is inserted as a new row.
        const int from = present.contains(item.id) ? indexOf(item.id) : -1;
        if (from > i) {
            // The destination is the row to go in front of; as `from` is greater than i, that is i
            // itself.
            beginMoveRows({}, from, from, {}, int(i));
            m_items.move(from, i);
            std::optional<QVariantMap> card = std::move(m_cards[size_t(from)]);
            // Erasing at `from` does not shift i, which lies before it.
            m_cards.erase(m_cards.begin() + from);
            m_cards.insert(m_cards.begin() + i, std::move(card));
            endMoveRows();
            // Called after endMoveRows(), so that dataChanged speaks of rows in their final
            // places.
            refresh(i, item, true);
        } else {
            beginInsertRows({}, int(i), int(i));
            m_items.insert(i, item);
            m_cards.insert(m_cards.begin() + i, std::nullopt);
            endInsertRows();
        }
    }
    // The entries are now those handed over: held as that list, not as a copy of it.
    m_items = items;
}

} // namespace tindral
