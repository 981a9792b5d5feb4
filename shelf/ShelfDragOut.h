#pragma once

#include "shelf/ShelfItem.h"

#include <QImage>
#include <QList>
#include <QUrl>

class QMimeData;

namespace tindral {

// Dragging shelf items out to other programs: which items go, what the drag carries, which
// operations it offers, and what its end does. Main thread only.
class ShelfDragOut {
public:
    // The whole selection (shelf order) when the pressed item belongs to a selection of more
    // than one; else the pressed item alone.
    static QList<ShelfItem> draggedItems(const ShelfItem& pressed);
    // "text/uri-list": resolving files and links; "text/plain": paths, texts, link addresses
    // and the names of files that no longer resolve, one per line; in item order. Files
    // whose access started are added to `accessed`.
    static QMimeData* mimeData(const QList<ShelfItem>& items, QList<QUrl>* accessed);
    // Copy only with "copyOnDrag"; else copy or move (the target chooses).
    static Qt::DropActions actions(bool copyOnDrag);
    // The drag is over: access closes; with "autoRemoveShelfItems" and an operation other
    // than none the items leave the shelf at once (saved), and their temporary files wait
    // for the next start (the receiver may still be reading them).
    static void ended(Qt::DropAction action, const QList<ShelfItem>& items, const QList<QUrl>& accessed,
                      bool autoRemove);
    // The card shown under the pointer: the picture (56 × 56) over the name on an accent
    // pill, 105 points wide, at `scale`.
    static QImage previewCard(const QImage& picture, const QString& name, qreal scale);
};

} // namespace tindral
