/*
 * Handles both ends of dragging shelf items to other programs. At the start the dragged items are
 * chosen and turned into MIME data, and a card is painted to go under the pointer. Building the
 * data may start security-scoped access to files; those URLs go into the `accessed` list, which
 * must be handed to ended() so that the access is stopped again. ended() also takes the items off
 * the shelf when the drop and the setting call for it.
 */
#include "ShelfDragOut.h"

#include "platform/Diagnostics.h"
#include "shell/SecurityScopedBookmark.h"
#include "shelf/PendingDeletions.h"
#include "shelf/ShelfItemViewModel.h"
#include "shelf/ShelfPersistenceService.h"
#include "shelf/ShelfSelectionModel.h"
#include "shelf/ShelfStateViewModel.h"

#include <QFont>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace tindral {

QList<ShelfItem> ShelfDragOut::draggedItems(const ShelfItem& pressed)
{
    const QList<ShelfItem> selected =
        ShelfSelectionModel::shared().selectedItems(ShelfStateViewModel::shared().items());
    // With A and B selected, pressing B drags both, while pressing C drags C alone and leaves the
    // selection as it is.
    if (selected.size() > 1 && std::any_of(selected.begin(), selected.end(), [&](const ShelfItem& i) { return i.id == pressed.id; }))
        return selected;
    return {pressed};
}

QMimeData* ShelfDragOut::mimeData(const QList<ShelfItem>& items, QList<QUrl>* accessed)
{
    QList<QUrl> urls;
    QStringList lines;
    ShelfStateViewModel& shelf = ShelfStateViewModel::shared();
    for (const ShelfItem& item : items) {
        switch (item.kind) {
        case ShelfItemKind::file:
            if (const auto url = shelf.resolveURLNow(item)) {
                // A file whose access did not start is still offered; it is just not recorded, so
                // ended() will not stop an access that was never started.
                if (startAccessingSecurityScopedResource(*url)) {
                    if (accessed)
                        *accessed << *url;
                    diag::fileAccess(QStringLiteral("Started security-scoped access for drag: ") + url->toLocalFile());
                }
                urls << *url;
                lines << url->toLocalFile();
            } else {
                // No URL to offer, so the item survives as a name in the text part only.
                lines << item.displayName();
            }
            break;
        case ShelfItemKind::text: lines << item.text; break;
        case ShelfItemKind::link:
            urls << item.url;
            lines << item.url.toString();
            break;
        }
    }
    auto* data = new QMimeData();
    // An empty format is left out rather than set: dragging one text item offers plain text and no
    // URL list.
    if (!urls.isEmpty())
        data->setUrls(urls);
    if (!lines.isEmpty())
        data->setText(lines.join(QLatin1Char('\n')));
    return data;
}

Qt::DropActions ShelfDragOut::actions(bool copyOnDrag)
{
    return copyOnDrag ? Qt::DropActions(Qt::CopyAction) : (Qt::CopyAction | Qt::MoveAction);
}

void ShelfDragOut::ended(Qt::DropAction action, const QList<ShelfItem>& items, const QList<QUrl>& accessed,
                         bool autoRemove)
{
    // Comes before the early return below, as does stopping the access, so a cancelled drag cleans
    // up too.
    ShelfSelectionModel::shared().setDragging(false);
    for (const QUrl& url : accessed) {
        stopAccessingSecurityScopedResource(url);
        diag::fileAccess(QStringLiteral("Stopped security-scoped access after drag: ") + url.toLocalFile());
    }
    if (!autoRemove || action == Qt::IgnoreAction)
        return;
    ShelfStateViewModel& shelf = ShelfStateViewModel::shared();
    QStringList laterDeleted;
    // Edits a copy and sets it once after the loop, so several items cost one store save.
    QList<ShelfItem> next = shelf.items();
    for (const ShelfItem& item : items) {
        if (item.kind == ShelfItemKind::file && item.isTemporary)
            if (const QUrl url = item.fileURL(); !url.isEmpty())
                laterDeleted << url.toLocalFile();
        // Matches by id against the shelf as it is now: items added during the drag stay, and ones
        // already gone are no problem.
        next.removeIf([&](const ShelfItem& i) { return i.id == item.id; });
    }
    PendingDeletions(ShelfPersistenceService::shared().fileURL()).add(laterDeleted);
    shelf.setItems(next);   // saves the store file
}

QImage ShelfDragOut::previewCard(const QImage& picture, const QString& name, qreal scale)
{
    QFont font = QGuiApplication::font();
    font.setPixelSize(ShelfItemViewModel::kNamePixelSize);
    font.setWeight(QFont::Medium);
    const double width = ShelfItemViewModel::kTileWidth;
    const QString shown = middleElidedTwoLines(name, font, width - 16);
    const QFontMetricsF metrics(font);
    // Measured at the width left after 8 points of padding on both sides; the height then sets the
    // pill and card heights.
    const QRectF textBounds = metrics.boundingRect(QRectF(0, 0, width - 16, 100), Qt::AlignHCenter | Qt::TextWrapAnywhere, shown);
    const double pillHeight = textBounds.height() + 4;
    const double height = 56 + 4 + pillHeight;
    // Sized in device pixels: a 105 point width at scale 2 gives 210. The ratio set next lets the
    // painting below work in points.
    QImage card(QSize(int(width * scale), int(height * scale)), QImage::Format_ARGB32_Premultiplied);
    card.setDevicePixelRatio(scale);
    // A new QImage has undefined contents, so it must be cleared before painting.
    card.fill(Qt::transparent);
    QPainter p(&card);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF imageRect((width - 56) / 2, 0, 56, 56);
    if (!picture.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(imageRect, 12, 12);
        p.save();
        p.setClipPath(clip);
        // Fits the whole picture without cropping: 200 × 100 becomes 56 × 28, centred with 14
        // points free above and below. The rounded clip belongs to the full square, so such a
        // picture keeps square corners.
        const QSizeF fitted = QSizeF(picture.size()).scaled(imageRect.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(imageRect.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), picture);
        p.restore();
    }
    // Text 40 points wide gives a pill of 56; the cap keeps wide text within the card.
    const double pillWidth = std::min(width, textBounds.width() + 16);
    const QRectF pill((width - pillWidth) / 2, 60, pillWidth, pillHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(QGuiApplication::palette().color(QPalette::Highlight));
    p.drawRoundedRect(pill, 4, 4);
    p.setPen(Qt::white);
    p.setFont(font);
    // Undoes the padding (8 at the sides, 2 above and below) and wraps as in the measurement, so
    // the lines break the same way.
    p.drawText(pill.adjusted(8, 2, -8, -2), Qt::AlignCenter | Qt::TextWrapAnywhere, shown);
    return card;
}

} // namespace tindral
