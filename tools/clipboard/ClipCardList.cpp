#include "ClipCardList.h"

#include <QSet>

namespace tindral {

QVariant ClipCardList::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_cards.size())
        return {};
    const QVariantMap& card = m_cards.at(index.row());
    if (role == IdRole)
        return card.value(QStringLiteral("id"));
    if (role == CardRole)
        return card;
    return {};
}

QHash<int, QByteArray> ClipCardList::roleNames() const
{
    return {{IdRole, "cardId"}, {CardRole, "card"}};
}

int ClipCardList::indexOf(const QString& id) const
{
    for (qsizetype i = 0; i < m_cards.size(); ++i) {
        if (m_cards.at(i).value(QStringLiteral("id")).toString() == id)
            return int(i);
    }
    return -1;
}

QStringList ClipCardList::ids() const
{
    QStringList out;
    for (const QVariantMap& c : m_cards)
        out << c.value(QStringLiteral("id")).toString();
    return out;
}

void ClipCardList::apply(const QList<QVariantMap>& cards)
{
    QStringList wanted;
    wanted.reserve(cards.size());
    for (const QVariantMap& c : cards)
        wanted << c.value(QStringLiteral("id")).toString();
    const QSet<QString> wantedSet(wanted.begin(), wanted.end());

    // Cards that went.
    for (qsizetype i = m_cards.size() - 1; i >= 0; --i) {
        if (!wantedSet.contains(m_cards.at(i).value(QStringLiteral("id")).toString())) {
            beginRemoveRows({}, int(i), int(i));
            m_cards.removeAt(i);
            endRemoveRows();
        }
    }
    // Then, place by place: a card that moved, or one that came. Only a card already in the
    // list is looked for.
    QSet<QString> present;
    present.reserve(m_cards.size());
    for (const QVariantMap& c : std::as_const(m_cards))
        present.insert(c.value(QStringLiteral("id")).toString());
    for (qsizetype i = 0; i < cards.size(); ++i) {
        const QString& id = wanted.at(i);
        if (i < m_cards.size() && m_cards.at(i).value(QStringLiteral("id")).toString() == id) {
            if (m_cards.at(i) != cards.at(i)) {
                m_cards[i] = cards.at(i);
                emit dataChanged(index(int(i)), index(int(i)), {CardRole});
            }
            continue;
        }
        const int from = present.contains(id) ? indexOf(id) : -1;
        if (from > i) {
            beginMoveRows({}, from, from, {}, int(i));
            m_cards.move(from, i);
            endMoveRows();
            m_cards[i] = cards.at(i);
            emit dataChanged(index(int(i)), index(int(i)), {CardRole});
        } else {
            beginInsertRows({}, int(i), int(i));
            m_cards.insert(i, cards.at(i));
            endInsertRows();
        }
    }
}

} // namespace tindral
