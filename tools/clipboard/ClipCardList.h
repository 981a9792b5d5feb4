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
// that differs in many places (a filter chosen), is taken at once.
class ClipCardList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the clipboard page")
public:
    enum Role { IdRole = Qt::UserRole + 1, CardRole };
    using CardMaker = std::function<QVariantMap(const ClipItem&)>;
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCardMaker(CardMaker maker) { m_maker = std::move(maker); }
    // Makes the list equal to `items`. `cardsMayDiffer`: the state the cards read (selection,
    // ages …) changed, so a card already made is made again and announced when it differs.
    void apply(const QList<ClipItem>& items, bool cardsMayDiffer);
    Q_INVOKABLE int indexOf(const QString& id) const;
    QStringList ids() const;
    int madeCards() const;   // cards whose fields were made

    // Past this many places changed a list is taken whole, not place by place.
    static constexpr int kLargestStepwiseChange = 48;

private:
    struct Row {
        ClipItem item;
        mutable std::optional<QVariantMap> card;
    };
    std::vector<Row> m_rows;
    CardMaker m_maker;
};

} // namespace tindral
