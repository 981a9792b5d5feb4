/*
 * Paints the logo through the optional extras module, and leaves the item blank when that module's
 * functions are unavailable.
 */
#include "SettingsLogo.h"

#include "platform/ExtrasModule.h"

#include <QPainter>

namespace tindral {

SettingsLogo::SettingsLogo(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SettingsLogo::paint(QPainter* painter)
{
    const extras::Functions* svgDrawing = extras::functions();
    if (!svgDrawing)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    svgDrawing->renderSvg(QStringLiteral(":/resources/images/TindralLogo.svg"), nullptr, painter, [this](QSizeF drawn) {
        // An empty size has no proportions to keep, so a square is used. A 100 by 50 drawing in a
        // 40 by 40 item becomes 40 by 20, placed 10 down.
        if (drawn.isEmpty())
            drawn = QSizeF(1, 1);
        drawn.scale(width(), height(), Qt::KeepAspectRatio);
        return QRectF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(), drawn.height());
    });
}

} // namespace tindral
