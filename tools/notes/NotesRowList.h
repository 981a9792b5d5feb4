#pragma once

#include <QAbstractListModel>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace tindral {

// The sidebar's rows as a list model keyed by note id: a new list is applied as removals,
// moves and insertions, so the list keeps its place and animates only the rows that come, go
// or move.
class NotesRowList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the notes page")
public:
    enum Role { IdRole = Qt::UserRole + 1, RowRole };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Makes the list equal to `rows`, whose ids are `ids` (one each, in order).
    void apply(const QStringList& ids, const QList<QVariantMap>& rows);
    Q_INVOKABLE int indexOf(const QString& id) const;
    const QStringList& ids() const { return m_ids; }

private:
    QStringList m_ids;
    QList<QVariantMap> m_rows;
};

} // namespace tindral
