#include "SettingsLogo.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tindral {

SettingsLogo::SettingsLogo(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void SettingsLogo::paint(QPainter* painter)
{
    QSvgRenderer renderer(QStringLiteral(":/resources/images/TindralLogo.svg"));
    if (!renderer.isValid())
        return;
    QSizeF drawn = renderer.defaultSize();
    if (drawn.isEmpty())
        drawn = QSizeF(1, 1);
    drawn.scale(width(), height(), Qt::KeepAspectRatio);
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    renderer.render(painter, QRectF((width() - drawn.width()) / 2, (height() - drawn.height()) / 2, drawn.width(),
                                    drawn.height()));
}

} // namespace tindral
