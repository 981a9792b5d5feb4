#pragma once

#include "ClipItem.h"

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <vector>

namespace tindral {

// The cards of the clipboard strip as a list model keyed by entry id: a new list is applied
// as removals, moves and insertions, so the strip keeps its place and animates only the
// cards that come, go or move. A card's fields are made when the strip first asks for them
// (the cards it shows, and one ahead), never for the whole history; a first list, or one
// that differs in many places (a filter chosen), is taken at once. The entries are the list
// handed over, shared and not copied one by one: a list with the same entries in the same
// order (the page's state changed, not the history) costs one look at each id, or none when
// it is the very list already held.
class ClipCardList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the clipboard page")
public:
    enum Role { IdRole = Qt::UserRole + 1, CardRole };
    using CardMaker = std::function<QVariantMap(const ClipItem&)>;
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCardMaker(CardMaker maker) { m_maker = std::move(maker); }
    // Makes the list equal to `items`. `cardsMayDiffer`: the state the cards read (selection,
    // ages …) changed, so a card already made is made again and announced when it differs.
    void apply(const QList<ClipItem>& items, bool cardsMayDiffer);
    Q_INVOKABLE int indexOf(const QString& id) const;
    QStringList ids() const;
    int madeCards() const;   // cards whose fields were made
    // Whether the entries held are `items` itself (shared), not a copy of each.
    bool holds(const QList<ClipItem>& items) const { return m_items.constData() == items.constData(); }

    // Past this many places changed a list is taken whole, not place by place.
    static constexpr int kLargestStepwiseChange = 48;

private:
    QVariantMap make(const ClipItem& item) const;

    QList<ClipItem> m_items;
    // Beside each entry: its card's fields, once made.
    mutable std::vector<std::optional<QVariantMap>> m_cards;
    CardMaker m_maker;
};

} // namespace tindral
