#pragma once

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The cards of the clipboard strip as a list model keyed by entry id: a new list is applied
// as removals, moves and insertions, so the strip keeps its place and animates only the
// cards that come, go or move.
class ClipCardList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the clipboard page")
public:
    enum Role { IdRole = Qt::UserRole + 1, CardRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_cards.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Makes the list equal to `cards` (each a map with an "id").
    void apply(const QList<QVariantMap>& cards);
    Q_INVOKABLE int indexOf(const QString& id) const;
    QStringList ids() const;

private:
    QList<QVariantMap> m_cards;
};

} // namespace tindral
