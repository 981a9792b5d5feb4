/*
 * Turns mouse events on a tile into clicks, menus and drags for its view model, and paints the
 * picture of a tile. A left press stores its scene position, is counted, and goes to the model as
 * a click; a later move measures its distance from that position and may start a drag, which uses
 * up the press. The drag collects its items, data and preview first, then blocks in exec() and
 * hands the outcome to ShelfDragOut. The painting class is separate from this: its setters store a
 * value and ask for a repaint, and an image takes precedence over an icon name.
 */
#include "ShelfTileInput.h"

#include "platform/IconPixmap.h"
#include "platform/Scheduler.h"
#include "platform/SettingsStore.h"
#include "shelf/ShelfDragOut.h"
#include "shelf/ShelfSelectionModel.h"
#include "shelf/ShelfSettings.h"

#include <QDrag>
#include <QGuiApplication>
#include <QIcon>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QStyleHints>

namespace tindral {

ShelfTileInput::ShelfTileInput(QQuickItem* parent) : QQuickItem(parent)
{
    setAcceptedMouseButtons(Qt::LeftButton | Qt::RightButton);
}

// An object of another type casts to null and so clears the model, just as null does. The click
// count starts over with a new model, so a press on the old item cannot become half of a double
// click on the new one.
void ShelfTileInput::setViewModel(QObject* model)
{
    auto* vm = qobject_cast<ShelfItemViewModel*>(model);
    if (vm == m_viewModel)
        return;
    m_viewModel = vm;
    m_clicks.reset();
    emit viewModelChanged();
}

void ShelfTileInput::showMenu(QPointF scenePosition)
{
    if (!m_viewModel || !window())
        return;
    m_viewModel->showContextMenu(window()->mapToGlobal(scenePosition).toPoint(), window());
}

void ShelfTileInput::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (!m_viewModel)
        return;
    const QPointF scene = event->scenePosition();
    if (event->button() == Qt::RightButton) {
        // Without a stored press position, moves that follow a right press cannot start a drag.
        m_pressPosition.reset();
        // The selection is settled before the menu opens, so the menu finds this item selected.
        m_viewModel->ensureSelected();
        showMenu(scene);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPosition = scene;
    const QStyleHints* hints = QGuiApplication::styleHints();
    // The style hint is in milliseconds and the clock in seconds, hence the division: 400 becomes
    // 0.4.
    const int count = m_clicks.press(Scheduler::shared().continuousNow(), scene, hints->mouseDoubleClickInterval() / 1000.0,
                                     hints->mouseDoubleClickDistance());
    // The callback may be called after the tile is gone; the guarded pointer is then null and no
    // menu opens.
    QPointer<ShelfTileInput> self(this);
    m_viewModel->handleClick(event->modifiers(), count, [self, scene] {
        if (self)
            self->showMenu(scene);
    });
}

void ShelfTileInput::mouseMoveEvent(QMouseEvent* event)
{
    // The distance must exceed 3: a move by (3, 0) is ignored, while (3, 1), about 3.16 long,
    // starts the drag.
    if (!m_pressPosition || !pastThreshold(*m_pressPosition, event->scenePosition())) {
        event->ignore();
        return;
    }
    event->accept();
    // Cleared before beginDrag(), because exec() can process further events while it blocks; a
    // move arriving then finds no press and starts no second drag.
    m_pressPosition.reset();   // one drag per press
    m_clicks.reset();
    beginDrag();
}

void ShelfTileInput::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

// What is needed after exec() is held in locals, since the tile and its model may be destroyed
// during the drag. Keep it so: no member may be read once exec() has returned.
void ShelfTileInput::beginDrag()
{
    if (!m_viewModel)
        return;
    const QList<ShelfItem> items = ShelfDragOut::draggedItems(m_viewModel->item());
    QList<QUrl> accessed;
    QMimeData* data = ShelfDragOut::mimeData(items, &accessed);
    // The window outlives the tile (an auto-removed item takes its tile along); the platform
    // deletes the drag once the receiver has read its data, which can be after exec().
    auto* drag = new QDrag(window() ? static_cast<QObject*>(window()) : static_cast<QObject*>(this));
    drag->setMimeData(data);
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 2.0;
    QImage picture = m_viewModel->thumbnail();
    // The fallback icon is rendered in device pixels: at scale 2 it is 112 by 112 for a 56 by 56
    // picture.
    if (picture.isNull())
        picture = iconPixmap(QIcon::fromTheme(m_viewModel->iconName()), QSize(56, 56) * scale).toImage();
    const QImage card = ShelfDragOut::previewCard(picture, m_viewModel->displayName(), scale);
    drag->setPixmap(QPixmap::fromImage(card));
    // The card's width is in device pixels, so it is divided by the scale before being halved: 240
    // pixels at scale 2 put the hot spot at x = 60.
    drag->setHotSpot(QPoint(int(card.width() / scale / 2), 28));
    // Both settings are read before the drag, so a change made while it runs does not affect it.
    const bool copyOnly = read(keys::copyOnDrag);
    const bool autoRemove = read(keys::autoRemoveShelfItems);
    ShelfSelectionModel::shared().setDragging(true);
    const Qt::DropAction action = drag->exec(ShelfDragOut::actions(copyOnly), Qt::CopyAction);
    ShelfDragOut::ended(action, items, accessed, autoRemove);
}

ShelfPicture::ShelfPicture(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

// Images are not compared, so setting the same one again still notifies and repaints.
void ShelfPicture::setImage(const QImage& image)
{
    m_image = image;
    emit changed();
    update();
}

void ShelfPicture::setIconName(const QString& name)
{
    if (m_iconName == name)
        return;
    m_iconName = name;
    emit changed();
    update();
}

void ShelfPicture::setRadius(double r)
{
    m_radius = r;
    emit changed();
    update();
}

void ShelfPicture::paint(QPainter* painter)
{
    const QRectF box(0, 0, width(), height());
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_image.isNull()) {
        // The whole image stays visible and is centred: 200 by 100 in a 56 by 56 box becomes 56 by
        // 28, starting 14 below the top. The rounded clip follows this rectangle and not the box,
        // so the corners of the picture itself are rounded.
        const QSizeF fitted = QSizeF(m_image.size()).scaled(box.size(), Qt::KeepAspectRatio);
        const QRectF target(box.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
        QPainterPath clip;
        clip.addRoundedRect(target, m_radius, m_radius);
        painter->setClipPath(clip);
        painter->drawImage(target, m_image);
        return;
    }
    if (m_iconName.isEmpty())
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // With no theme, or only the bare hicolor one, most names would find nothing. The fallback has
    // to be set before the fromTheme() lookups below.
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
    // A name that begins with a slash is taken as the path of an image file, any other as a theme
    // icon name.
    QIcon icon = m_iconName.startsWith(QLatin1Char('/')) ? QIcon(m_iconName) : QIcon::fromTheme(m_iconName);
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"));
    const QPixmap pixmap = iconPixmap(icon, box.size().toSize(), dpr);
    // The source rectangle is the pixmap's full size in its own pixels, so it fills the box
    // whatever the pixel ratio.
    painter->drawPixmap(box, pixmap, QRectF(pixmap.rect()));
}

} // namespace tindral
