/*
 * Holds the selection as a set of ids, without order; callers pass the item list whenever order
 * matters. Changes to the set go through `setSelected`, which signals only when the set really
 * differs.
 */
#include "ShelfSelectionModel.h"

namespace tindral {

namespace {
qsizetype indexOf(const QList<ShelfItem>& items, const QUuid& id)
{
    for (qsizetype i = 0; i < items.size(); ++i)
        if (items[i].id == id)
            return i;
    return -1;
}
} // namespace

void ShelfSelectionModel::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    emit isDraggingChanged();
}

void ShelfSelectionModel::setSelected(const QSet<QUuid>& ids)
{
    if (ids == m_selectedIDs)
        return;
    m_selectedIDs = ids;
    emit selectedIDsChanged();
}

QList<ShelfItem> ShelfSelectionModel::selectedItems(const QList<ShelfItem>& items) const
{
    QList<ShelfItem> out;
    for (const ShelfItem& item : items)
        if (m_selectedIDs.contains(item.id))
            out.append(item);
    return out;
}

void ShelfSelectionModel::selectRange(const QUuid& id, const QList<ShelfItem>& items)
{
    // Without a stored anchor some selected id serves, in no defined order; with no selection
    // either, the range is `id` alone.
    QUuid anchor = id;
    if (m_lastAnchorID)
        anchor = *m_lastAnchorID;
    else if (!m_selectedIDs.isEmpty())
        anchor = *m_selectedIDs.cbegin();
    const qsizetype a = indexOf(items, anchor);
    const qsizetype c = indexOf(items, id);
    // The anchor's item may have left the list; this then acts as a plain click and sets a new
    // anchor.
    if (a < 0 || c < 0) {
        selectOnly(id);
        return;
    }
    QSet<QUuid> ids;
    // Works in both directions: anchor at 4 and click at 1 select 1 to 4. The anchor stays, so the
    // next Shift-click starts from it again.
    for (qsizetype i = std::min(a, c); i <= std::max(a, c); ++i)
        ids.insert(items[i].id);
    setSelected(ids);
}

void ShelfSelectionModel::toggle(const QUuid& id)
{
    QSet<QUuid> ids = m_selectedIDs;
    if (!ids.remove(id))
        ids.insert(id);
    setSelected(ids);
    // Moves even when the click deselected the item.
    m_lastAnchorID = id;
}

void ShelfSelectionModel::selectOnly(const QUuid& id)
{
    setSelected({id});
    m_lastAnchorID = id;
}

void ShelfSelectionModel::clear()
{
    setSelected({});
    m_lastAnchorID.reset();
}

} // namespace tindral
