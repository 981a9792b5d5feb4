#pragma once

#include "platform/SharedInstance.h"
#include "shelf/ShelfItem.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QUuid>
#include <optional>

namespace tindral {

// Which shelf items are selected (by id), the anchor of Shift-click ranges, and whether
// a drag out of the shelf runs. One instance for the page and every tile. Main thread only.
class ShelfSelectionModel : public QObject, public SharedInstance<ShelfSelectionModel> {
    Q_OBJECT
    Q_PROPERTY(bool isDragging READ isDragging WRITE setDragging NOTIFY isDraggingChanged)
public:
    using QObject::QObject;

    const QSet<QUuid>& selectedIDs() const { return m_selectedIDs; }
    std::optional<QUuid> lastAnchorID() const { return m_lastAnchorID; }
    bool isSelected(const QUuid& id) const { return m_selectedIDs.contains(id); }
    bool isDragging() const { return m_dragging; }
    void setDragging(bool dragging);

    // The selected items of `items`, in its order.
    QList<ShelfItem> selectedItems(const QList<ShelfItem>& items) const;
    // Shift-click: everything between the anchor and `id` in `items`.
    void selectRange(const QUuid& id, const QList<ShelfItem>& items);
    // Command-click.
    void toggle(const QUuid& id);
    void selectOnly(const QUuid& id);
    void clear();

signals:
    void selectedIDsChanged();
    void isDraggingChanged();

private:
    void setSelected(const QSet<QUuid>& ids);
    QSet<QUuid> m_selectedIDs;
    std::optional<QUuid> m_lastAnchorID;
    bool m_dragging = false;
};

} // namespace tindral
